// SPDX-License-Identifier: GPL-3.0-or-later
// The SCPI parser and command tree, one program message at a time, on the simulated selector:
// what each message answers and what it leaves in the error queue.
#include "scpi/sweep.h"
#include "sim/manual_clock.h"
#include "sim/selector_faults.h"
#include "tests/scpi_bench_fixture.h"

#include <QRegularExpression>
#include <QtTest>

class TestScpiSession : public QObject
{
    Q_OBJECT
private slots:
    void messages_data();
    void messages();
    void headerPathRestartsWithEveryMessage();
    void sweepAsBlockOfBigEndianIntegers();
    void statusBitsFollowTheErrors();
    void queueOverflowKeepsTheFirstErrors();
    void resetRestoresThePanelDefaults();
    void lostChipIsHardwareMissing();
    void lostDeviceIsHardwareMissing();
    void errorsAfterALossBlameTheDevice();
    void chipResetLosesTheWrittenFrame();
    void operationFollowsSweepsAndWaits();
    void summariesInTheStatusByte();
};

namespace {

// answer: the line expected, "<none>", or "~" and a regular expression it must match.
void Row(const char *name, const QByteArray &line, const QString &answer,
         const QStringList &errors = {})
{
    // Each row sends one program message to a fresh simulation; errors lists the error queue
    // entries it leaves, in order, and is empty when none is expected.
    QTest::newRow(name) << line << answer << errors;
}

} // namespace

