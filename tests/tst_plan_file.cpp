// SPDX-License-Identifier: GPL-3.0-or-later
// The test plan reader: the example plans, every kind of fault with its exact place and words
// in English and a few in Russian, the serial number's rules, the file's SHA-256.
#include "testrun/plan_file.h"
#include "testrun/serial_rules.h"
#include "testrun/sha256_hex.h"
#include "text/words.h"

#include <QtTest>

#include <clocale>
#include <libintl.h>

namespace {

// Two lines every bad plan below starts with, where it is not the plan table at fault.
const QString Head = "[plan]\nname = \"P\"\n";
// Line 3 on: a tune step, a sweep step and a write step with good keys, to add a line to.
const QString Tune = Head + "[[step]]\nname = \"A\"\ntype = \"tune\"\n";
const QString Sweep = Head + "[[step]]\nname = \"S\"\ntype = \"sweep\"\n";
const QString Write = Head + "[[step]]\nname = \"W\"\ntype = \"write\"\n";
const QString SweepTo46000 = Sweep + "from_khz = 45000\nto_khz = 46000\nstep_khz = 1000\n"
                                     "lock_ms = 50\n";

// Reads the text under the name "p.toml". That is why every expected message starts with "p.toml:"
// and why defaults() finds that name in plan.path.
PlanReading Read(const QString &text) { return ReadPlanText(text.toStdString(), "p.toml"); }

// Gives a fixed marker when the reader accepted the text. A bad-plan row that wrongly passes then
// fails on a visible mismatch rather than by comparing an unset error.
QString ErrorText(const PlanReading &r)
{
    return r.plan ? QString("(a good plan)") : QString::fromStdString(r.error.Text());
}

// Looks the message up in the "tuner-cli" domain bound in initTestCase. badPlansInRussian hands it
// to SetTranslator for one read.
const char *Gettext(const char *msgid) { return dgettext("tuner-cli", msgid); }

// std::get throws if step i holds another kind of step, and at() throws past the end. A wrong step
// therefore stops the test function with an exception instead of yielding a value.
template <typename T> const T &StepAs(const TestPlan &plan, std::size_t i)
{
    return std::get<T>(plan.steps.at(i).what);
}

} // namespace