void TestScpiSession::messages_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("errors");

    // Identity and common commands.
    Row("idn", "*IDN?", "tuner-panel,TDA6508 selector,0,2.0.0.0");
    Row("idn lower case", "*idn?", "tuner-panel,TDA6508 selector,0,2.0.0.0");
    // The answers of one message are joined with ';' in the order their queries ran.
    Row("several queries one line", "*OPC?;*ESE?;REC:BAND?", "1;0;AUTO");
    Row("commands only: no answer", "*ESE 4;*SRE 16", "<none>");
    // *SRE 255 reads back as 191: bit 6 (64) is dropped from the service request enable.
    Row("ese and sre read back", "*ESE 36;*ESE?;*SRE 255;*SRE?", "36;191");
    Row("ese out of range", "*ESE 256", "<none>", {"-222,\"Data out of range;256\""});
    Row("ese missing", "*ESE", "<none>", {"-109,\"Missing parameter;*ESE\""});
    Row("ese two values", "*ESE 1,2", "<none>", {"-108,\"Parameter not allowed;*ESE\""});
    Row("idn takes nothing", "*IDN? 1", "<none>", {"-108,\"Parameter not allowed;*IDN?\""});

    // Keywords: short or long form, any case, nothing in between.
    Row("long form", "SYSTem:ERRor:COUNt?", "0");
    Row("short form lower", "syst:err:coun?", "0");
    Row("optional node left out", "SYST:ERR?", "0,\"No error\"");
    Row("optional node given", "SYST:ERR:NEXT?", "0,\"No error\"");
    Row("neither short nor long", "SYSTE:ERR?", "<none>", {"-113,\"Undefined header;SYSTE:ERR?\""});
    Row("unknown header", "FOO?", "<none>", {"-113,\"Undefined header;FOO?\""});
    Row("query form only", "STAT 1", "<none>", {"-113,\"Undefined header;STAT\""});
    // Thirteen letters is one more than a mnemonic may have, so -112 names the mnemonic instead of
    // giving -113.
    Row("mnemonic of 13 letters", "RECEIVERRECEI:IF?", "<none>",
        {"-112,\"Program mnemonic too long;RECEIVERRECEI\""});
    // A header deeper than the tree is an undefined header, not a separate error.
    Row("long header of many nodes", "SYST:ERR:NEXT:NEXT:NEXT:NEXT:NEXT?", "<none>",
        {"-113,\"Undefined header;SYST:ERR:NEXT:NEXT:NEXT:NEXT:NEXT?\""});
    Row("header ends in colon", "SYST:", "<none>", {"-102,\"Syntax error;header expected\""});
    Row("colon after star", ":*IDN?", "<none>", {"-102,\"Syntax error;unexpected '*'\""});
    Row("no space before data", "REC:IF,5", "<none>", {"-102,\"Syntax error;unexpected ','\""});

    // The header path: after ';' in the same subsystem, ':' from the root, '*' leaves it.
    Row("chain in one subsystem", "REC:IF 36150;LIM:LOW 170000;:REC:IF?;LIM:LOW?", "36150;170000");
    Row("common command keeps the path", "REC:IF 36000;*OPC;IF?", "36000");
    // The leading ':' puts IF back at the root, where no IF exists, so only the first query
    // answers.
    Row("colon goes back to the root", "REC:IF?;:IF?", "38000", {"-113,\"Undefined header;:IF?\""});
    // After the root leaf PORT0 the path stays at the root, but PORT2:STAT? moves it into PORT2,
    // where PORT1? is not found.
    Row("path after a leaf", "PORT0 ON;PORT0?;PORT2:STAT?;PORT1?", "1;0",
        {"-113,\"Undefined header;PORT1?\""});

    // Numeric suffixes.
    Row("suffix 0", "PORT0 ON;:PORT0?", "1");
    // A node without a suffix is suffix 1, so PORT and PORT1 are the same node.
    Row("no suffix is 1", "PORT ON;:PORT1?", "1");
    Row("suffix out of range", "PORT5?", "<none>", {"-114,\"Header suffix out of range;PORT5?\""});
    Row("suffix where none is taken", "FREQ2?", "<none>", {"-113,\"Undefined header;FREQ2?\""});
    Row("nested suffixes", "PORT2:STAT3?", "<none>", {"-113,\"Undefined header;PORT2:STAT3?\""});
    // Suffixes on nodes below the root, here 2 and 0, select separate settings.
    Row("suffix inside the tree", "CONT:TEST2 ON;TEST2?;TEST0?", "1;0");

    // Numbers.
    Row("decimal", "REC:IF 36150;IF?", "36150");
    Row("plus sign and exponent", "REC:IF +3.615E4;IF?", "36150");
    // 36149.5 rounds up to 36150.
    Row("rounded to an integer", "REC:IF 36149.5;IF?", "36150");
    Row("leading point", "CONT:STEP .5E2;STEP?", "50");
    // #H8D36 is 8×4096 + 13×256 + 3×16 + 6 = 36150.
    Row("hexadecimal", "REC:IF #H8D36;IF?", "36150");
    Row("octal and binary", "*ESE #Q17;*ESE?;*ESE #B101;*ESE?", "15;5");
    Row("two points", "REC:IF 1.2.3", "<none>", {"-102,\"Syntax error;malformed number\""});
    Row("exponent without digits", "REC:IF 1E", "<none>",
        {"-102,\"Syntax error;exponent expected\""});
    // Letters right after the digits are read as a unit suffix and reported in upper case.
    Row("letters after digits", "REC:IF 12abc", "<none>", {"-131,\"Invalid suffix;ABC\""});
    Row("digits after the exponent's letters", "REC:IF 1.5E3.2", "<none>",
        {"-102,\"Syntax error;malformed number\""});
    Row("0x is not SCPI", "ADDR 0x61", "<none>", {"-102,\"Syntax error;malformed number\""});
    Row("sign alone", "REC:IF -", "<none>", {"-102,\"Syntax error;number expected\""});
    Row("hex digits missing", "REC:IF #H", "<none>", {"-102,\"Syntax error;malformed number\""});
    Row("binary digit 2", "*ESE #B102", "<none>", {"-102,\"Syntax error;malformed number\""});
    Row("word for a number", "REC:IF ABC", "<none>", {"-104,\"Data type error;number expected\""});
    Row("string for a number", "REC:IF 'x'", "<none>",
        {"-104,\"Data type error;number expected\""});
    // #15hello is a definite-length block of 5 bytes: a valid parameter, but of the wrong type.
    Row("block for a number", "REC:IF #15hello", "<none>",
        {"-104,\"Data type error;number expected\""});
    // #19 promises 9 bytes; only 3 follow.
    Row("block shorter than said", "REC:IF #19abc", "<none>",
        {"-102,\"Syntax error;block shorter than its length\""});
    Row("unterminated string", "REC:IF 'abc", "<none>",
        {"-102,\"Syntax error;unterminated string\""});
    Row("out of range", "REC:IF 100000", "<none>", {"-222,\"Data out of range;100000\""});
    Row("huge exponent", "REC:IF 1E999", "<none>", {"-222,\"Data out of range;1E999\""});
    // Underflow goes to 0, while overflow is out of range.
    Row("tiny exponent is 0", "REC:IF 1E-999;IF?", "0");
    Row("tiny frequency is 0", "FREQ 1E-999;FREQ?", "0");
    Row("tiny negative is 0", "REC:IF -0.000001E-400;IF?", "0");
    // 0.0001E400 is 1E396 and overflows.
    Row("huge fraction", "REC:IF 0.0001E400", "<none>", {"-222,\"Data out of range;0.0001E400\""});
    Row("parameter missing between commas", "SWE? 1,,2", "<none>",
        {"-102,\"Syntax error;parameter expected\""});
    Row("word too long", "REC:BAND AUTOMATICALLY", "<none>",
        {"-144,\"Character data too long;AUTOMATICALLY\""});

    // Units: a bare number is in the default unit (kHz, ms, uA), a suffix names another.
    Row("megahertz", "FREQ 100 MHZ;FREQ?", "100000");
    // 100 MHz is 100000 kHz; the suffix may follow the number directly.
    Row("suffix without a space, any case", "FREQ 100MHz;FREQ?", "100000");
    Row("hertz with an exponent", "FREQ 100E6 HZ;FREQ?", "100000");
    // MAHZ and MHZ both mean megahertz.
    Row("mega as MA", "FREQ 100 MAHZ;FREQ?", "100000");
    Row("gigahertz", "FREQ .1 GHZ;FREQ?", "100000");
    Row("kilohertz as the default", "REC:IF 36150 KHZ;IF?", "36150");
    // 100E6 without a unit is 1E8 kHz, above the 999999 limit.
    Row("bare number is kHz", "FREQ 100E6", "<none>", {"-222,\"Data out of range;100E6\""});
    Row("out of range with its unit", "FREQ 2 GHZ", "<none>", {"-222,\"Data out of range;2 GHZ\""});
    // 31250 Hz is 31.25 kHz, one of the offered reference steps.
    Row("step in hertz", "CONT:STEP 31250 HZ;STEP?", "31.25");
    Row("microseconds", "LOCK:SETT 500 US;SETT?", "0.5");
    Row("seconds", "LOCK:TIME 1.5 S;TIME?", "1500");
    // 1.2345 ms is 1234.5 us, kept as 1235 us and answered as 1.235.
    Row("milliseconds kept to the microsecond", "LOCK:POLL 1.2345;POLL?", "1.235");
    // Here MA is milliamperes, 0.1 mA = 100 uA, while in MAHZ the same letters mean mega.
    Row("microamperes", "CONT:CPUM 0.1 MA;CPUM?", "100");
    // Each sweep point answers four values; the third depends on timing, so the row matches it
    // with \d+.
    Row("sweep in megahertz", "LOCK:SETT 0;:SWE? 32 MHZ,32.05 MHZ,50 KHZ",
        "~32000,1,\\d+,2,32050,1,\\d+,2");
    Row("time unit on a frequency", "FREQ 100 MS", "<none>", {"-131,\"Invalid suffix;MS\""});
    Row("frequency unit on a time", "LOCK:TIME 5 KHZ", "<none>", {"-131,\"Invalid suffix;KHZ\""});
    Row("suffix on a setting with no unit", "DIV 2000 HZ", "<none>",
        {"-131,\"Invalid suffix;HZ\""});
    Row("suffix on a register", "*ESE 4 MS", "<none>", {"-131,\"Invalid suffix;MS\""});
    Row("unknown multiplier", "FREQ 100 QHZ", "<none>", {"-131,\"Invalid suffix;QHZ\""});
    // Thirteen characters is too long for a suffix, which gives -134 instead of -131.
    Row("suffix too long", "FREQ 1 MEGAHERTZESXY", "<none>",
        {"-134,\"Suffix too long;MEGAHERTZESXY\""});

    // MINimum, MAXimum, DEFault: the range's ends and the *RST value, set or asked.
    Row("limits of the IF", "REC:IF? MIN;IF? MAX;IF? DEF", "0;99999;38000");
    // For the IF, MAX, MIN and DEF are 99999, 0 and 38000.
    Row("IF set to its limits", "REC:IF MAX;IF?;IF MINimum;IF?;IF def;IF?", "99999;0;38000");
    Row("limits of the band limits", "REC:LIM:LOW? DEF;MID? DEF;MID? MAX", "184000;478000;999999");
    Row("limits of the frequency", "FREQ? MIN;FREQ? MAX", "0;999999");
    // FREQ has no *RST value, so DEF is refused with -224; DIV refuses it the same way as a query.
    Row("frequency has no default", "FREQ DEF", "<none>",
        {"-224,\"Illegal parameter value;no default: *RST sets none\""});
    Row("divider has no default", "DIV? DEF", "<none>",
        {"-224,\"Illegal parameter value;no default: *RST sets none\""});
    Row("divider limits", "DIV? MIN;DIV? MAX", "1;32767");
    Row("divider set to its minimum", "DIV MIN;DIV?", "1");
    Row("times", "LOCK:TIME? DEF;TIME? MAX;:LOCK:SETT MAX;SETT?", "200;60000;60000");
    // For a list of values, MIN and MAX pick the smallest and largest, 31.25 and 62.5, and DEF
    // gives 50.
    Row("lists: step", "CONT:STEP? MIN;STEP? MAX;STEP? DEF;STEP MAX;STEP?", "31.25;62.5;50;62.5");
    Row("lists: charge pump", "CONT:CPUM? MIN;CPUM? MAX;CPUM MAX;CPUM?;CPUM DEF;CPUM?",
        "20;100;100;20");
    // ADDR answers the address byte: 192 to 198 (0xC0 to 0xC6), with 194 (0xC2) as its default.
    Row("address limits as bytes", "ADDR? MIN;ADDR? MAX;ADDR MIN;ADDR?;ADDR DEF;ADDR?",
        "192;198;192;194");
    Row("query with a number", "REC:IF? 5", "<none>",
        {"-104,\"Data type error;MIN, MAX or DEF expected\""});
    Row("query with another word", "REC:IF? UP", "<none>",
        {"-104,\"Data type error;MIN, MAX or DEF expected\""});
    Row("query with two", "REC:IF? MIN,MAX", "<none>", {"-108,\"Parameter not allowed;REC:IF?\""});

    // SCPI's STATus subsystem next to the chip's status byte.
    Row("registers at the start", "STAT:OPER?;OPER:COND?;ENAB?;PTR?;NTR?", "0;0;0;32767;0");
    // 4608 is 4096 + 512, bits 12 and 9.
    Row("questionable long form", "STATus:QUEStionable:ENABle 4608;ENABle?;:STAT:QUES:EVEN?",
        "4608;0");
    // Only bits 0 to 14 are kept: 65535 & 32767 = 32767.
    Row("bit 15 ignored", "STAT:OPER:ENAB 65535;ENAB?", "32767");
    Row("register value out of range", "STAT:QUES:ENAB 65536", "<none>",
        {"-222,\"Data out of range;65536\""});
    // STAT:PRES sets the QUES enable, PTR and NTR back to 0, 32767 and 0, their start values.
    Row("preset", "STAT:QUES:ENAB 512;PTR 0;NTR 512;:STAT:PRES;:STAT:QUES:ENAB?;PTR?;NTR?",
        "0;32767;0");
    Row("condition is a query only", "STAT:OPER:COND 1", "<none>",
        {"-113,\"Undefined header;STAT:OPER:COND\""});
    // The first status read gives 130 and the next 2, so the 128 bit is gone once read; STAT?
    // after CHIP:STAT? stays in the CHIP subsystem.
    Row("chip status under its own name", "CHIP:STAT?;STAT?;STAT:RES?;LOCK?;ADC?;:CHIP:STAT:BYTE?",
        "130;2;0;0;2;2");

    // Bytes that are not printable ASCII, and empty commands.
    Row("control byte", QByteArray("*IDN?\x01", 6), "<none>",
        {"-102,\"Syntax error;invalid character\""});
    Row("byte above 127", "REC:IF \xD0\xA7", "<none>", {"-102,\"Syntax error;invalid character\""});
    // Twelve bytes keep the NUL and the second query in the line; the whole message is refused, so
    // neither query answers.
    Row("NUL inside", QByteArray("*OPC?\0;*OPC?", 12), "<none>",
        {"-102,\"Syntax error;invalid character\""});
    Row("empty message", "", "<none>");
    Row("only blanks", "  \t ", "<none>");
    // Empty units between semicolons are skipped, and so are blanks.
    Row("empty units", ";;*OPC?;; ;", "1");

    // A command error ends the message; an execution error does not.
    Row("command error stops the rest", "FOO;*OPC?", "<none>", {"-113,\"Undefined header;FOO\""});
    // The syntax error ends the message, but the *OPC? before it has already answered.
    Row("answers before a syntax error", "*OPC?;REC:IF 1.2.3;*OPC?", "1",
        {"-102,\"Syntax error;malformed number\""});
    // The refused value leaves the IF at its default 38000, and IF? still runs.
    Row("execution error goes on", "REC:IF 100000;IF?", "38000",
        {"-222,\"Data out of range;100000\""});

    // Settings.
    Row("band word any form", "REC:BAND mid;BAND?;BAND AUTO;BAND?", "MID;AUTO");
    Row("band unknown word", "REC:BAND UHF", "<none>", {"-222,\"Data out of range;UHF\""});
    Row("band number", "REC:BAND 1", "<none>",
        {"-104,\"Data type error;one of the words expected\""});
    // Words answer in their short form: ASCII reads back as ASC.
    Row("format words", "FORM:DATA INT;DATA?;:FORM ASCII;FORM?", "INT;ASC");
    // Step 31.25 changes the control byte from its *RST value 128 to 130.
    Row("step and control byte", "CONT:STEP 31.25;STEP?;:CONT?", "31.25;130");
    Row("step not offered", "CONT:STEP 25", "<none>",
        {"-222,\"Data out of range;reference step: 62.5, 50 or 31.25 kHz\""});
    // A charge pump of 100 uA gives control byte 192, which is 128 + 64.
    Row("charge pump", "CONT:CPUM 100;CPUM?;:CONT?", "100;192");
    Row("charge pump 50", "CONT:CPUM 50", "<none>",
        {"-222,\"Data out of range;charge pump: 20 or 100 uA\""});
    // BOOS ON and TEST0 1 add 9 to 128, giving 137; TEST1 OFF adds nothing.
    Row("booster and test bits", "CONT:BOOS ON;TEST0 1;TEST1 OFF;:CONT:BYTE?", "137");
    Row("boolean word", "CONT:BOOS MAYBE", "<none>", {"-222,\"Data out of range;MAYBE\""});
    // 97 is 0x61 and answers as the address byte 194 (0xC2); #HC4 is the byte 196 itself.
    Row("address forms", "ADDR 97;ADDR?;ADDR #HC4;ADDR?", "194;196");
    Row("address huge", "ADDR 1E300", "<none>",
        {"-222,\"Data out of range;address: 0x60..0x63 or 0xC0, 0xC2, 0xC4, 0xC6\""});
    Row("charge pump huge", "CONT:CPUM 1E300", "<none>",
        {"-222,\"Data out of range;charge pump: 20 or 100 uA\""});
    Row("address not the chip's", "ADDR 100", "<none>",
        {"-222,\"Data out of range;address: 0x60..0x63 or 0xC0, 0xC2, 0xC4, 0xC6\""});
    Row("timing", "LOCK:SETT 0;POLL 1;TIME 500;SETT?;POLL?;TIME?", "0;1;500");
    Row("poll of -1", "LOCK:POLL -1", "<none>", {"-222,\"Data out of range;-1\""});
    Row("connection", "SYST:CONN?", "\"simulate\",\"\",1");
    Row("scpi version", "SYST:VERS?", "1999.0");

    // The chip.
    Row("nothing written yet", "FREQ?", "<none>",
        {"-221,\"Settings conflict;nothing written since reset\""});
    // Divider 2760 × 50 kHz = 138000, minus the IF 38000, gives 100000; 2760 = 10×256 + 200 goes
    // after address byte 194, then control byte 128 and band byte 1 for LOW.
    Row("tune as the receiver page", "FREQ 100000;FREQ?;DIV?;BYT?;REC:BAND:ACT?",
        "100000;2760;194,10,200,128,1;LOW");
    // 100025 needs divider 2760.5; the chip gets 2760, whose frequency 100000 is what FREQ?
    // answers.
    Row("frequency the divider gives", "FREQ 100025;FREQ?", "100000");
    // (300000 + 38000) / 50 = 6760 = 26×256 + 104, with band byte 2 for MID.
    Row("tune in MID", "FREQ 300000;BYT?;:REC:BAND:ACT?", "194,26,104,128,2;MID");
    // A forced HIGH gives band byte 4 at the same frequency.
    Row("forced band", "REC:BAND HIGH;:FREQ 100000;BYT?", "194,10,200,128,4");
    Row("tune out of range", "FREQ 1000000", "<none>", {"-222,\"Data out of range;1000000\""});
    // Divider 2000 is bytes 7 and 208; 2000 × 50 − 38000 = 62000.
    Row("divider with the fields", "PORT0 ON;:DIV 2000;BYT?;FREQ?", "194,7,208,128,1;62000");
    Row("divider 0", "DIV 0", "<none>", {"-222,\"Data out of range;0\""});
    // Control byte 134 selects the 62.5 kHz step: 2760 × 62.5 − 38000 = 134500.
    Row("raw bytes at 62.5 kHz", "BYT 194,10,200,134,2;DIV?;FREQ?", "2760;134500");
    Row("raw bytes, not an address byte", "BYT 193,0,0,0,0", "<none>",
        {"-222,\"Data out of range;address byte: 0xC0, 0xC2, 0xC4 or 0xC6\""});
    Row("raw bytes, four", "BYT 194,0,0,0", "<none>", {"-109,\"Missing parameter;BYT\""});
    Row("status after power-on", "STAT?;STAT?;STAT:RES?", "130;2;0");
    // LOCK:WAIT? answers the lock flag and the time it took.
    Row("status fields", "FREQ 100000;LOCK:WAIT? 200;:STAT:LOCK?;ADC?", "~1,\\d+;1;2");
    // Not locked: 0, and -1 for the time.
    Row("not locked in the wrong band", "REC:BAND HIGH;:FREQ 100000;LOCK:WAIT? 30", "0,-1");
    Row("self-test", "*TST?", "0");
    // Four points 1000 kHz apart, each giving frequency, lock flag, time and ADC; the first two do
    // not lock and show -1 for the time.
    Row("sweep as text", "SWE? 30000,33000,1000",
        "~30000,0,-1,2,31000,0,-1,2,32000,1,\\d+,2,33000,1,\\d+,2");
    Row("sweep downwards", "LOCK:SETT 0;:SWE? 32100,32000,50",
        "~32100,1,\\d+,2,32050,1,\\d+,2,32000,1,\\d+,2");
    // The sweep step must be a multiple of 50 kHz, and 75 is not.
    Row("sweep step not of 50", "SWE? 30000,33000,75", "<none>",
        {"-222,\"Data out of range;step: a multiple of 50 kHz\""});
    Row("sweep without its step", "SWE? 30000,33000", "<none>",
        {"-109,\"Missing parameter;SWE?\""});
}

void TestScpiSession::messages()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, answer);
    QFETCH(QStringList, errors);
    ScpiOnSimulation s;
    // Clearing the status first lets the comparison see only what this message leaves.
    s.instrument.status().Clear();
    const QString got = s.Send(line);
    // The expression is anchored at both ends so a partial match fails; on failure the actual
    // answer is printed.
    if (answer.startsWith('~'))
        QVERIFY2(QRegularExpression("^" + answer.mid(1) + "$").match(got).hasMatch(),
                 qPrintable(got));
    else
        QCOMPARE(got, answer);
    QCOMPARE(s.Errors(), errors);
}

void TestScpiSession::headerPathRestartsWithEveryMessage()
{
    ScpiOnSimulation s;
    QCOMPARE(s.Send("REC:IF 36000"), QString("<none>"));
    // The second Send is a new message whose path starts at the root, so IF? is not found under
    // REC.
    QCOMPARE(s.Send("IF?"), QString("<none>"));
    QCOMPARE(s.Errors(), QStringList{"-113,\"Undefined header;IF?\""});
}

void TestScpiSession::sweepAsBlockOfBigEndianIntegers()
{
    ScpiOnSimulation s;
    // Execute returns the raw response, block and terminating LF included.
    const auto r = s.session.Execute("FORM INT;:SWE? 30000,31000,1000", s.link);
    QVERIFY(r);
    // Two points of four 32-bit integers: 32 bytes, "#232", then the LF.
    QCOMPARE(QByteArray::fromStdString(r->substr(0, 4)), QByteArray("#232"));
    QCOMPARE(r->size(), std::size_t{4 + 32 + 1});
    const QByteArray data = QByteArray::fromStdString(r->substr(4, 32));
    // First point: 0x7530 = 30000, then 0 for not locked, 0xFFFFFFFF = -1 for no time, and 2.
    QCOMPARE(data.left(16), QByteArray::fromHex("00007530"
                                                "00000000"
                                                "ffffffff"
                                                "00000002"));
    // The second point starts with 0x7918 = 31000.
    QCOMPARE(data.mid(16, 4), QByteArray::fromHex("00007918"));
    // An empty block is '#', one length digit and length 0.
    QCOMPARE(QByteArray::fromStdString(DefiniteLengthBlock("")), QByteArray("#10"));
}