// Qt Test runs each private slot as a test function. Each slot ending in _data declares columns
// and rows, and its partner fetches them with QFETCH, running once per row.
class TestPlanFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test function, so the domain is bound before badPlansInRussian switches
    // the language.
    void initTestCase()
    {
        // The catalogue the build compiled; the Russian rows choose it through LANGUAGE under
        // C.UTF-8, which needs no generated locale (tests/cli_run.h).
        bindtextdomain("tuner-cli", TUNER_LOCALE_DIR);
        // Translations come back as UTF-8 bytes, which QString::fromStdString in ErrorText decodes
        // as UTF-8.
        bind_textdomain_codeset("tuner-cli", "UTF-8");
    }

    // Reads the example shipped in the source tree. QVERIFY2 prints the reader's own message if
    // the file is refused, so a broken example names its line.
    void incomingInspection()
    {
        const PlanReading r =
            ReadPlanFile(TUNER_SOURCE_DIR "/docs/examples/incoming-inspection.toml");
        QVERIFY2(r.plan, r.error.Text().c_str());
        const TestPlan &p = *r.plan;
        QCOMPARE(p.name, "Incoming inspection");
        QCOMPARE(p.serialPattern, "TS[0-9]{6}");
        QCOMPARE(p.serialExample, "TS000001");
        QCOMPARE(int{p.ab}, 0xC2);
        QCOMPARE(p.receiver.ifKHz, 38000);
        QVERIFY(!p.receiver.forcedBand);
        QCOMPARE(int{p.receiver.cb}, 0xC0); // 100 uA
        QCOMPARE(p.steps.size(), std::size_t{7});
        QVERIFY(!StepAs<AnswersStep>(p, 0).resetFlag);
        QCOMPARE(p.steps[1].name, "Channel 1, 49.75 MHz (LOW)");
        QCOMPARE(p.steps[1].place.line, 29); // its [[step]]
        const TuneStep &t = StepAs<TuneStep>(p, 6);
        QCOMPARE(t.frequencyKHz, 783250);
        QCOMPARE(t.lockLimit.count(), 100000);
        QCOMPARE(t.adcMin, std::optional<int>(1));
        QCOMPARE(t.adcMax, std::optional<int>(4));
        // Only the length is checked, 32 bytes as 64 hex digits, since the value changes with
        // every edit of the example.
        QCOMPARE(p.sha256.size(), std::size_t{64});
    }

    void fullBand()
    {
        const PlanReading r = ReadPlanFile(TUNER_SOURCE_DIR "/docs/examples/full-band.toml");
        QVERIFY2(r.plan, r.error.Text().c_str());
        const TestPlan &p = *r.plan;
        QCOMPARE(p.name, "Full band");
        // The 7-bit address 0x61 shifted left by one gives the write address byte 0xC2. Written
        // either way, the plan stores the byte.
        QCOMPARE(int{p.ab}, 0xC2); // written 0x61
        // With no pattern the plan takes any serial, as the "any serial" row of serial_data shows.
        QVERIFY(p.serialPattern.empty());
        QCOMPARE(int{p.receiver.cb}, 0xC0);
        QCOMPARE(p.receiver.lowMaxKHz, 184000);
        QCOMPARE(p.settle.count(), 0);
        QCOMPARE(p.steps.size(), std::size_t{6});
        QVERIFY(StepAs<AnswersStep>(p, 0).resetFlag);
        const SweepStep &high = StepAs<SweepStep>(p, 3);
        QCOMPARE(p.steps[3].name, "HIGH band sweep");
        QCOMPARE(high.fromKHz, 442000);
        QCOMPARE(high.toKHz, 860000);
        QCOMPARE(high.stepKHz, 2000);
        QCOMPARE(high.lockLimit.count(), 100000);
        QCOMPARE(high.maxUnlocked, 0);
        // divider 2760 = 0x0AC8, CB 100 uA at 50 kHz, BSB P0 | P3.
        const WriteStep &on = StepAs<WriteStep>(p, 4);
        // 2760 is 0x0AC8, so DB1 is 0x0A and DB2 is 0xC8. The BSB 0x09 is 0x01 | 0x08, the bits of
        // P0 and P3 (Pn is 1 << n, as 0x12 for P1 and P4 in goodValues_data shows).
        QCOMPARE(on.bytes, (std::vector<std::uint8_t>{0x0A, 0xC8, 0xC0, 0x09}));
        QCOMPARE(on.pause.count(), 200);
        QVERIFY(on.prompt.empty());
        // The following step writes the same divider and CB with BSB 0x01, leaving only P0 set.
        QCOMPARE(StepAs<WriteStep>(p, 5).bytes,
                 (std::vector<std::uint8_t>{0x0A, 0xC8, 0xC0, 0x01}));
    }

    // A plan of nothing but its name and one step: the receiver page's and tuner-cli's
    // defaults, the file's name and hash.
    void defaults()
    {
        const QString text = "[plan]\nname = \"P\"\n[[step]]\nname = \"A\"\ntype = \"answers\"\n";
        const PlanReading r = Read(text);
        QVERIFY2(r.plan, r.error.Text().c_str());
        const TestPlan &p = *r.plan;
        // The path is exactly the name passed to ReadPlanText, with nothing added.
        QCOMPARE(p.path, "p.toml");
        QCOMPARE(p.description, "");
        QCOMPARE(int{p.ab}, 0xC2);
        QCOMPARE(p.receiver.ifKHz, 38000);
        QCOMPARE(p.receiver.lowMaxKHz, 184000);
        QCOMPARE(p.receiver.midMaxKHz, 478000);
        QVERIFY(!p.receiver.forcedBand);
        // 0x80 is the control byte with no charge pump, step or test keys given. The other
        // goodValues rows build on this same 0x80.
        QCOMPARE(int{p.receiver.cb}, 0x80); // 20 uA
        QCOMPARE(p.steps[0].place.line, 3);
        QCOMPARE(p.steps[0].place.column, 1);
        // sha256sum of the same bytes.
        QCOMPARE(p.sha256, "dfcd10cd2b38ff29bcf811a206e2cb3492411a6d3ce424a8f080de86da859c47");
    }

    // The panel takes band limits in any order and its band tests decide (tuner/receiver.h);
    // tuner-cli and SCPI do the same, and so does a plan: it once refused low >= mid.
    void bandLimitsInAnyOrder()
    {
        // low_max_khz 500000 lies above the default mid limit of 478000. The reader keeps both
        // values as written rather than refusing or reordering them.
        const PlanReading r =
            Read(Head + "[receiver]\nlow_max_khz = 500000\n[[step]]\nname = \"A\"\n"
                        "type = \"answers\"\n");
        QVERIFY2(r.plan, r.error.Text().c_str());
        QCOMPARE(r.plan->receiver.lowMaxKHz, 500000);
        QCOMPARE(r.plan->receiver.midMaxKHz, 478000);
    }

    void goodValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cb");           // the receiver's control byte
        QTest::addColumn<int>("band");         // forced; -1 automatic
        QTest::addColumn<QByteArray>("bytes"); // the last step's, when a write

        // 2000 is 0x07D0, giving DB1 0x07 and DB2 0xD0. P1 | P4 gives BSB 0x02 | 0x10 = 0x12, and
        // the lower-case "p4" is taken. The cb column is the receiver's default 0x80, while the
        // write's own CB is the third byte, 0xCF.
        QTest::newRow("fields: 62.5 kHz, 100 uA, T0, booster, P1 and p4")
            << Write + "divider = 2000\nstep_khz = 62.5\ncharge_pump_ua = 100\n"
                       "test_bits = [\"T0\"]\nbooster = true\nports = [\"P1\", \"p4\"]\n"
            << 0x80 << -1 << QByteArray("\x07\xD0\xCF\x12", 4);
        // Divider 1 gives 0x00 0x01. With the same default charge pump, 31.25 kHz gives CB 0x82
        // against 0x80 for 50 kHz in the next row.
        QTest::newRow("fields: 31.25 kHz") << Write + "divider = 1\nstep_khz = 31.25\n"
                                           << 0x80 << -1 << QByteArray("\x00\x01\x82\x00", 4);
        // An integer 50 is taken where the other rows write a float. 32767 (0x7FFF) is the top of
        // the 1 to 32767 range named by the "divider 0" row.
        QTest::newRow("fields: 50 kHz as an integer")
            << Write + "divider = 32767\nstep_khz = 50\n"
            << 0x80 << -1 << QByteArray("\x7F\xFF\x80\x00", 4);
        // Lower-case "t2" and upper-case "HIGH" are both taken, and the forced band comes back as
        // 2.
        QTest::newRow("receiver: T2, booster, band HIGH")
            << Head + "[receiver]\ntest_bits = [\"t2\"]\nbooster = true\nband = \"HIGH\"\n"
                      "[[step]]\nname = \"A\"\ntype = \"answers\"\n"
            << 0xA1 << 2 << QByteArray();
        // lock_ms 100 exceeds settle_ms 60 and also settle_ms + poll_ms = 99. Contrast the refused
        // rows where lock_ms equals settle_ms, or where 110 equals 60 + 50.
        QTest::newRow("settle and poll within lock_ms")
            << Head + "[receiver]\nsettle_ms = 60\npoll_ms = 39\n[[step]]\nname = \"A\"\n"
                      "type = \"tune\"\nfrequency_khz = 48250\nlock_ms = 100\n"
            << 0x80 << -1 << QByteArray();
        // 4096 characters, 8190 bytes.
        QTest::newRow("a comment of 4096 Cyrillic characters")
            << Head + "# " + QString(4094, QChar(0x0416)) +
                   "\n[[step]]\nname = \"A\"\ntype = \"answers\"\n"
            << 0x80 << -1 << QByteArray();
        // The top-level step array comes before Head because in TOML any key after the [plan]
        // header would belong to that table.
        QTest::newRow("steps as an array of inline tables")
            << "step = [{name = \"A\", type = \"answers\"},\n"
               "        {name = \"B\", type = \"write\", bytes = [0, 255, 0x80, 1]}]\n" +
                   Head
            << 0x80 << -1 << QByteArray("\x00\xFF\x80\x01", 4);
    }
    void goodValues()
    {
        QFETCH(QString, text);
        QFETCH(int, cb);
        QFETCH(int, band);
        QFETCH(QByteArray, bytes);
        const PlanReading r = Read(text);
        QVERIFY2(r.plan, r.error.Text().c_str());
        QCOMPARE(int{r.plan->receiver.cb}, cb);
        // value_or(-1) maps an automatic band, an empty optional, to the column's -1.
        QCOMPARE(r.plan->receiver.forcedBand.value_or(-1), band);
        // Rows with no expected bytes end with a non-write step, where std::get would throw.
        if (!bytes.isEmpty()) {
            const auto &w = std::get<WriteStep>(r.plan->steps.back().what);
            // The step's bytes are copied into a QByteArray to compare byte for byte. The expected
            // arrays give their length, 4, because the literals contain zero bytes.
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(w.bytes.data()),
                                static_cast<qsizetype>(w.bytes.size())),
                     bytes);
        }
    }

    void badPlans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");

        QTest::newRow("TOML syntax")
            << "[plan]\nname = \"P\n"
            << "p.toml:2:10: TOML syntax error: Error while parsing string: unescaped control "
               "characters other than TAB (U+0009) are explicitly prohibited";
        QTest::newRow("unknown key at the top")
            << "title = \"x\"\n" + Head << "p.toml:1:1: unknown key \"title\"";
        // Column 2 points at the table's name just inside its bracket.
        QTest::newRow("unknown table") << Head + "[recever]\nif_khz = 38000\n"
                                       << "p.toml:3:2: unknown table [recever]";
        // "plan = " is seven characters, so the position, column 8, is the value.
        QTest::newRow("plan not a table") << "plan = \"x\"\n"
                                          << "p.toml:1:8: plan must be a table, written [plan]";
        // A fault of the whole file carries the path with no line or column.
        QTest::newRow("no [plan]")
            << "[[step]]\nname = \"A\"\ntype = \"answers\"\n"
            << "p.toml: the file has no [plan] table: a plan has at least its name";
        QTest::newRow("unknown key in [plan]") << Head + "title = \"x\"\n"
                                               << "p.toml:3:1: [plan]: unknown key \"title\"";
        // The file's control characters reach no terminal: each is shown as its picture.
        QTest::newRow("an escape sequence in a key")
            << Head + "\"\\u001b]0;pwned\\u0007\\u001b[2J\" = 1\n"
            << "p.toml:3:1: [plan]: unknown key \"\u241B]0;pwned\u2407\u241B[2J\"";
        // The position is the value, column 8 after "band = ". The escape byte is shown as U+241B,
        // its control picture, as it is in keys.
        QTest::newRow("an escape sequence in a value")
            << Head + "[receiver]\nband = \"\\u001b[2J\"\n"
            << "p.toml:4:8: [receiver]: band = \"\u241B[2J\" is not a band: auto, low, mid or high";
        // The pattern is kept as written, but the example "TS" lacks the escape the pattern
        // demands. The fault is placed at serial_example's value, column 18 after the 17
        // characters of "serial_example = ".
        QTest::newRow("an escape sequence in the serial pattern")
            << Head + "serial_pattern = \"TS\\u001b\"\nserial_example = \"TS\"\n"
            << "p.toml:4:18: [plan]: serial_example is not a serial this plan takes: the serial "
               "number \"TS\" does not match the plan's pattern \"TS\u241B\"";
        // TS0001 has four digits where the pattern wants six. The example is checked by the same
        // rule as CheckSerial.
        QTest::newRow("an example the pattern refuses")
            << Head + "serial_pattern = \"TS[0-9]{6}\"\nserial_example = \"TS0001\"\n"
            << "p.toml:4:18: [plan]: serial_example is not a serial this plan takes: the serial "
               "number \"TS0001\" does not match the plan's pattern \"TS[0-9]{6}\"";
        // An empty example is refused by the empty-serial rule before any pattern is tried.
        QTest::newRow("an empty example")
            << Head + "serial_example = \"\"\n"
            << "p.toml:3:18: [plan]: serial_example is not a serial this plan takes: the serial "
               "number is empty";
        // The regular expression library's complaint is reworded as "a [ without its ]".
        QTest::newRow("bad serial pattern")
            << Head + "serial_pattern = \"TS[0-9\"\n"
            << "p.toml:3:18: [plan]: serial_pattern is not a regular expression: a [ without "
               "its ]";
        // 100 000 groups opened, on continued lines of a multi-line string: std::regex
        // overflowed the stack on them; RE2 parses without recursion.
        QTest::newRow("serial pattern nested 100000 deep")
            << Head + "serial_pattern = \"\"\"\\\n" + (QString(1000, '(') + "\\\n").repeated(100) +
                   "\"\"\"\n"
            << "p.toml:3:18: [plan]: serial_pattern is not a regular expression: a ( without "
               "its )";
        // RE2 does not support back references, so \1 is refused when the pattern is read rather
        // than at run time.
        QTest::newRow("serial pattern with a back reference")
            << Head + "serial_pattern = '(TS)\\1[0-9]{6}'\n"
            << "p.toml:3:18: [plan]: serial_pattern is not a regular expression: a bad escape "
               "with \\ (back references such as \\1 are not allowed)";
        // RE2 also has no look-around; the (?= group is refused with its own words.
        QTest::newRow("serial pattern with a look-ahead")
            << Head + "serial_pattern = '(?=TS)[A-Z0-9]{8}'\n"
            << "p.toml:3:18: [plan]: serial_pattern is not a regular expression: a (? group "
               "that is not allowed: no look-ahead or look-behind";
        // Refused before toml++ reads it: a dotted key of 300 000 segments overflowed its stack.
        QTest::newRow("dotted key of 300000 segments")
            << QString("a.").repeated(300000) + "a = 1\n" + Head
            << "p.toml:1:1: line longer than 4096 characters: a test plan's lines are far "
               "shorter";
        // "# " plus 4095 characters makes 4097, one over the limit. The 4096-character Cyrillic
        // comment in goodValues_data passes at 8190 bytes, so the limit counts characters, not
        // bytes.
        QTest::newRow("line of 4097 characters")
            << Head + "# " + QString(4095, 'x') + "\n"
            << "p.toml:3:1: line longer than 4096 characters: a test plan's lines are far "
               "shorter";
        // Nesting across lines, where the line limit does not help: toml++ stops it itself.
        QTest::newRow("arrays nested 300 deep")
            << Head + "x = " + QString("[\n").repeated(300) + QString("]\n").repeated(300)
            << "p.toml:259:1: TOML syntax error: Error while parsing value: exceeded maximum "
               "nested value depth of 256 (TOML_MAX_NESTED_VALUES)";
        // 0x64 lies outside both accepted forms. Column 11 follows the ten characters of "address
        // = ".
        QTest::newRow("address 0x64")
            << Head + "[chip]\naddress = 0x64\n"
            << "p.toml:4:11: [chip]: address = 0x64 is not the chip's address: 0x60 to 0x63 "
               "(7-bit) or 0xC0, 0xC2, 0xC4, 0xC6 (the write address byte)";
        // Only the two values the message lists are accepted; 50 is between them.
        QTest::newRow("charge pump 50 uA")
            << Head + "[receiver]\ncharge_pump_ua = 50\n"
            << "p.toml:4:18: [receiver]: charge_pump_ua = 50: the charge pump gives 20 or 100 uA";
        QTest::newRow("band uhf")
            << Head + "[receiver]\nband = \"uhf\"\n"
            << "p.toml:4:8: [receiver]: band = \"uhf\" is not a band: auto, low, mid or high";
        // The message names the array index of the refused element, [0].
        QTest::newRow("test bit T3")
            << Head + "[receiver]\ntest_bits = [\"T3\"]\n"
            << "p.toml:4:14: [receiver]: test_bits[0] = \"T3\": the choices are T0, T1, T2";
        // The range stops at five digits, 99999; 100000 is the first refused value.
        QTest::newRow("IF above five digits")
            << Head + "[receiver]\nif_khz = 100000\n"
            << "p.toml:4:10: [receiver]: if_khz = 100000 is out of range: from 0 to 99999";

        // With a good [plan] table but no [[step]], the fault belongs to the whole file and has no
        // position.
        QTest::newRow("no steps") << Head
                                  << "p.toml: the plan has no steps: add at least one [[step]] "
                                     "table";
        // A single [step] table is refused at its header rather than read as one step.
        QTest::newRow("[step] for [[step]]")
            << Head + "[step]\nname = \"A\"\n"
            << "p.toml:3:1: steps are tables written [[step]], each with its name and type";
        // With no name to show, the step is named by its number, counted from 1.
        QTest::newRow("step without a name") << Head + "[[step]]\ntype = \"answers\"\n"
                                             << "p.toml:3:1: step 1: missing key \"name\"";
        // A name of blanks counts as empty.
        QTest::newRow("blank name") << Head + "[[step]]\nname = \"  \"\ntype = \"answers\"\n"
                                    << "p.toml:4:8: step 1: name is empty";
        // TOML's \n escape puts a real line break in the string, which the name check refuses.
        QTest::newRow("name with a line break")
            << Head + "[[step]]\nname = \"A\\nB\"\ntype = \"answers\"\n"
            << "p.toml:4:8: step 1: name holds a control character (a tab, a line break...)";
        // Once the name is known, later messages call the step by it in quotes.
        QTest::newRow("unknown step type")
            << Head + "[[step]]\nname = \"A\"\ntype = \"measure\"\n"
            << "p.toml:5:8: step \"A\": type = \"measure\" is not a step type: answers, tune, "
               "sweep or write";
        QTest::newRow("duplicate step names")
            << Head + "[[step]]\nname = \"A\"\ntype = \"answers\"\n"
                      "[[step]]\nname = \"A\"\ntype = \"answers\"\n"
            << "p.toml:7:8: step \"A\": the name is already used by the step at line 4; reports "
               "tell steps apart by their names";
        // "reset_flag = " is thirteen characters, so column 14 is the value.
        QTest::newRow("reset flag on the second step")
            << Head + "[[step]]\nname = \"A\"\ntype = \"answers\"\n"
                      "[[step]]\nname = \"B\"\ntype = \"answers\"\nreset_flag = true\n"
            << "p.toml:9:14: step \"B\": reset_flag is seen only by the run's first status "
               "read: it belongs to an answers step that is the plan's first step";
        // The key is known but not allowed for tune steps. It is placed at column 1, the start of
        // the key.
        QTest::newRow("reset flag on a tune step")
            << Tune + "frequency_khz = 48250\nlock_ms = 50\nreset_flag = true\n"
            << "p.toml:8:1: step \"A\": tune steps have no key \"reset_flag\"";

        QTest::newRow("unknown key in a step") << Tune + "frequency_khz = 48250\nlok_ms = 50\n"
                                               << "p.toml:7:1: step \"A\": unknown key \"lok_ms\"";
        // Each step type checks keys against its own list, so a key valid for tune steps is
        // refused in an answers step.
        QTest::newRow("another type's key")
            << Head + "[[step]]\nname = \"A\"\ntype = \"answers\"\nlock_ms = 50\n"
            << "p.toml:6:1: step \"A\": answers steps have no key \"lock_ms\"";
        QTest::newRow("missing frequency")
            << Tune + "lock_ms = 50\n"
            << "p.toml:3:1: step \"A\": missing key \"frequency_khz\"";
        // The quoted "48250" is a TOML string, refused before any range check.
        QTest::newRow("frequency as a string")
            << Tune + "frequency_khz = \"48250\"\nlock_ms = 50\n"
            << "p.toml:6:17: step \"A\": frequency_khz must be an integer";
        // 48.25e3 equals 48250 but is a float. The message gives the integer to write instead.
        QTest::newRow("integer written as a float")
            << Tune + "frequency_khz = 48.25e3\nlock_ms = 50\n"
            << "p.toml:6:17: step \"A\": frequency_khz is written as a floating-point number: "
               "write the integer 48250, without a point or exponent";
        // A fractional value gets a different message from a whole-valued float: it quotes the
        // value with its fraction.
        QTest::newRow("fraction of a kHz")
            << Tune + "frequency_khz = 48250.5\nlock_ms = 50\n"
            << "p.toml:6:17: step \"A\": frequency_khz must be an integer, not 48250.5";
        // The range check follows the type check; 20000 is below the 30000 floor.
        QTest::newRow("below the receiver's range")
            << Tune + "frequency_khz = 20000\nlock_ms = 50\n"
            << "p.toml:6:17: step \"A\": frequency_khz = 20000 is out of range: from 30000 to "
               "990000";
        // With the default if_khz of 38000, 48260 + 38000 = 86260, and 86260 / 50 = 1725.2 is not
        // whole. 48250 gives 86250 = 1725 × 50 and passes.
        QTest::newRow("off the 50 kHz grid")
            << Tune + "frequency_khz = 48260\nlock_ms = 50\n"
            << "p.toml:6:17: step \"A\": frequency_khz = 48260 kHz is off the selector's grid: "
               "the oscillator, 86260 kHz with if_khz, is not a multiple of 50 kHz";
        // lock_ms allows 1 to 1000; 0 is below that.
        QTest::newRow("lock_ms 0")
            << Tune + "frequency_khz = 48250\nlock_ms = 0\n"
            << "p.toml:7:11: step \"A\": lock_ms = 0 is out of range: from 1 to 1000";
        // A value written in microseconds by mistake lands far above 1000 and is refused as out of
        // range.
        QTest::newRow("lock_ms in microseconds")
            << Tune + "frequency_khz = 48250\nlock_ms = 50000\n"
            << "p.toml:7:11: step \"A\": lock_ms = 50000 is out of range: from 1 to 1000";
        // The first status read comes settle_ms after the write, the next poll_ms after it
        // (tuner/lock_wait.h): a limit within them could not be met, or only by the first read.
        QTest::newRow("lock_ms within settle_ms")
            << Head + "[receiver]\nsettle_ms = 150\n[[step]]\nname = \"A\"\ntype = \"tune\"\n"
                      "frequency_khz = 48250\nlock_ms = 100\n"
            << "p.toml:9:11: step \"A\": lock_ms = 100 is not longer than [receiver] settle_ms = "
               "150: the first status read comes settle_ms after the write, past the limit, so "
               "no lock could ever pass";
        // Equality is also refused: lock_ms must be strictly longer than settle_ms.
        QTest::newRow("lock_ms equal to settle_ms")
            << Head + "[receiver]\nsettle_ms = 100\n[[step]]\nname = \"A\"\ntype = \"tune\"\n"
                      "frequency_khz = 48250\nlock_ms = 100\n"
            << "p.toml:9:11: step \"A\": lock_ms = 100 is not longer than [receiver] settle_ms = "
               "100: the first status read comes settle_ms after the write, past the limit, so "
               "no lock could ever pass";
        // 110 equals 60 + 50, so it fails the sweep's stricter rule. The tune row in
        // goodValues_data only needs to clear settle_ms.
        QTest::newRow("sweep lock_ms within settle_ms + poll_ms")
            << Head + "[receiver]\nsettle_ms = 60\npoll_ms = 50\n[[step]]\nname = \"S\"\n"
                      "type = \"sweep\"\nfrom_khz = 45000\nto_khz = 46000\nstep_khz = 1000\n"
                      "lock_ms = 110\n"
            << "p.toml:12:11: step \"S\": lock_ms = 110 is not longer than [receiver] settle_ms + "
               "poll_ms = 60 + 50: the second status read comes poll_ms after the first, past "
               "the limit, so only a lock already there at the first read could pass";
        // "adc = [3, " is ten characters, so column 11 places the fault on the element 8 itself.
        QTest::newRow("ADC above 7")
            << Tune + "frequency_khz = 48250\nlock_ms = 50\nadc = [3, 8]\n"
            << "p.toml:8:11: step \"A\": adc[1] = 8 is out of range: from 0 to 7";
        // A fault of the pair as a whole is placed at its opening bracket, column 7.
        QTest::newRow("ADC upside down")
            << Tune + "frequency_khz = 48250\nlock_ms = 50\nadc = [5, 2]\n"
            << "p.toml:8:7: step \"A\": adc = [5, 2]: the lowest reading is above the highest";
        // An array of one reading is refused with the expected shape spelt out.
        QTest::newRow("ADC one number")
            << Tune + "frequency_khz = 48250\nlock_ms = 50\nadc = [5]\n"
            << "p.toml:8:7: step \"A\": adc must be [lowest, highest]: two ADC readings from 0 "
               "to 7, both included";

        // 120 / 50 = 2.4 is not a whole number of steps.
        QTest::newRow("sweep step not of 50 kHz")
            << Sweep + "from_khz = 45000\nto_khz = 46000\nstep_khz = 120\nlock_ms = 50\n"
            << "p.toml:8:12: step \"S\": step_khz = 120 is not a whole number of the selector's "
               "50 kHz steps";
        QTest::newRow("sweep going down")
            << Sweep + "from_khz = 46000\nto_khz = 45000\nstep_khz = 1000\nlock_ms = 50\n"
            << "p.toml:7:10: step \"S\": to_khz = 45000 is below from_khz = 46000: a sweep goes "
               "up";
        // Points run 45000 + k × 1000. 46500 falls between 46000 and 47000, and the message names
        // both neighbours.
        QTest::newRow("sweep end between points")
            << Sweep + "from_khz = 45000\nto_khz = 46500\nstep_khz = 1000\nlock_ms = 50\n"
            << "p.toml:7:10: step \"S\": to_khz = 46500 is not a point of the sweep from 45000 "
               "kHz in steps of 1000 kHz: the nearest are 46000 and 47000 kHz";
        // The bound of 2 matches the two points of SweepTo46000.
        QTest::newRow("max_unlocked above the points")
            << SweepTo46000 + "max_unlocked = 3\n"
            << "p.toml:10:16: step \"S\": max_unlocked = 3 is out of range: from 0 to 2";
        // "allow_unlocked = [" takes columns 1 to 18, so column 19 is the inner range that lies
        // outside.
        QTest::newRow("allowed range outside the sweep")
            << SweepTo46000 + "allow_unlocked = [[44000, 45000]]\n"
            << "p.toml:10:19: step \"S\": allow_unlocked[0] = [44000, 45000] is not inside the "
               "sweep, from 45000 to 46000 kHz";
        // The second range opens at column 35, after "[[45000, 46000], ".
        QTest::newRow("allowed range backwards")
            << SweepTo46000 + "allow_unlocked = [[45000, 46000], [45600, 45400]]\n"
            << "p.toml:10:35: step \"S\": allow_unlocked[1] = [45600, 45400] runs backwards: its "
               "start is above its end";
        // A flat pair is refused; the list must hold pairs, as the message's example shows.
        QTest::newRow("allowed range not a pair")
            << SweepTo46000 + "allow_unlocked = [45000, 46000]\n"
            << "p.toml:10:19: step \"S\": allow_unlocked must be a list of [from, to] ranges in "
               "kHz: [[470000, 480000]]";

        // The fault is placed at the fourth element, bytes[3], column 28.
        QTest::newRow("byte above 255")
            << Write + "bytes = [0x0B, 0xB8, 0x80, 300]\n"
            << "p.toml:6:28: step \"W\": bytes[3] = 300 is out of range: from 0 to 255";
        // Five bytes are refused with their count. The message says the address byte comes from
        // [chip] and is not given here.
        QTest::newRow("five bytes, the address first")
            << Write + "bytes = [0xC2, 0x0B, 0xB8, 0x80, 0x08]\n"
            << "p.toml:6:9: step \"W\": bytes must be the four bytes after the address byte "
               "(DB1, DB2, CB, BSB), not 5; the address is [chip] address";
        QTest::newRow("bytes and fields")
            << Write + "bytes = [1, 2, 3, 4]\nports = [\"P3\"]\n"
            << "p.toml:7:9: step \"W\": ports and bytes exclude each other: a write step gives "
               "the frame's bytes or its fields";
        // With neither form present, the fault is placed at the step's header.
        QTest::newRow("neither bytes nor divider")
            << Write + "pause_ms = 200\n"
            << "p.toml:3:1: step \"W\": a write step needs either bytes or the frame's fields, "
               "divider first";
        // Only P0 to P4 exist; the index of the bad port is reported.
        QTest::newRow("port P5")
            << Write + "divider = 2760\nports = [\"P0\", \"P5\"]\n"
            << "p.toml:7:16: step \"W\": ports[1] = \"P5\": the choices are P0, P1, P2, P3, P4";
        // A write's step_khz takes only the three listed divider steps, unlike a sweep's step.
        QTest::newRow("divider step 40 kHz")
            << Write + "divider = 2760\nstep_khz = 40\n"
            << "p.toml:7:12: step \"W\": step_khz of a write step is the divider's step: 62.5, "
               "50 or 31.25 (kHz)";
        // The divider's range is 1 to 32767, so 0 is refused.
        QTest::newRow("divider 0")
            << Write + "divider = 0\n"
            << "p.toml:6:11: step \"W\": divider = 0 is out of range: from 1 to 32767";
        // A boolean where a string is expected is refused with the quoting rule.
        QTest::newRow("prompt not a string")
            << Write + "divider = 2760\nprompt = true\n"
            << "p.toml:7:10: step \"W\": prompt must be a string in quotes";
    }
    void badPlans()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        // Any accepted plan compares "(a good plan)" against the expected message and fails.
        QCOMPARE(ErrorText(Read(text)), error);
    }

    // The same reader in the program's language, here gettext's Russian as tuner-cli sets it.
    void badPlansInRussian_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Only the reader's own words are translated, with quotes shown as «».
        QTest::newRow("unknown key in a step") << Tune + "frequency_khz = 48250\nlok_ms = 50\n"
                                               << "p.toml:7:1: шаг «A»: неизвестный ключ «lok_ms»";
        QTest::newRow("integer written as a float")
            << Tune + "frequency_khz = 48.25e3\nlock_ms = 50\n"
            << "p.toml:6:17: шаг «A»: frequency_khz: число записано с плавающей точкой: "
               "запишите целое 48250, без точки и порядка";
        // toml++'s explanation is not from the catalogue and stays in English inside the
        // translated frame.
        QTest::newRow("TOML syntax, toml++'s words in English")
            << "[plan]\nname = \"P\n"
            << "p.toml:2:10: ошибка синтаксиса TOML: Error while parsing string: unescaped "
               "control characters other than TAB (U+0009) are explicitly prohibited";
        // Whole-file faults are translated too and keep the path prefix.
        QTest::newRow("no steps") << Head
                                  << "p.toml: в плане нет шагов: добавьте хотя бы одну "
                                     "таблицу [[step]]";
    }
    void badPlansInRussian()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        // setlocale with "" reads the environment just set, which selects the Russian catalogue
        // for gettext.
        qputenv("LC_ALL", "C.UTF-8");
        qputenv("LANGUAGE", "ru");
        std::setlocale(LC_ALL, "");
        SetTranslator(Gettext);
        // The result is kept so the translator and environment are restored before QCOMPARE. A
        // failing compare returns at once and would otherwise leave later test functions in
        // Russian.
        const QString got = ErrorText(Read(text));
        SetTranslator(nullptr);
        qputenv("LC_ALL", "C");
        qunsetenv("LANGUAGE");
        std::setlocale(LC_ALL, "C");
        QCOMPARE(got, error);
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        // The text after the path is the system's description of the failed read, in the C locale
        // the tests restore.
        QTest::newRow("missing")
            << "/nonexistent/plan.toml"
            << "/nonexistent/plan.toml: cannot read the file: No such file or directory";
        // "/" exists but is a directory, so reading it fails as a directory, not as a missing
        // file.
        QTest::newRow("a folder") << "/"
                                  << "/: cannot read the file: Is a directory";
    }
    void unreadableFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        const PlanReading r = ReadPlanFile(path.toStdString());
        QVERIFY(!r.plan);
        QCOMPARE(QString::fromStdString(r.error.Text()), error);
    }

    // Read through the file, hashed as sha256sum hashes it; over 1 MiB refused unread.
    void fileHashAndSize()
    {
        // The directory and the file in it are removed when dir leaves scope.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("plan.toml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // These 55 bytes match defaults()'s text, which is why the expected hash is the same.
        f.write("[plan]\nname = \"P\"\n[[step]]\nname = \"A\"\ntype = \"answers\"\n");
        f.close();
        const PlanReading good = ReadPlanFile(path.toStdString());
        QVERIFY2(good.plan, good.error.Text().c_str());
        QCOMPARE(good.plan->path, path.toStdString());
        QCOMPARE(good.plan->sha256,
                 "dfcd10cd2b38ff29bcf811a206e2cb3492411a6d3ce424a8f080de86da859c47");

        QVERIFY(f.open(QIODevice::Append));
        // 1 << 20 bytes of comment push the file to 1048576 + 55 bytes, just over 1 MiB.
        f.write(QByteArray(1 << 20, '#'));
        f.close();
        // The refusal is prefixed with the file's path like every other message.
        QCOMPARE(ReadPlanFile(path.toStdString()).error.Text(),
                 path.toStdString() + ": the file is larger than 1 MiB: it is not a test plan");
    }

    void serial_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("refusal"); // empty: the serial is good

        // An empty pattern puts no limit on the serial's form, so any text passing the other rules
        // is good.
        QTest::newRow("any serial") << ""
                                    << "24-0153"
                                    << "";
        // 64 Cyrillic characters are 128 UTF-8 bytes and still pass, so length is counted in
        // characters.
        QTest::newRow("Cyrillic, 64 characters") << "" << QString(64, QChar(0x0416)) << "";
        QTest::newRow("65 characters")
            << "" << QString(65, 'A') << "the serial number is 65 characters long: at most 64";
        QTest::newRow("65 Cyrillic characters")
            << "" << QString(65, QChar(0x0416))
            << "the serial number is 65 characters long: at most 64";
        QTest::newRow("empty") << ""
                               << ""
                               << "the serial number is empty";
        // A serial of blanks gets the same refusal as an empty one.
        QTest::newRow("blanks") << ""
                                << "   "
                                << "the serial number is empty";
        // A trailing line break is a control character, not trimmed like the blanks.
        QTest::newRow("line break")
            << ""
            << "TS000001\n"
            << "the serial number holds a control character (a tab, a line break...)";
        QTest::newRow("escape") << ""
                                << "TS\x1b[1m"
                                << "the serial number holds a control character (a tab, a line "
                                   "break...)";
        QTest::newRow("matches the pattern") << "TS[0-9]{6}"
                                             << "TS000001"
                                             << "";
        // The pattern must match the whole serial, so a match of only the first eight characters
        // of nine is refused.
        QTest::newRow("the pattern matches a prefix only")
            << "TS[0-9]{6}"
            << "TS0000012"
            << "the serial number \"TS0000012\" does not match the plan's pattern \"TS[0-9]{6}\"";
        // Explicit anchors are also accepted and change nothing.
        QTest::newRow("pattern with anchors") << "^TS[0-9]{6}$"
                                              << "TS123456"
                                              << "";
        // RE2 keeps its own stack: no recursion on a deep pattern.
        QTest::newRow("pattern nested 100000 deep")
            << QString(100000, '(') + "TS" + QString(100000, ')') << "TS"
            << "";
        // Backtracking would take for ever on it; RE2 answers in time linear in the serial.
        QTest::newRow("(a|a)*b, 64 characters")
            << "(a|a)*b" << QString(64, 'a')
            << "the serial number \"" + QString(64, 'a') +
                   "\" does not match the plan's pattern \"(a|a)*b\"";
        // The pattern and serial are UTF-8, and Cyrillic letters match as characters.
        QTest::newRow("Cyrillic pattern") << "ТС[0-9]{6}"
                                          << "ТС000001"
                                          << "";
        // The match is case-sensitive: lower-case "ts" fails.
        QTest::newRow("does not match")
            << "^TS[0-9]{6}$"
            << "ts123456"
            << "the serial number \"ts123456\" does not match the plan's pattern \"^TS[0-9]{6}$\"";
    }
    void serial()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, serial);
        QFETCH(QString, refusal);
        // Only the pattern is set; CheckSerial needs nothing else of the plan here.
        TestPlan plan;
        plan.serialPattern = pattern.toStdString();
        // An empty string from CheckSerial means the serial is good.
        QCOMPARE(QString::fromStdString(CheckSerial(plan, serial.toStdString())), refusal);
    }

    // The operator's name goes where the serial goes: the serial's rules, but no pattern.
    void operatorName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a name") << "Иванова А. П."
                                << "";
        // Unlike a serial, an empty operator name is accepted, while a name of blanks is refused.
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("blanks") << "  "
                                << "the operator's name is blank";
        QTest::newRow("an escape sequence")
            << "Ivanova\x1b]0;x\x07"
            << "the operator's name holds a control character (a tab, a line break...)";
        QTest::newRow("a line break")
            << "Ivanova\nPetrova"
            << "the operator's name holds a control character (a tab, a line break...)";
        QTest::newRow("64 characters") << QString(64, QChar(0x0416)) << "";
        QTest::newRow("65 characters") << QString(65, QChar(0x0416))
                                       << "the operator's name is 65 characters long: at most 64";
    }
    void operatorName()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        QCOMPARE(QString::fromStdString(CheckOperatorName(name.toStdString())), refusal);
        // The byte 0xC0 never begins valid UTF-8, so this name fails the text check. It runs once
        // for each row.
        QCOMPARE(CheckOperatorName("Iv\xC0\xAF"), "the operator's name is not UTF-8 text");
    }

    // A file name is shown as the messages are: its control characters as their pictures.
    void fileNameShownPrintable()
    {
        // "[plan]\n" lacks the plan's name, so the read fails and gives a message to check the
        // prefix of.
        const PlanReading r = ReadPlanText("[plan]\n", "p\x1b[2J.toml");
        QVERIFY(!r.plan);
        // The escape byte in the file name appears as U+241B, the same picture used inside
        // messages.
        QVERIFY2(QString::fromStdString(r.error.Text()).startsWith("p\u241B[2J.toml:"),
                 r.error.Text().c_str());
    }

    void serialNotUtf8()
    {
        // TestPlan{} has an empty pattern, so only the text rules apply, and the UTF-8 check
        // refuses the serial.
        QCOMPARE(CheckSerial(TestPlan{}, "TS\xC0\xAF"), "the serial number is not UTF-8 text");
    }

    void sha256()
    {
        // FIPS 180-2's vector and the empty text.
        QCOMPARE(Sha256Hex("abc"),
                 "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // The hash of zero bytes is also checked, so Sha256Hex handles empty input.
        QCOMPARE(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    }
};

// This main needs no GUI and runs each test function with a core application. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPlanFile)
#include "tst_plan_file.moc"