void TestScpiSession::statusBitsFollowTheErrors()
{
    ScpiOnSimulation s;
    // 128 is the power-on bit.
    QCOMPARE(s.Send("*ESR?;*ESR?"), QString("128;0")); // power-on, cleared by reading
    // *ESE 60 enables bits 2 to 5 (4+8+16+32) and *SRE 32 enables the ESB summary; FOO sets the
    // command error bit 32.
    QCOMPARE(s.Send("*ESE 60;*SRE 32;FOO"), QString("<none>"));
    QCOMPARE(s.Send("*STB?"), QString("100"));           // MSS, ESB, EAV
    // ESR still holds CME 32 from FOO, and 1E9 adds EXE 16 for 48; reading it clears the register.
    QCOMPARE(s.Send("REC:IF 1E9;*ESR?"), QString("48")); // CME and EXE
    // With ESR cleared, ESB and MSS drop, and only EAV (4) stays while the queue has entries.
    QCOMPARE(s.Send("*STB?"), QString("4"));             // the errors still queued
    QCOMPARE(s.Send("*OPC;*ESR?"), QString("1"));
    // *CLS empties the queue and the status byte but keeps ESE at 60.
    QCOMPARE(s.Send("*CLS;*STB?;SYST:ERR:COUN?;*ESE?"), QString("0;0;60"));
}

void TestScpiSession::queueOverflowKeepsTheFirstErrors()
{
    ScpiOnSimulation s;
    // Twenty undefined headers go into a queue of 16: the first 15 stay, the 16th slot becomes
    // -350, and the rest are dropped.
    for (int i = 0; i < 20; ++i)
        s.Send("FOO" + QByteArray::number(i));
    const QStringList errors = s.Errors();
    QCOMPARE(errors.size(), 16);
    QCOMPARE(errors.first(), QString("-113,\"Undefined header;FOO0\""));
    QCOMPARE(errors[14], QString("-113,\"Undefined header;FOO14\""));
    QCOMPARE(errors.last(), QString("-350,\"Queue overflow\""));
    // 168 = 128 + 32 + 8.
    QCOMPARE(s.Send("*ESR?"), QString("168")); // PON, CME and DDE
}

void TestScpiSession::resetRestoresThePanelDefaults()
{
    ScpiOnSimulation s;
    // Every listed setting is moved away from its *RST value, and the FREQ write leaves a frame in
    // the chip.
    s.Send("ADDR 96;REC:IF 36150;LIM:LOW 1;MID 2;BAND HIGH;:CONT:CPUM 100;STEP 62.5;BOOS ON;"
           "TEST2 ON;:PORT3 ON;FORM INT;LOCK:TIME 5;:FREQ 100000");
    s.Send("*ESE 4");
    // *RST restores each value, including control byte 128, but *ESE? still answers the 4 set
    // before.
    QCOMPARE(s.Send("*RST;ADDR?;REC:IF?;LIM:LOW?;MID?;:REC:BAND?;:CONT?;:CONT:STEP?;CPUM?;"
                    ":PORT3?;:FORM?;:LOCK:SETT?;POLL?;TIME?;*ESE?"),
             QString("194;38000;184000;478000;AUTO;128;50;20;0;ASC;0;0;200;4"));
    // The result is discarded so the next comparison sees only the FREQ? error.
    s.Errors();
    // *RST forgets the written frame, so FREQ? has nothing to report.
    QCOMPARE(s.Send("FREQ?"), QString("<none>"));
    QCOMPARE(s.Errors(), QStringList{"-221,\"Settings conflict;nothing written since reset\""});
}

void TestScpiSession::lostChipIsHardwareMissing()
{
    ScpiOnSimulation s;
    s.Send("FREQ 100000");
    // Without the chip's acknowledge, the status byte reads 255, the lock 0 and the ADC -1; *TST?
    // fails with 1 and LOCK:WAIT? gives 0,-1.
    s.sim.chip().SetPresent(false);
    QCOMPARE(s.Send("STAT?;STAT:LOCK?;ADC?;*TST?;:LOCK:WAIT? 20"), QString("255;0;-1;1;0,-1"));
    // The sweep still answers every point, with -1 fields, and adds one error counting its three
    // points.
    QCOMPARE(s.Send("FREQ 100000;SWE? 100000,100100,50"),
             QString("100000,-1,-1,-1,100050,-1,-1,-1,100100,-1,-1,-1"));
    // The parenthesis names the failing transaction.
    const QString noAnswer = "-241,\"Hardware missing;no acknowledge at 0x61 (%1)\"";
    QCOMPARE(s.Errors(), QStringList({noAnswer.arg("status read"), noAnswer.arg("status read"),
                                      noAnswer.arg("status read"), noAnswer.arg("status read"),
                                      noAnswer.arg("write"), noAnswer.arg("3 sweep points")}));
    s.sim.chip().SetPresent(true);
    // Once presence is restored, the self-test passes again.
    QCOMPARE(s.Send("*TST?"), QString("0"));
}

// A device that goes away: its fault once, then closed until it is found again.
class LosingBus : public BusMaster
{
public:
    // Writes succeed exactly while the device is open.
    bool Write(std::uint8_t, std::span<const std::uint8_t>) override { return open; }
    ReadResult Read(std::uint8_t) override
    {
        // Setting lose makes the next read close the device and record the fault once.
        if (lose) {
            lose = false;
            open = false;
            fault = "устройство потеряно";
        }
        // An open device reads 0x42 (66); a closed one fails and reads 0xFF.
        return {open, static_cast<std::uint8_t>(open ? 0x42 : 0xFF)};
    }
    // std::exchange hands the fault out once and leaves none behind.
    std::optional<std::string> TakeFault() override { return std::exchange(fault, std::nullopt); }
    bool DeviceOpen() const override { return open; }
    int LastError() const override { return open ? 0 : ENODEV; }

    bool open = true, lose = false;
    std::optional<std::string> fault;
};

void TestScpiSession::lostDeviceIsHardwareMissing()
{
    LosingBus bus;
    std::vector<std::string> log;
    // SYST:CONN? answers the second and third strings and whether the device is open; the callback
    // collects logged text.
    Instrument instrument(bus, {"idn", "i2c", "7"},
                          [&](const std::string &t) { log.push_back(t); });
    ScpiSession session(instrument);
    PlainLink link;
    instrument.status().Clear();
    bus.lose = true;
    // The loss happens during STAT?, so it reads 255, and SYST:CONN? in the same message already
    // reports 0.
    QCOMPARE(session.Execute("STAT?;SYST:CONN?", link),
             std::optional<std::string>("255;\"i2c\",\"7\",0\n"));
    // The fault text reaches the log callback exactly once.
    QCOMPARE(log, std::vector<std::string>{"устройство потеряно"});
    // Lost: one -241 for the loss, its text in the log; then the chip is silent until found.
    QCOMPARE(ScpiErrorResponse(instrument.status().Next()),
             std::string("-241,\"Hardware missing;device lost or not open\""));
    // The -241 was the only entry queued.
    QCOMPARE(instrument.status().Count(), std::size_t{0});
    bus.open = true; // found again by the backend
    // Once reopened, STAT? returns the bus's 0x42 as 66 and no error is queued.
    QCOMPARE(session.Execute("STAT?;SYST:CONN?", link),
             std::optional<std::string>("66;\"i2c\",\"7\",1\n"));
    QCOMPARE(instrument.status().Count(), std::size_t{0});
}

// After the device is lost, every transaction that finds it gone is the device's fault, not
// the chip's: nothing reached the chip to be acknowledged.
void TestScpiSession::errorsAfterALossBlameTheDevice()
{
    ScpiOnSimulation s;
    SelectorFaults faults;
    // An empty string from AddSelectorFault means the fault was accepted.
    QCOMPARE(AddSelectorFault(faults, "lose-after=1"), std::string());
    s.sim.ApplyFaults(faults);
    s.instrument.status().Clear();
    // The first status read still reaches the chip.
    QCOMPARE(s.Send("STAT?"), QString("130"));
    // The second finds the device gone: 255, and *TST? fails.
    QCOMPARE(s.Send("STAT?;*TST?"), QString("255;1"));
    // FREQ gives no answer, STAT:LOCK? reports 0, and every sweep point shows -1.
    QCOMPARE(s.Send("FREQ 100000;STAT:LOCK?;:SWE? 100000,100100,50"),
             QString("0;100000,-1,-1,-1,100050,-1,-1,-1,100100,-1,-1,-1"));
    const QString lost = "-241,\"Hardware missing;device lost or not open%1\"";
    // The first -241 names no transaction; the next three name the write, the status read and the
    // sweep.
    QCOMPARE(s.Errors(), QStringList({lost.arg(""), lost.arg(" (write)"),
                                      lost.arg(" (status read)"), lost.arg(" (3 sweep points)")}));
}

// The chip powered up again while the adapter was away: the frame written before is gone
// from it, and FREQ?, DIV? and BYT? say so until a frame is written again.
void TestScpiSession::chipResetLosesTheWrittenFrame()
{
    ScpiOnSimulation s;
    ManualClock clock;
    // The chip follows a manual clock, so the faults' timing moves only with Advance.
    s.sim.chip().SetClock(clock.Function());
    SelectorFaults faults;
    for (const char *f : {"lose-after=2", "back-after=300", "repower=100"})
        QCOMPARE(AddSelectorFault(faults, f), std::string());
    s.sim.ApplyFaults(faults);
    s.instrument.status().Clear();
    // The write and the status read here both reach the chip.
    QCOMPARE(s.Send("FREQ 100000;STAT?"), QString("130")); // the power-up before the start
    QCOMPARE(s.Send("FREQ?;DIV?"), QString("100000;2760"));
    clock.Advance(std::chrono::milliseconds(10));
    // The next status read finds the device lost.
    QCOMPARE(s.Send("STAT?"), QString("255"));            // lost
    // 1536 = 1024 + 512, bits 10 and 9.
    QCOMPARE(s.Send("STAT:QUES:COND?"), QString("1536")); // device lost, not locked
    clock.Advance(std::chrono::milliseconds(400));        // back, and powered up again
    // 130 again: the chip shows the power-on bit.
    QCOMPARE(s.Send("STAT?"), QString("130"));
    // FREQ?, DIV? and BYT? each give no answer and a -221; only the condition answers, 6656 = 4096
    // + 2048 + 512, with bit 10 gone.
    QCOMPARE(s.Send("FREQ?;DIV?;BYT?;:STAT:QUES:COND?"), QString("6656"));
    const QString gone = "-221,\"Settings conflict;chip reset since the last write\"";
    QCOMPARE(s.Errors(),
             QStringList({"-241,\"Hardware missing;device lost or not open\"",
                          "-300,\"Device-specific error;chip reset: the frame written before is "
                          "not in the chip\"",
                          gone, gone, gone}));
    // Writing a frame again clears bit 12: 2560 = 2048 + 512.
    QCOMPARE(s.Send("FREQ 100000;FREQ?;:STAT:QUES:COND?"), QString("100000;2560"));
    // The status read clears bit 11, leaving 512; the event register holds every bit that rose,
    // 7680 = 4096 + 2048 + 1024 + 512.
    QCOMPARE(s.Send("STAT?;:STAT:QUES:COND?;:STAT:QUES?"), QString("2;512;7680"));
    QCOMPARE(s.Errors(), QStringList());
}

// SWEeping (bit 3) and waiting for the lock (bit 8) hold while their command runs; the
// transition filters latch them into the event register.
void TestScpiSession::operationFollowsSweepsAndWaits()
{
    ScpiOnSimulation s;
    s.Send("SWE? 30000,30050,50");
    // After the sweep the condition is 0, and the event register holds 264 = 256 + 8 because both
    // bits rose; reading it clears it to 0.
    QCOMPARE(s.Send("STAT:OPER:COND?;:STAT:OPER?;OPER?"), QString("0;264;0"));
    s.Send("FREQ 100000;LOCK:WAIT? 200");
    // LOCK:WAIT? alone latches bit 8: 256.
    QCOMPARE(s.Send("STAT:OPER?"), QString("256"));
    // Only falls latched.
    s.Send("STAT:OPER:PTR 0;NTR 8");
    s.Send("SWE? 30000,30050,50");
    // The sweep's end latches 8; bit 8 is not in NTR.
    QCOMPARE(s.Send("STAT:OPER?"), QString("8"));
    QCOMPARE(s.Errors(), QStringList());
}

// Bit 3 of the status byte summarises QUEStionable, bit 7 OPERation, each through its enable
// register; *CLS empties the event registers and keeps the enables.
void TestScpiSession::summariesInTheStatusByte()
{
    ScpiOnSimulation s;
    s.instrument.status().Clear();
    // A one-millisecond wait in the wrong band leaves the lock unset and the condition at 512.
    s.Send("REC:BAND HIGH;:FREQ 100000;LOCK:WAIT? 1"); // not locked in the wrong band
    // Nothing is enabled yet, so the status byte is 0.
    QCOMPARE(s.Send("*STB?;STAT:QUES:COND?"), QString("0;512"));
    // Enabling 512 sets the QUEStionable summary, bit 3: 8.
    QCOMPARE(s.Send("STAT:QUES:ENAB 512;*STB?"), QString("8"));
    // The earlier LOCK:WAIT? latched 256 in OPERation, so enabling it adds bit 7 for 136; *SRE 128
    // then sets MSS (64) for 200.
    QCOMPARE(s.Send("STAT:OPER:ENAB 256;*STB?;*SRE 128;*STB?"), QString("136;200"));
    // *CLS clears the status byte and the QUEStionable event, but the enables still read 512 and
    // 256.
    QCOMPARE(s.Send("*CLS;*STB?;:STAT:QUES?;:STAT:QUES:ENAB?;:STAT:OPER:ENAB?"),
             QString("0;0;512;256"));
    // The condition stays: a new read that sees no lock latches nothing, it did not rise.
    QCOMPARE(s.Send("STAT:LOCK?;:STAT:QUES?"), QString("0;0"));
}

QTEST_APPLESS_MAIN(TestScpiSession)
#include "tst_scpi_session.moc"
