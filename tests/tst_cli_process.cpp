// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/command_table.h"
#include "cli/options/option_table.h"
#include "tests/cli_run.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>
#include <memory>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The built tuner-cli on the simulated selector, run as a script runs it: records on standard
// output (read back as CSV and JSON Lines), messages on standard error, and the exit code.
//
// What the simulated chip does is written in docs/simulated-selector.md; the expected values
// below come from there. A fresh chip in every run: status 82 (power-on flag, ADC 2). The
// receiver page's default tune 100000 kHz with IF 38000 sends the oscillator 138000 kHz:
// divider 2760 = 0x0AC8 at 50 kHz, CB 0x80, band LOW (BSB 0x01), and locks 7.4 ms after the
// write (0.5 ms + 138 MHz x 50 us).
namespace {

const QString Connected = "tuner-cli: подключение: модель селектора";

const QStringList PointColumns{"time",
                               "requested_khz",
                               "frequency_khz",
                               "oscillator_khz",
                               "divider",
                               "ab",
                               "db1",
                               "db2",
                               "cb",
                               "bsb",
                               "band",
                               "answered",
                               "locked",
                               "lock_time_ms",
                               "lock_resolution_ms",
                               "adc",
                               "power_on_reset"};
const QStringList StatusColumns{"time",           "address", "answered", "status",
                                "power_on_reset", "locked",  "adc"};
const QStringList WriteColumns{
    "time", "ab", "db1", "db2", "cb", "bsb", "divider", "oscillator_mhz", "acknowledged"};
const QStringList DetectColumns{"address", "ab", "as_pin", "status"};

// lock_time_ms runs from the end of the write to the end of the status read that saw the lock.
// The chip starts settling at the write's stop condition, a little before the write returns;
// a pause of the process in between (a loaded machine) shortens the figure by its length.
constexpr double LockTimeSlackMs = 2.0;

// A CSV field as the JSON value it stands for: 1/0 for booleans, empty for null.
bool CsvMatches(const QString &field, const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Null:
        return field.isEmpty();
    case QJsonValue::Bool:
        return field == (json.toBool() ? "1" : "0");
    case QJsonValue::Double: {
        bool ok = false;
        const double v = field.toDouble(&ok);
        return ok && v == json.toDouble();
    }
    case QJsonValue::String:
        return field == json.toString();
    default:
        return false;
    }
}

const QRegularExpression IsoTime(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");

QJsonObject Object(const char *json) { return QJsonDocument::fromJson(json).object(); }

// A QProcess of tuner-cli in Russian, the language most texts here are checked in
// (tests/cli_run.h).
void InRussian(QProcess &p)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &kv : Russian)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
}

// Runs tuner-cli with standard output and standard error on one pseudo-terminal; everything
// the terminal was sent.
QByteArray RunOnTerminal(const QStringList &args)
{
    std::vector<std::string> words{TUNER_CLI_BINARY};
    for (const QString &a : args)
        words.push_back(a.toStdString());
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return {};
    if (pid == 0) {
        setenv("LC_ALL", "C.UTF-8", 1); // Russian, as every run here unless it names another
        setenv("LANGUAGE", "ru", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break; // EIO once the program has closed its side
        bytes.append(buffer, n);
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return bytes;
}

// The lines a terminal shows for these bytes: a carriage return goes back to the start of the
// line, ESC [ K clears from there to its end, a line feed ends it, anything else is written
// over what is under the cursor.
QStringList Screen(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList lines;
    QString line;
    qsizetype column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines << line;
            line.clear();
            column = 0;
        } else if (text.mid(i, 3) == "\x1b[K") {
            line.truncate(column);
            i += 2;
        } else {
            if (column < line.size())
                line[column] = c;
            else
                line += c;
            ++column;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

class TestCliProcess : public QObject
{
    Q_OBJECT

private:
    // In Russian unless env names a locale: most texts checked here are the Russian ones. The
    // records on standard output, the run details apart.
    ProgramRun Cli(const QStringList &args, const QStringList &env = Russian)
    {
        ProgramRun r = RunProgram(TUNER_CLI_BINARY, args, env);
        r.out = WithoutRunDetails(r.out, &r.details);
        return r;
    }

    // Runs args once with --format csv and once with --format jsonl and checks that both give
    // the same records with exactly these columns; the JSON records.
    QList<QJsonObject> Records(const QStringList &args, const QStringList &columns, int exitCode)
    {
        const ProgramRun csv = Cli(args + QStringList{"--format", "csv"}, {"LC_ALL=ru_RU.UTF-8"});
        const ProgramRun jsonl =
            Cli(args + QStringList{"--format", "jsonl"}, {"LC_ALL=ru_RU.UTF-8"});
        for (const ProgramRun *r : {&csv, &jsonl}) {
            if (!r->finished || r->status != QProcess::NormalExit || r->exitCode != exitCode) {
                qWarning() << "exit code" << r->exitCode << r->err;
                return {};
            }
        }
        bool complete = false;
        const QList<QStringList> rows = ParseCsv(csv.out, &complete);
        QList<QStringList> keyOrder;
        const QList<QJsonObject> objects = ParseJsonLines(jsonl.out, &keyOrder);
        if (!complete || rows.isEmpty() || rows.first() != columns) {
            qWarning() << "CSV header" << (rows.isEmpty() ? QStringList{} : rows.first());
            return {};
        }
        if (rows.size() - 1 != objects.size()) {
            qWarning() << "CSV records" << rows.size() - 1 << "JSON records" << objects.size();
            return {};
        }
        for (qsizetype i = 0; i < objects.size(); ++i) {
            if (keyOrder[i] != columns) {
                qWarning() << "JSON keys" << keyOrder[i];
                return {};
            }
            if (rows[i + 1].size() != columns.size()) {
                qWarning() << "CSV fields" << rows[i + 1];
                return {};
            }
            // Two runs: the same record but for the time, the measured lock time and the
            // power-on flag, which the first status read clears: whether the read that sees
            // the lock is the first depends on how soon after the write it ran.
            for (qsizetype c = 0; c < columns.size(); ++c) {
                if (columns[c] == "time" || columns[c].startsWith("lock_") ||
                    columns[c] == "power_on_reset")
                    continue;
                if (!CsvMatches(rows[i + 1][c], objects[i].value(columns[c]))) {
                    qWarning() << columns[c] << "CSV" << rows[i + 1][c] << "JSON"
                               << objects[i].value(columns[c]);
                    return {};
                }
            }
        }
        return objects;
    }

    // A simulated sweep of 100 to 102 MHz saved into the test's folder as tuner-cli writes it.
    QString SaveSweep(const QString &name, const QStringList &options)
    {
        const ProgramRun r = RunProgram(
            TUNER_CLI_BINARY,
            QStringList{"--simulate", "sweep", "100000", "102000", "500"} + options, Russian);
        const QString path = dir_->filePath(name);
        QFile f(path);
        if (r.exitCode != 0 || !f.open(QIODevice::WriteOnly) || f.write(r.out) != r.out.size())
            qWarning() << "sweep not saved:" << r.err;
        return path;
    }

    std::unique_ptr<QTemporaryDir> dir_;

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says"); // on standard error; empty: nothing but the connection

        const QStringList sim{"--simulate"};
        const QStringList bytes{"write", "0xC2", "0x0A", "0xC8", "0x80", "0x01"};
        const QString noLink = "нет связи с селектором";

        QTest::newRow("detect") << sim + QStringList{"detect"} << 0 << "";
        QTest::newRow("status") << sim + QStringList{"status"} << 0 << "";
        QTest::newRow("write five bytes") << sim + bytes << 0 << "";
        QTest::newRow("write the fields")
            << sim + QStringList{"write", "--divider", "2000", "--ports", "P0"} << 0 << "";
        QTest::newRow("tune 100000 locks") << sim + QStringList{"tune", "100000"} << 0 << "";
        QTest::newRow("sweep, every point locks")
            << sim + QStringList{"sweep", "100000", "101000", "500"} << 0
            << "Точек: 3, захват: 3, без захвата: 0.";

        QTest::newRow("usage: no command") << sim << 1 << "не указана команда";
        QTest::newRow("usage: unknown option")
            << sim + QStringList{"status", "--loud"} << 1 << "неизвестный ключ";
        // The address is the first of the five bytes: that is what the message says.
        QTest::newRow("usage: --address before write's five bytes")
            << sim + QStringList{"--address", "0x60"} + bytes << 1
            << "tuner-cli: write: пять байтов — это весь кадр, начиная с адреса; --address с ними "
               "не указываются\nСправка: tuner-cli --help\n";
        QTest::newRow("usage: tune without a frequency")
            << sim + QStringList{"tune"} << 1 << "tune: нужна одна частота";
        QTest::newRow("usage: tune abc")
            << sim + QStringList{"tune", "abc"} << 1 << "tune: частота приема";
        QTest::newRow("usage: tune 1000000, seven digits")
            << sim + QStringList{"tune", "1000000"} << 1 << "от 0 до 999999";
        QTest::newRow("usage: sweep step 30")
            << sim + QStringList{"sweep", "100000", "101000", "30"} << 1 << "кратным 50 кГц";
        QTest::newRow("usage: sweep step 0")
            << sim + QStringList{"sweep", "100000", "101000", "0"} << 1 << "больше нуля";
        // The receiver page's warning on one line, then what tuner-cli asks for besides.
        QTest::newRow("usage: sweep step 75, the whole message")
            << sim + QStringList{"sweep", "100000", "101000", "75"} << 1
            << "tuner-cli: sweep: Внимание! Указан неверный шаг. Шаг должен быть кратным 50 кГц.\n";
        // The cause, then what tuner-cli does about it: nothing.
        QTest::newRow("trace file that cannot be created")
            << sim + QStringList{"--trace", "/nonexistent/bus.vcd", "status"} << 1
            << "tuner-cli: Не удалось создать файл трассы шины «/nonexistent/bus.vcd»: такой "
               "папки нет. Укажите файл в существующей папке. Трасса шины не записывается. "
               "Команда не выполнена.\n";
        QTest::newRow("port that cannot be opened: status")
            << QStringList{"--port", "/nonexistent/parport9", "status"} << 1
            << "/nonexistent/parport9 не найден";
        QTest::newRow("port that cannot be opened: tune")
            << QStringList{"--port", "/nonexistent/parport9", "tune", "100000"} << 1
            << "/nonexistent/parport9 не найден";
        QTest::newRow("write --divider 0")
            << sim + QStringList{"write", "--divider", "0"} << 1
            << "tuner-cli: Внимание! Введено недопустимое значение делителя! Делитель должен быть "
               "от 1 до 32767.\n";
        QTest::newRow("write --divider 32768") << sim + QStringList{"write", "--divider", "32768"}
                                               << 1 << "Делитель должен быть от 1 до 32767";
        QTest::newRow("write, a read address first")
            << sim + QStringList{"write", "0xC3", "0x0A", "0xC8", "0x80", "0x01"} << 1
            << "первый байт — адрес записи";
        QTest::newRow("write, a byte above 255")
            << sim + QStringList{"write", "0xC2", "0x0A", "0x1C8", "0x80", "0x01"} << 1
            << "«0x1C8»";

        // Nobody at 0x60: every command says so, not only with its code.
        QTest::newRow("status --address 0x60")
            << sim + QStringList{"status", "--address", "0x60"} << 2 << noLink;
        QTest::newRow("write --address 0x60")
            << sim + QStringList{"write", "--divider", "2000", "--address", "0x60"} << 2 << noLink;
        QTest::newRow("write to 0xC0")
            << sim + QStringList{"write", "0xC0", "0x0A", "0xC8", "0x80", "0x01"} << 2 << noLink;
        QTest::newRow("tune --address 0x60")
            << sim + QStringList{"tune", "100000", "--address", "0x60"} << 2 << noLink;
        QTest::newRow("sweep --address 0x60")
            << sim + QStringList{"sweep", "100000", "100100", "50", "--address", "0x60"} << 2
            << "Нет ответа: 100.000–100.100 МГц.";

        // The grid's rounding is said, once, and the run goes on.
        QTest::newRow("tune 100025, rounded")
            << sim + QStringList{"tune", "100025"} << 0
            << "tuner-cli: гетеродин настраивается с шагом 50 кГц: вместо 100025 кГц принимается "
               "100000 кГц (гетеродин 138000 кГц вместо 138025 кГц). Запрошенная частота — в "
               "столбце requested_khz.\n";
        QTest::newRow("sweep with --if 36125, rounded")
            << sim + QStringList{"sweep", "100000", "100100", "50", "--if", "36125"} << 0
            << "tuner-cli: гетеродин настраивается с шагом 50 кГц: вместо 100000 кГц принимается "
               "99975 кГц (гетеродин 136100 кГц вместо 136125 кГц). Запрошенная частота — в "
               "столбце requested_khz.\nТочек: 3,";

        // 438 MHz is no LOW oscillator (70 to 200 MHz).
        QTest::newRow("tune 400000 --band LOW")
            << sim + QStringList{"tune", "400000", "--band", "LOW", "--timeout", "50"} << 3
            << "tuner-cli: микросхема ответила, но ФАПЧ не захвачена\n";
        // 160 MHz locks in LOW, 170 MHz never does. The limit leaves a loaded machine's pauses
        // no room to leave 160 MHz unlocked too.
        QTest::newRow("sweep with points not locked")
            << sim + QStringList{"sweep",  "160000", "170000",    "10000",
                                 "--band", "LOW",    "--timeout", "1000"}
            << 3 << "Без захвата: 170.000 МГц.";
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        const ProgramRun r = Cli(args);
        QVERIFY(r.finished);
        QCOMPARE(r.status, QProcess::NormalExit);
        QVERIFY2(
            r.exitCode == exitCode,
            qPrintable(QString("exit code %1; standard error:\n%2").arg(r.exitCode).arg(r.err)));
        if (!says.isEmpty())
            QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QVERIFY2(r.err.count("гетеродин настраивается") <= 1, qPrintable(r.err));
        if (exitCode == 0 && says.isEmpty())
            QCOMPARE(r.errLines(), QStringList{Connected});
        // A usage error is found before anything is opened, and prints no records.
        if (exitCode == 1 && r.err.contains("Справка: tuner-cli --help")) {
            QVERIFY2(!r.err.contains("подключение"), qPrintable(r.err));
            QCOMPARE(r.out, QByteArray());
        }
        // Messages never go to standard output.
        QVERIFY2(!QString::fromUtf8(r.out).contains("tuner-cli"), r.out.constData());
    }

    void records_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("columns");
        // One object per record; a column missing here is not compared (time, lock time).
        QTest::addColumn<QJsonArray>("expected");

        const QStringList sim{"--simulate"};
        QTest::newRow("detect") << sim + QStringList{"detect"} << 0 << DetectColumns
                                << QJsonArray{Object(R"({"address": "0x61", "ab": "0xC2",
                                     "as_pin": "(0,2 - 0,3)Vcc или не подключен",
                                     "status": "10000010"})")};
        QTest::newRow("status")
            << sim + QStringList{"status"} << 0 << StatusColumns
            << QJsonArray{Object(R"({"address": "0x61", "answered": true, "status": "10000010",
                                     "power_on_reset": true, "locked": false, "adc": 2})")};
        QTest::newRow("status, nobody at 0x63")
            << sim + QStringList{"status", "--address", "0xC6"} << 2 << StatusColumns
            << QJsonArray{Object(R"({"address": "0x63", "answered": false, "status": null,
                                     "power_on_reset": null, "locked": null, "adc": null})")};
        QTest::newRow("write five bytes")
            << sim + QStringList{"write", "0xC2", "0x0A", "0xC8", "0x80", "0x01"} << 0
            << WriteColumns
            << QJsonArray{Object(R"({"ab": "0xC2", "db1": "0x0A", "db2": "0xC8", "cb": "0x80",
                                     "bsb": "0x01", "divider": null, "oscillator_mhz": null,
                                     "acknowledged": true})")};
        // The panel's default fields with P0: 2000 x 50 kHz = 100 MHz.
        QTest::newRow("write --divider 2000 --ports P0")
            << sim + QStringList{"write", "--divider", "2000", "--ports", "P0"} << 0 << WriteColumns
            << QJsonArray{Object(R"({"ab": "0xC2", "db1": "0x07", "db2": "0xD0", "cb": "0x80",
                                     "bsb": "0x01", "divider": 2000, "oscillator_mhz": 100,
                                     "acknowledged": true})")};
        // 62.5 kHz sets CB bits 2 and 1, 100 uA bit 6: 0xC6; 2001 x 62.5 kHz = 125.0625 MHz.
        QTest::newRow("write --divider 2001 --step 62.5 --cp 100 --ports P1")
            << sim + QStringList{"write", "--divider", "2001",    "--step", "62.5",
                                 "--cp",  "100",       "--ports", "P1"}
            << 0 << WriteColumns
            << QJsonArray{Object(R"({"ab": "0xC2", "db1": "0x07", "db2": "0xD1", "cb": "0xC6",
                                     "bsb": "0x02", "divider": 2001, "oscillator_mhz": 125.0625,
                                     "acknowledged": true})")};
        // Read back to back, the status is read several times in the 7.4 ms the loop needs.
        QTest::newRow("tune 100000")
            << sim + QStringList{"tune", "100000"} << 0 << PointColumns
            << QJsonArray{Object(R"({"requested_khz": 100000, "frequency_khz": 100000,
                                     "oscillator_khz": 138000,
                                     "divider": 2760, "ab": "0xC2", "db1": "0x0A", "db2": "0xC8",
                                     "cb": "0x80", "bsb": "0x01", "band": "LOW",
                                     "answered": true, "locked": true, "adc": 2})")};
        // With a settle time past the 7.4 ms, the first read locks and still has the flag.
        QTest::newRow("tune 100000 --settle 10")
            << sim + QStringList{"tune", "100000", "--settle", "10"} << 0 << PointColumns
            << QJsonArray{Object(R"({"frequency_khz": 100000, "divider": 2760, "locked": true,
                                     "power_on_reset": true})")};
        // What is programmed, not what was asked: 100025 + 38000 = 138025 kHz of oscillator,
        // divider 138025 / 50 = 2760 (2760.5 cut down) = 0x0AC8, so 138000 kHz of oscillator
        // and 138000 - 38000 = 100000 kHz received.
        QTest::newRow("tune 100025, the grid rounds down")
            << sim + QStringList{"tune", "100025"} << 0 << PointColumns
            << QJsonArray{Object(R"({"requested_khz": 100025, "frequency_khz": 100000,
                                     "oscillator_khz": 138000, "divider": 2760,
                                     "db1": "0x0A", "db2": "0xC8", "locked": true})")};
        // 100000 + 36125 = 136125 kHz; 136125 / 50 = 2722 (2722.5 cut down) = 0x0AA2, so
        // 136100 kHz of oscillator and 136100 - 36125 = 99975 kHz received.
        QTest::newRow("tune 100000 --if 36125, the grid rounds down")
            << sim + QStringList{"tune", "100000", "--if", "36125"} << 0 << PointColumns
            << QJsonArray{Object(R"({"requested_khz": 100000, "frequency_khz": 99975,
                                     "oscillator_khz": 136100, "divider": 2722,
                                     "db1": "0x0A", "db2": "0xA2", "locked": true})")};
        // 100000 + 36150 = 136150 kHz = 2723 x 50 kHz: nothing rounded.
        QTest::newRow("tune 100000 --if 36150, on the grid")
            << sim + QStringList{"tune", "100000", "--if", "36150"} << 0 << PointColumns
            << QJsonArray{Object(R"({"requested_khz": 100000, "frequency_khz": 100000,
                                     "oscillator_khz": 136150, "divider": 2723})")};
        // 338 MHz: above the LOW/MID limit (184 MHz), not above the MID/HIGH one (478 MHz).
        QTest::newRow("tune 300000, automatic MID")
            << sim + QStringList{"tune", "300000"} << 0 << PointColumns
            << QJsonArray{Object(R"({"frequency_khz": 300000, "oscillator_khz": 338000,
                                     "divider": 6760, "db1": "0x1A", "db2": "0x68",
                                     "bsb": "0x02", "band": "MID", "locked": true})")};
        QTest::newRow("tune 500000, automatic HIGH")
            << sim + QStringList{"tune", "500000"} << 0 << PointColumns
            << QJsonArray{Object(R"({"frequency_khz": 500000, "oscillator_khz": 538000,
                                     "divider": 10760, "db1": "0x2A", "db2": "0x08",
                                     "bsb": "0x04", "band": "HIGH", "locked": true})")};
        QTest::newRow("tune with another IF and limits")
            << sim + QStringList{"tune", "100000", "--if", "0", "--low-max", "90000"} << 3
            << PointColumns
            << QJsonArray{Object(R"({"frequency_khz": 100000, "oscillator_khz": 100000,
                                     "divider": 2000, "band": "MID", "bsb": "0x02",
                                     "locked": false})")};
        // Read many times while waiting: the last status byte no longer has the power-on flag.
        QTest::newRow("tune 400000 --band LOW, not locked")
            << sim + QStringList{"tune", "400000", "--band", "LOW", "--timeout", "50"} << 3
            << PointColumns
            << QJsonArray{Object(R"({"frequency_khz": 400000, "oscillator_khz": 438000,
                                     "divider": 8760, "db1": "0x22", "db2": "0x38",
                                     "bsb": "0x01", "band": "LOW", "answered": true,
                                     "locked": false, "lock_time_ms": null, "adc": 2,
                                     "power_on_reset": false})")};
        QTest::newRow("tune, nobody at 0x60")
            << sim + QStringList{"tune", "100000", "--address", "0x60"} << 2 << PointColumns
            << QJsonArray{Object(R"({"ab": "0xC0", "answered": false, "locked": false,
                                     "lock_time_ms": null, "adc": null,
                                     "power_on_reset": null})")};
        // The first point locks 1.88 ms after power-on, about when the first status read
        // ends: a settle time past it makes the reads, and so the power-on flag, the same in
        // every run.
        QTest::newRow("sweep down, 100 uA")
            << sim + QStringList{"sweep", "100100", "100000", "50", "--cp", "100", "--settle", "10"}
            << 0 << PointColumns
            << QJsonArray{Object(R"({"frequency_khz": 100100, "divider": 2762, "cb": "0xC0",
                                     "locked": true})"),
                          Object(R"({"frequency_khz": 100050, "divider": 2761, "cb": "0xC0",
                                     "locked": true})"),
                          Object(R"({"frequency_khz": 100000, "divider": 2760, "cb": "0xC0",
                                     "locked": true})")};
    }
    void records()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, columns);
        QFETCH(QJsonArray, expected);
        const QList<QJsonObject> got = Records(args, columns, exitCode);
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            const QJsonObject want = expected[i].toObject();
            QVERIFY2(!want.isEmpty(), "a bad JSON literal in the table");
            for (auto it = want.begin(); it != want.end(); ++it)
                QVERIFY2(
                    got[i].value(it.key()) == it.value(),
                    qPrintable(QString("record %1, %2: %3")
                                   .arg(i)
                                   .arg(it.key(), QString::fromUtf8(QJsonDocument(got[i]).toJson(
                                                      QJsonDocument::Compact)))));
            if (columns.contains("time"))
                QVERIFY2(IsoTime.match(got[i].value("time").toString()).hasMatch(),
                         qPrintable(got[i].value("time").toString()));
            // A locked point has a time and the window before it the lock lies in, which
            // starts no earlier than the write; others neither.
            if (columns.contains("lock_time_ms")) {
                const QJsonValue t = got[i].value("lock_time_ms");
                const QJsonValue w = got[i].value("lock_resolution_ms");
                if (got[i].value("locked").toBool())
                    QVERIFY2(t.isDouble() && w.isDouble() && t.toDouble() > 0 && w.toDouble() > 0 &&
                                 w.toDouble() <= t.toDouble(),
                             qPrintable(QString("%1 ms, resolution %2 ms")
                                            .arg(t.toDouble())
                                            .arg(w.toDouble())));
                else
                    QVERIFY(t.isNull() && w.isNull());
            }
        }
    }

    // Which points of a sweep across the receiver range lock follows from the band table: an
    // oscillator of receiver + 38 MHz inside LOW 70-200, MID 170-500 or HIGH 450-1000 MHz.
    // The automatic band is LOW below the LOW/MID limit (184 MHz), MID up to the MID/HIGH limit
    // (478 MHz), HIGH above. Points every 20 MHz from 30 MHz: none lands on an edge.
    void sweepLocksWhereTheBandCovers_data()
    {
        QTest::addColumn<QString>("band"); // forced; empty: automatic
        QTest::addColumn<int>("firstLockedMHz");
        QTest::addColumn<int>("lastLockedMHz");
        QTest::addColumn<QString>("unlocked"); // the summary's line
        QTest::addColumn<QString>("bands");    // the points' bands in runs: "LOW×6 MID×15"

        QTest::newRow("LOW") << "LOW" << 50 << 150
                             << "Без захвата: 30.000 МГц, 170.000–990.000 МГц."
                             << "LOW×49";
        QTest::newRow("MID") << "MID" << 150 << 450
                             << "Без захвата: 30.000–130.000 МГц, 470.000–990.000 МГц."
                             << "MID×49";
        QTest::newRow("HIGH") << "HIGH" << 430 << 950
                              << "Без захвата: 30.000–410.000 МГц, 970.000–990.000 МГц."
                              << "HIGH×49";
        // Oscillators 68-168 MHz below 184 MHz, 188-468 MHz up to 478 MHz, 488-1028 MHz above.
        QTest::newRow("automatic")
            << "" << 50 << 950 << "Без захвата: 30.000 МГц, 970.000–990.000 МГц."
            << "LOW×6 MID×15 HIGH×28";
    }
    void sweepLocksWhereTheBandCovers()
    {
        QFETCH(QString, band);
        QFETCH(int, firstLockedMHz);
        QFETCH(int, lastLockedMHz);
        QFETCH(QString, unlocked);
        QFETCH(QString, bands);

        // Many times the 1.5 ms a 20 MHz step needs, and long enough that a loaded machine's
        // pause in the middle of a point's first status read cannot leave it unlocked.
        constexpr int TimeoutMs = 200;
        QStringList args{"--simulate",
                         "sweep",
                         "30000",
                         "990000",
                         "20000",
                         "--settle",
                         "0",
                         "--poll",
                         "1",
                         "--timeout",
                         QString::number(TimeoutMs),
                         "--format",
                         "jsonl"};
        if (!band.isEmpty())
            args << "--band" << band;
        const ProgramRun r = Cli(args);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 3);
        const QList<QJsonObject> points = ParseJsonLines(r.out);
        QCOMPARE(points.size(), 49);

        // The first, a middle and the last point: oscillator 38 MHz above, 50 kHz a divider unit.
        const struct
        {
            qsizetype index;
            int frequencyKHz, oscillatorKHz, divider;
        } figures[] = {
            {0, 30000, 68000, 1360}, {24, 510000, 548000, 10960}, {48, 990000, 1028000, 20560}};
        for (const auto &f : figures) {
            QCOMPARE(points[f.index].value("frequency_khz").toInt(), f.frequencyKHz);
            QCOMPARE(points[f.index].value("oscillator_khz").toInt(), f.oscillatorKHz);
            QCOMPARE(points[f.index].value("divider").toInt(), f.divider);
        }
        QString runs;
        for (qsizetype i = 0, n = 0; i < points.size(); ++i) {
            const QString b = points[i].value("band").toString();
            ++n;
            if (i + 1 == points.size() || points[i + 1].value("band").toString() != b) {
                runs += (runs.isEmpty() ? "" : " ") + b + "×" + QString::number(n);
                n = 0;
            }
        }
        QCOMPARE(runs, bands);

        const QMap<QString, QString> bsbOfBand{{"LOW", "0x01"}, {"MID", "0x02"}, {"HIGH", "0x04"}};
        int locked = 0;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QJsonObject &p = points[i];
            const int mhz = 30 + 20 * static_cast<int>(i);
            QCOMPARE(p.value("frequency_khz").toInt(), mhz * 1000);
            QCOMPARE(p.value("answered").toBool(), true);
            QCOMPARE(p.value("bsb").toString(), bsbOfBand.value(p.value("band").toString()));
            const bool shouldLock = mhz >= firstLockedMHz && mhz <= lastLockedMHz;
            QVERIFY2(p.value("locked").toBool() == shouldLock, qPrintable(QString::number(mhz)));
            if (shouldLock) {
                ++locked;
                // Each point is a 20 MHz jump, 1.5 ms of settling: too short to tell from a
                // pause of a loaded machine, which can also stretch the read that saw the lock
                // past the timeout, so only that a time was measured is checked here; the
                // settling itself is checked on large jumps below.
                const double t = p.value("lock_time_ms").toDouble();
                QVERIFY2(t > 0,
                         qPrintable(QString("%1 MHz: %2 ms").arg(mhz).arg(t)));
            }
        }
        QVERIFY2(r.err.contains(QString("Точек: 49, захват: %1, без захвата: %2.\n%3")
                                    .arg(locked)
                                    .arg(49 - locked)
                                    .arg(unlocked)),
                 qPrintable(r.err));
    }

    // With no settle time and 1 ms polls, the time to lock shows the loop's settling time for
    // the jump the oscillator made. Only a lower bound and a generous upper one.
    void lockTimeFollowsTheJump_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QList<double>>("settlingMs"); // per point

        // From power-on the jump is the whole oscillator frequency: 100 MHz + 38 MHz IF.
        // 0.5 ms + 138 x 50 us = 7.4 ms at 20 uA; 0.5 ms + 138 x 10 us = 1.88 ms at 100 uA.
        QTest::newRow("tune from power-on, 20 uA")
            << QStringList{"tune", "100000"} << QList<double>{7.4};
        QTest::newRow("tune from power-on, 100 uA")
            << QStringList{"tune", "100000", "--cp", "100"} << QList<double>{1.88};
        // Then 138 to 938 MHz: 0.5 ms + 800 x 50 us = 40.5 ms.
        QTest::newRow("sweep from 138 to 938 MHz")
            << QStringList{"sweep", "100000", "900000", "800000"} << QList<double>{7.4, 40.5};
    }
    void lockTimeFollowsTheJump()
    {
        QFETCH(QStringList, args);
        QFETCH(QList<double>, settlingMs);
        const ProgramRun r = Cli(
            QStringList{"--simulate"} + args +
            QStringList{"--settle", "0", "--poll", "1", "--timeout", "1000", "--format", "jsonl"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        const QList<QJsonObject> points = ParseJsonLines(r.out);
        QCOMPARE(points.size(), settlingMs.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            const double t = points[i].value("lock_time_ms").toDouble();
            QVERIFY2(
                t >= settlingMs[i] - LockTimeSlackMs && t <= settlingMs[i] + 200,
                qPrintable(
                    QString("point %1: %2 ms, settling %3 ms").arg(i).arg(t).arg(settlingMs[i])));
        }
    }

    // The charge pump current sets how fast the loop settles. Tuned to 900000 kHz from power-on
    // the oscillator jumps 938 MHz: 0.5 ms + 938 x 50 us = 47.4 ms at 20 uA, 0.5 ms + 938 x
    // 10 us = 9.88 ms at 100 uA. A loaded machine (or a sanitizer build, whose bus delays are
    // slower) moves a figure either way: a pause during the status read lengthens it, a pause
    // during the write's last bytes (after the chip has taken the divider, before the write's
    // end, where the time is counted from) shortens it. So only what holds whatever the pauses
    // is checked, on the shortest of three runs: 20 uA at least 20 ms after 100 uA.
    void chargePumpCurrentSetsTheLockTime()
    {
        const auto shortestLockMs = [this](const QStringList &cp) {
            double shortest = 1e9;
            for (int run = 0; run < 3; ++run) {
                const ProgramRun r =
                    Cli(QStringList{"--simulate", "tune", "900000", "--settle", "0", "--poll", "1",
                                    "--timeout", "1000", "--format", "jsonl"} +
                        cp);
                if (!r.finished || r.exitCode != 0)
                    return -1.0;
                const QList<QJsonObject> points = ParseJsonLines(r.out);
                if (points.size() != 1)
                    return -1.0;
                shortest = std::min(shortest, points[0].value("lock_time_ms").toDouble());
            }
            return shortest;
        };
        const double slow = shortestLockMs({"--cp", "20"});
        const double fast = shortestLockMs({"--cp", "100"});
        const QString figures = QString("20 uA: %1 ms, 100 uA: %2 ms").arg(slow).arg(fast);
        QVERIFY2(fast > 0, qPrintable(figures));
        QVERIFY2(slow - fast > 20, qPrintable(figures));
    }

    // Ctrl+C (or SIGTERM) in the middle of a long sweep: what was measured is on standard
    // output as whole records, the summary counts just those and says the sweep was cut short.
    void interruptedSweepKeepsWhatItMeasured_data()
    {
        QTest::addColumn<int>("sig");
        QTest::addColumn<QString>("format");
        QTest::newRow("SIGINT, CSV") << int{SIGINT} << "csv";
        QTest::newRow("SIGINT, JSON Lines") << int{SIGINT} << "jsonl";
        QTest::newRow("SIGTERM, CSV") << int{SIGTERM} << "csv";
        // A closed terminal or ssh session.
        QTest::newRow("SIGHUP, CSV") << int{SIGHUP} << "csv";
    }
    void interruptedSweepKeepsWhatItMeasured()
    {
        QFETCH(int, sig);
        QFETCH(QString, format);
        // LOW from 30 MHz in 50 kHz steps: after 160 MHz every point waits its full timeout,
        // some 20000 of them.
        const QString plotFile = dir_->filePath("sweep.svg");
        QProcess p;
        InRussian(p);
        p.start(TUNER_CLI_BINARY,
                {"--simulate", "sweep", "30000", "990000", "50", "--band", "LOW", "--settle", "0",
                 "--poll", "1", "--timeout", "100", "--format", format, "--plot", plotFile});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        // Three points at least, after the run's details.
        QTRY_VERIFY_WITH_TIMEOUT(
            WithoutRunDetails(out += p.readAllStandardOutput()).count('\n') >= 4, 20000);
        ::kill(static_cast<pid_t>(p.processId()), sig);
        QVERIFY(p.waitForFinished(20000));
        out += p.readAllStandardOutput();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        // The run's end is written, and says it was cut short.
        QByteArray details;
        out = WithoutRunDetails(out, &details);
        QVERIFY2(
            details.contains(format == "csv" ? "\n# interrupted: 1\n" : R"("interrupted":true})"),
            details.constData());

        QVERIFY(out.endsWith('\n'));
        qsizetype points = 0;
        int lastKHz = 0;
        if (format == "csv") {
            bool complete = false;
            const QList<QStringList> rows = ParseCsv(out, &complete);
            QVERIFY(complete);
            QCOMPARE(rows.first(), PointColumns);
            for (const QStringList &row : rows.mid(1))
                QCOMPARE(row.size(), PointColumns.size());
            points = rows.size() - 1;
            lastKHz = rows.last()[PointColumns.indexOf("frequency_khz")].toInt();
        } else {
            const QList<QJsonObject> objects = ParseJsonLines(out);
            for (const QJsonObject &o : objects)
                QCOMPARE(o.keys().size(), PointColumns.size());
            points = objects.size();
            lastKHz = objects.last().value("frequency_khz").toInt();
        }
        QVERIFY(points >= 3);
        QVERIFY2(err.contains(QString("Точек: %1, ").arg(points)), qPrintable(err));
        QVERIFY2(err.contains("Развертка прервана."), qPrintable(err));

        // The plot is drawn, and its title names the range measured, not the one asked for:
        // 30 MHz to the last point written, 50 kHz apart.
        QFile plot(plotFile);
        QVERIFY(plot.open(QIODevice::ReadOnly));
        const QString title = QString("Развертка 30–%1 МГц (прервана), шаг 0.05 МГц, ПЧ 38 МГц")
                                  .arg(QString::number(lastKHz / 1000.0, 'g', 6));
        QVERIFY2(QString::fromUtf8(plot.readAll()).contains(title), qPrintable(title));
    }

    // A sweep whose device went for good: its saved run ends saying so, where and why, and a
    // picture drawn again from it is titled by the range measured, as the sweep's own was.
    // The settle (20 ms) is longer than any lock here (under 8 ms), so each point costs one
    // write and one status read whatever the machine's load: lose-after=10 leaves five points,
    // 100 to 104 MHz, and the port is gone at 105 MHz.
    void sweepStoppedByALostDevice_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("CSV") << "csv";
        QTest::newRow("JSON Lines") << "jsonl";
    }
    void sweepStoppedByALostDevice()
    {
        QFETCH(QString, format);
        const QString live = dir_->filePath("live.svg"), again = dir_->filePath("again.svg");
        const QString saved = dir_->filePath("run." + format);
        const ProgramRun r =
            RunProgram(TUNER_CLI_BINARY,
                       {"--simulate", "--sim-fault", "lose-after=10", "sweep", "100000", "110000",
                        "1000", "--settle", "20", "--poll", "20", "--reconnect-wait", "0",
                        "--format", format, "--plot", live, "--label", "SN 0042"},
                       Russian);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QFile f(saved);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(r.out), r.out.size());
        f.close();

        QByteArray details;
        const QByteArray records = WithoutRunDetails(r.out, &details);
        QStringList measured;
        if (format == "csv") {
            const QList<QStringList> rows = ParseCsv(records);
            for (const QStringList &row : rows.mid(1))
                measured << row[PointColumns.indexOf("frequency_khz")];
            QVERIFY2(details.endsWith("# completed: 0\n# stop_reason: device_lost\n"
                                      "# stopped_at_khz: 105000\n# interrupted: 0\n"),
                     details.constData());
        } else {
            for (const QJsonObject &o : ParseJsonLines(records))
                measured << QString::number(o["frequency_khz"].toInt());
            const QJsonObject end = ParseJsonLines(details).last();
            QCOMPARE(end["record"].toString(), QString("end"));
            QCOMPARE(end["completed"], QJsonValue(false));
            QCOMPARE(end["stop_reason"].toString(), QString("device_lost"));
            QCOMPARE(end["stopped_at_khz"].toInt(), 105000);
            QCOMPARE(end["interrupted"], QJsonValue(false));
        }
        QCOMPARE(measured, (QStringList{"100000", "101000", "102000", "103000", "104000"}));

        const ProgramRun p = Cli({"plot", saved, "-o", again});
        QVERIFY2(p.exitCode == 0, qPrintable(p.err));
        const QString title =
            "Развертка 100–104 МГц (связь потеряна на 105 МГц), шаг 1 МГц, ПЧ 38 МГц";
        QVERIFY2(SvgTexts(live).contains(title), qPrintable(SvgTexts(live).join('\n')));
        QCOMPARE(SvgTexts(again), SvgTexts(live));
    }

    // A watch is ended by Ctrl+C, and that is its normal end.
    void watchEndsWithCtrlC()
    {
        QProcess p;
        p.start(TUNER_CLI_BINARY, {"--simulate", "status", "--watch", "--format", "csv"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).count('\n') >= 3, 20000);
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(20000));
        out += p.readAllStandardOutput();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The first read has the power-on flag, which that read clears: the second line.
        bool complete = false;
        const QList<QStringList> rows = ParseCsv(out, &complete);
        QVERIFY(complete);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].mid(1), (QStringList{"0x61", "1", "10000010", "1", "0", "2"}));
        QCOMPARE(rows[2].mid(1), (QStringList{"0x61", "1", "00000010", "0", "0", "2"}));
    }

    void plotFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << "sweep.png";
        QTest::newRow("SVG") << "sweep.svg";
        QTest::newRow("PNG, upper-case extension") << "SWEEP.PNG";
    }
    void plotFiles()
    {
        QFETCH(QString, name);
        const QString file = dir_->filePath(name);
        const ProgramRun r =
            Cli({"--simulate", "sweep", "100000", "102000", "500", "--plot", file});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (name.endsWith(".svg")) {
            QXmlStreamReader xml(bytes);
            QVERIFY(xml.readNextStartElement());
            QCOMPARE(xml.name(), QStringLiteral("svg"));
            while (!xml.atEnd())
                xml.readNext();
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        } else {
            QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        }
    }

    // A plot that cannot be written is said before the sweep starts, with no records (what
    // reached the bus: tst_i2c_e2e), and no file is left where it could be created.
    void plotThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing folder")
            << "nonexistent/sweep.png"
            << "tuner-cli: Не удалось сохранить график развертки в файл «%1»: такой папки нет. "
               "Укажите файл в существующей папке. Команда не выполнена.\n";
        QTest::newRow("an extension the plot library does not write")
            << "sweep.gif"
            << "tuner-cli: Не удалось сохранить график развертки в файл «%1»: расширение «.gif» "
               "не поддерживается. Укажите имя с расширением .png, .svg или .pdf. Команда не "
               "выполнена.\n";
        QTest::newRow("a folder named like a picture")
            << "pictures.png"
            << "tuner-cli: Не удалось сохранить график развертки в файл «%1»: это папка. Укажите "
               "имя файла, например sweep.png. Команда не выполнена.\n";
    }
    void plotThatCannotBeWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, says);
        const QString file = dir_->filePath(name);
        if (name == "pictures.png")
            QVERIFY(QDir(dir_->path()).mkdir(name));
        const ProgramRun r = Cli(
            {"--simulate", "sweep", "100000", "100100", "50", "--plot", file, "--format", "csv"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(says.contains("%1") ? says.arg(file) : says), qPrintable(r.err));
        QVERIFY2(!r.err.contains("Точек"), qPrintable(r.err));
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
    }

    // What a command was given is checked before the device and its trace are opened: a bad
    // argument leaves no trace file behind and empties none, and the one reason that applies
    // is said, alone.
    void usageErrorsOpenNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("traceThere"); // a trace file of an earlier run is in the folder
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("notSaid");

        QTest::newRow("sweep 1 2 3, a step of 3 kHz")
            << QStringList{"sweep", "1", "2", "3"} << false
            << "tuner-cli: sweep: Warning! The step is not valid. The step must be a multiple of "
               "50 kHz.\n"
            << "greater than zero";
        QTest::newRow("sweep, a step of 0")
            << QStringList{"sweep", "100000", "101000", "0"} << true
            << "tuner-cli: sweep: the step, kHz, is a whole number greater than zero\n"
            << "multiple of 50";
        QTest::newRow("sweep --plot x.bmp")
            << QStringList{"sweep", "100000", "100100", "50", "--plot", "%1/x.bmp"} << true
            << "tuner-cli: Could not save the sweep plot to the file \"%1/x.bmp\": the "
               "extension \".bmp\" is not supported. Give a name with the extension .png, .svg "
               "or .pdf. The command was not carried out.\n"
            << "Warning";
        QTest::newRow("tune 2000000")
            << QStringList{"tune", "2000000"} << true
            << "tuner-cli: tune: the receiving frequency, kHz, is a whole number from 0 to "
               "999999\n"
            << "Warning";
        QTest::newRow("write, a byte of 300")
            << QStringList{"write", "0xC2", "1", "2", "3", "300"} << true
            << "tuner-cli: write: byte \"300\" must be a number from 0 to 255 (decimal, $FF or "
               "0xFF)\n"
            << "write address";
        QTest::newRow("write --divider 40000")
            << QStringList{"write", "--divider", "40000"} << false
            << "tuner-cli: Warning! The divider value is not valid! The divider must be from 1 "
               "to 32767.\n"
            << "byte";
    }
    void usageErrorsOpenNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, traceThere);
        QFETCH(QString, says);
        QFETCH(QString, notSaid);
        args.replaceInStrings("%1", dir_->path()); // a picture lands there if one is drawn
        says.replace("%1", dir_->path());
        const QString trace = dir_->filePath("t.vcd");
        const QByteArray earlier = "$comment an earlier run's trace $end\n";
        if (traceThere) {
            QFile f(trace);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(earlier), earlier.size());
        }
        const ProgramRun r = Cli(QStringList{"--simulate", "--trace", trace} + args, English);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.endsWith(says), qPrintable(r.err));
        QCOMPARE(r.err.count("tuner-cli:"), 1); // no connection line, no second reason
        QVERIFY2(!r.err.contains(notSaid), qPrintable(r.err));
        QCOMPARE(r.out, QByteArray());
        if (traceThere) {
            QFile f(trace);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), earlier);
        }
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files),
                 traceThere ? QStringList{"t.vcd"} : QStringList{});
    }

    // An output that fills up: said once, naming the file and the cause, exit code 1, and the
    // summary counts the records that are in the file, whole ones only.
    void outputThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("more"); // what follows the message; empty: nothing checked
        const QStringList sim{"--simulate"};
        QTest::newRow("status") << sim + QStringList{"status", "--format", "csv"}
                                << "Команда не выполнена.";
        QTest::newRow("status, JSON Lines")
            << sim + QStringList{"status", "--format", "jsonl"} << "Команда не выполнена.";
        QTest::newRow("tune") << sim + QStringList{"tune", "100000", "--format", "csv"}
                              << "Команда не выполнена.";
        QTest::newRow("sweep, CSV: the header fails before anything is measured")
            << sim + QStringList{"sweep", "100000", "101000", "50", "--format", "csv"}
            << "Команда не выполнена.";
        QTest::newRow("sweep, JSON Lines: the run's details fail before anything is measured")
            << sim + QStringList{"sweep", "100000", "101000", "50", "--format", "jsonl"}
            << "Команда не выполнена.";
    }
    void outputThatCannotBeWritten()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, more);
        QProcess p;
        p.setStandardOutputFile("/dev/full");
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("LC_ALL", "C.UTF-8"); // Russian, the language these texts are checked in
        e.insert("LANGUAGE", "ru");
        p.setProcessEnvironment(e);
        p.start(TUNER_CLI_BINARY, args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 1, qPrintable(err));
        QVERIFY2(err.contains("tuner-cli: Не удалось записать данные в файл «/dev/full»: на диске "
                              "нет места. Освободите место или укажите файл на другом диске. " +
                              more),
                 qPrintable(err));
        QCOMPARE(err.count("Не удалось записать"), 1);
    }

    // A file that fills after 1000 bytes (a full disk, as RLIMIT_FSIZE makes one): the sweep
    // stops at the first record that does not fit, the file keeps whole records only, and the
    // summary counts just those.
    void sweepIntoAFileThatFills()
    {
        const QString file = dir_->filePath("sweep.csv");
        QProcess p;
        p.setStandardOutputFile(file);
        InRussian(p);
        p.setChildProcessModifier([] {
            const rlimit limit{1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        });
        p.start(TUNER_CLI_BINARY,
                {"--simulate", "sweep", "100000", "150000", "1000", "--format", "csv"});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == 1, qPrintable(err));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.size() <= 1000);
        bool complete = false;
        const QList<QStringList> rows = ParseCsv(WithoutRunDetails(bytes), &complete);
        QVERIFY2(complete, bytes.right(80).constData());
        QCOMPARE(rows.first(), PointColumns);
        const qsizetype written = rows.size() - 1;
        QVERIFY(written > 0 && written < 51);
        for (const QStringList &row : rows.mid(1))
            QCOMPARE(row.size(), PointColumns.size());
        QVERIFY2(err.contains(QString("tuner-cli: Не удалось записать данные в файл «%1»: ошибка "
                                      "EFBIG. Проверьте диск или укажите другой файл. Развертка "
                                      "остановлена.\nТочек: %2, захват: %2, без захвата: 0.\n")
                                  .arg(file)
                                  .arg(written)),
                 qPrintable(err));
    }

    // Progress and records on one terminal: every record is a line of its own on the screen,
    // as it would be without progress. The screen is what a terminal makes of the bytes.
    void progressLeavesRecordsWhole_data()
    {
        QTest::addColumn<QStringList>("format");
        QTest::newRow("table, the default on a terminal") << QStringList{};
        QTest::newRow("CSV") << QStringList{"--format", "csv"};
    }
    void progressLeavesRecordsWhole()
    {
        QFETCH(QStringList, format);
        const QStringList args =
            QStringList{"--simulate", "sweep", "100000", "100100", "50"} + format;
        const QByteArray screenBytes = RunOnTerminal(args);
        // The run's details aside ("# key: value" lines, on standard output with the records):
        QStringList screen = Screen(screenBytes);
        screen.removeIf([](const QString &line) { return line.startsWith('#'); });
        // the connection, the header, three records whose frequencies are 100000, 100050
        // and 100100 kHz as asked and as received, and the summary.
        const QString sep = format.isEmpty() ? " +" : ",";
        // No progress left in front of a record, or anywhere.
        for (const QString &line : screen)
            QVERIFY2(!line.contains(QRegularExpression("\\d+/\\d+  \\d+\\.\\d{3} МГц")),
                     qPrintable(line));
        QCOMPARE(screen.size(), 6);
        QCOMPARE(screen[0], Connected);
        QVERIFY2(
            QRegularExpression("^time" + sep + "requested_khz" + sep).match(screen[1]).hasMatch(),
            qPrintable(screen[1]));
        for (int i = 0; i < 3; ++i) {
            const QString khz = QString::number(100000 + 50 * i);
            const QRegularExpression record("^\\d{4}-\\d\\d-\\d\\dT[0-9:.]{12}Z" + sep + khz + sep +
                                            khz + sep);
            QVERIFY2(record.match(screen[2 + i]).hasMatch(), qPrintable(screen[2 + i]));
        }
        QCOMPARE(screen[5], "Точек: 3, захват: 3, без захвата: 0.");
        // And progress was shown: it is not left out to pass.
        QVERIFY2(screenBytes.contains("3/3  100.100 МГц  захват"), screenBytes.constData());
    }

    // Every run of tune and sweep carries what it was made with and when: a run record first
    // and an end record last in JSON Lines, the same as "# key: value" lines in CSV, and the
    // two agree.
    void runDetails_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QJsonObject>("expected"); // of the run record, but for start_time

        const QJsonObject common = Object(R"({"program": "tuner-cli", "label": null,
            "connection": "модель селектора", "connection_kind": "simulate",
            "connection_device": null, "connection_adapter": null, "connection_transfer": null,
            "trace_file": null, "address": "0x61"})");
        QJsonObject tune = common;
        for (const auto &[k, v] : Object(R"({"command": "tune", "if_khz": 38000,
                 "low_max_khz": 184000, "mid_max_khz": 478000, "forced_band": null,
                 "charge_pump_ua": 20, "test_bits": "none", "booster": false, "settle_ms": 0,
                 "poll_ms": 0, "timeout_ms": 200})")
                                      .toVariantMap()
                                      .asKeyValueRange())
            tune.insert(k, QJsonValue::fromVariant(v));
        QTest::newRow("tune, the defaults") << QStringList{"tune", "100000"} << tune;

        QJsonObject sweep = common;
        for (const auto &[k, v] : Object(R"({"command": "sweep", "label": "SN 0042, до ремонта",
                 "address": "0x60", "if_khz": 36150, "low_max_khz": 170000,
                 "mid_max_khz": 450000, "forced_band": "MID", "charge_pump_ua": 100,
                 "test_bits": "T0,T2", "booster": true, "settle_ms": 0, "poll_ms": 1,
                 "timeout_ms": 20, "from_khz": 300000, "to_khz": 300100,
                 "step_khz": 50})")
                                      .toVariantMap()
                                      .asKeyValueRange())
            sweep.insert(k, QJsonValue::fromVariant(v));
        QTest::newRow("sweep, every setting")
            << QStringList{"sweep",     "300000",    "300100",
                           "50",        "--label",   "SN 0042, до ремонта",
                           "--address", "0x60",      "--if",
                           "36150",     "--low-max", "170000",
                           "--mid-max", "450000",    "--band",
                           "MID",       "--cp",      "100",
                           "--test",    "T0,T2",     "--booster",
                           "--settle",  "0",         "--poll",
                           "1",         "--timeout", "20"}
            << sweep;
    }
    void runDetails()
    {
        QFETCH(QStringList, args);
        QFETCH(QJsonObject, expected);
        const QStringList all = QStringList{"--simulate"} + args;
        const ProgramRun jsonl =
            RunProgram(TUNER_CLI_BINARY, all + QStringList{"--format", "jsonl"}, Russian);
        const ProgramRun csv =
            RunProgram(TUNER_CLI_BINARY, all + QStringList{"--format", "csv"}, Russian);
        QVERIFY(jsonl.finished && csv.finished);

        QList<QStringList> keyOrder;
        const QList<QJsonObject> lines = ParseJsonLines(jsonl.out, &keyOrder);
        QVERIFY(lines.size() >= 3);
        const QJsonObject run = lines.first(), end = lines.last();
        QCOMPARE(run.value("record").toString(), "run");
        QCOMPARE(end.value("record").toString(), "end");
        for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
            QCOMPARE(lines[i].value("record").toString(), "point");
            QCOMPARE(keyOrder[i].first(), "record");
        }
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(run.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + run.value(it.key()).toVariant().toString()));
        QVERIFY(run.value("version").toString().count('.') == 3);
        const QString start = run.value("start_time").toString();
        const QString finish = end.value("end_time").toString();
        QVERIFY2(IsoTime.match(start).hasMatch() && IsoTime.match(finish).hasMatch(),
                 qPrintable(start + " " + finish));
        QVERIFY(start <= finish);
        QCOMPARE(end.value("interrupted"), QJsonValue(false));
        QCOMPARE(end.value("completed"), QJsonValue(true));
        QCOMPARE(end.value("stop_reason"), QJsonValue(QJsonValue::Null));
        QCOMPARE(end.value("stopped_at_khz"), QJsonValue(QJsonValue::Null));

        // CSV: the same details as comment lines, before the header and after the last record.
        const QList<QByteArray> csvLines = csv.out.split('\n');
        QVERIFY(csvLines.first().startsWith("# program: tuner-cli"));
        QCOMPARE(csvLines[csvLines.size() - 2], QByteArray("# interrupted: 0"));
        QMap<QString, QString> comments;
        for (const QByteArray &line : csvLines) {
            if (!line.startsWith("# "))
                continue;
            const QString text = QString::fromUtf8(line.mid(2));
            const qsizetype colon = text.indexOf(':');
            comments[text.left(colon)] = text.mid(colon + 1).trimmed();
        }
        for (const QJsonObject *record : {&run, &end})
            for (auto it = record->begin(); it != record->end(); ++it) {
                if (it.key() == "record" || it.key().endsWith("_time"))
                    continue;
                QVERIFY2(comments.contains(it.key()), qPrintable(it.key()));
                QVERIFY2(CsvMatches(comments[it.key()], it.value()),
                         qPrintable(it.key() + ": " + comments[it.key()]));
            }
        QCOMPARE(comments.size(), run.size() - 1 + end.size() - 1);
        // What remains is RFC 4180 CSV with the point columns.
        bool complete = false;
        const QList<QStringList> rows = ParseCsv(WithoutRunDetails(csv.out), &complete);
        QVERIFY(complete);
        QCOMPARE(rows.first(), PointColumns);
        QCOMPARE(rows.size(), lines.size() - 2 + 1);
    }

    // A table: the details that have a value, a few to a line, above the header; the end below.
    void runDetailsInATable()
    {
        const ProgramRun r = RunProgram(
            TUNER_CLI_BINARY, {"--simulate", "tune", "100000", "--format", "table"}, Russian);
        QVERIFY(r.finished);
        const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
        const qsizetype header = lines.indexOf(QRegularExpression("time +requested_khz .*"));
        QVERIFY2(header >= 2 && header <= 6, qPrintable(lines.join('\n')));
        for (qsizetype i = 0; i < header; ++i) {
            QVERIFY(lines[i].startsWith("# "));
            QVERIFY2(lines[i].size() <= 102, qPrintable(lines[i]));
            QVERIFY2(!lines[i].contains(": ;") && !lines[i].endsWith(":"), qPrintable(lines[i]));
        }
        QVERIFY(lines.first().startsWith("# program: tuner-cli; version: "));
        QVERIFY(lines.mid(0, header).join(' ').contains("connection: модель селектора"));
        QVERIFY2(QRegularExpression(R"(^# end_time: \S+Z; completed: 1; interrupted: 0$)")
                     .match(lines.last())
                     .hasMatch(),
                 qPrintable(lines.last()));
    }

    // Saved runs drawn again, in each format: several on one picture, each named in the legend
    // by its label or, without one, its file name. No device is opened.
    void plotRedrawsSavedRuns_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("PNG") << "runs.png" << QByteArray("\x89PNG");
        QTest::newRow("SVG") << "runs.svg" << QByteArray("<?xml");
        QTest::newRow("PDF") << "runs.pdf" << QByteArray("%PDF-");
    }
    void plotRedrawsSavedRuns()
    {
        QFETCH(QString, picture);
        QFETCH(QByteArray, start);
        const QString a = SaveSweep("a.csv", {"--format", "csv", "--label", "SN 0042"});
        const QString b = SaveSweep("b.jsonl", {"--format", "jsonl", "--cp", "100"});
        const QString out = dir_->filePath(picture);
        const ProgramRun r = Cli({"plot", a, b, "-o", out});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QByteArray());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith(start));
        if (picture.endsWith(".svg")) {
            // The legend's entries; the details are phrases joined on lines.
            const QStringList texts = SvgTexts(out);
            QVERIFY(texts.contains("1  SN 0042"));
            QVERIFY(texts.contains("2  b.jsonl"));
            const QString all = texts.join("; ");
            QVERIFY(all.contains("; ток накачки 20 мкА;"));
            QVERIFY(all.contains("; ток накачки 100 мкА;"));
            QVERIFY(all.contains("tuner-cli 2.0.0.0; модель селектора; адрес 0x61; ПЧ 38 МГц;"));
        }
    }

    // The picture of a saved run is the one the sweep drew: the same texts, in the same order.
    void plotOfASavedRunIsTheSweepsPlot()
    {
        const QString sweepPlot = dir_->filePath("sweep.svg");
        const QString saved =
            SaveSweep("run.csv", {"--format", "csv", "--label", "SN 0042", "--plot", sweepPlot});
        const QString again = dir_->filePath("again.svg");
        const ProgramRun r = Cli({"plot", saved, "--output", again});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList texts = SvgTexts(sweepPlot);
        QVERIFY(texts.contains("SN 0042"));
        QVERIFY(texts.contains("Развертка 100–102 МГц, шаг 0,5 МГц, ПЧ 38 МГц") ||
                texts.contains("Развертка 100–102 МГц, шаг 0.5 МГц, ПЧ 38 МГц"));
        QCOMPARE(SvgTexts(again), texts);
    }

    // A file that is not a saved sweep: the file and the line named, exit code 1, no picture.
    void plotRefusesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // written to the file; "-": no file
        QTest::addColumn<QString>("says");

        const QByteArray header = "time,frequency_khz,oscillator_khz,divider,ab,db1,db2,cb,bsb,"
                                  "band,answered,locked,lock_time_ms,adc,power_on_reset\n";
        const QByteArray point = "2026-12-14T07:24:19.123Z,100000,138000,2760,0xC2,0x0A,0xC8,"
                                 "0x80,0x01,LOW,1,1,7.5,2,1\n";
        QTest::newRow("no such file")
            << "missing.csv" << QByteArray("-") << "«%1»: такого файла нет";
        QTest::newRow("status records")
            << "status.csv"
            << QByteArray("time,address,answered,status,power_on_reset,locked,adc\n")
            << "«%1», строка 1: в заголовке нет столбца frequency_khz";
        QTest::newRow("ADC 9 at line 4")
            << "adc.csv"
            << "# command: sweep\n" + header + point + QByteArray(point).replace(",2,1\n", ",9,1\n")
            << "«%1», строка 4: в поле adc «9», а нужно число от 0 до 7";
        QTest::newRow("a short line") << "short.csv" << header + point + "2026,100050\n"
                                      << "«%1», строка 3: полей 2, а в заголовке 15";
        QTest::newRow("JSON Lines, a broken line 3")
            << "broken.jsonl"
            << QByteArray(R"({"record":"run","command":"sweep"})"
                          "\n"
                          R"({"record":"point","frequency_khz":100000,"answered":true,)"
                          R"("locked":true,"lock_time_ms":7.5,"adc":2,"band":"LOW"})"
                          "\n{\"record\":\"point\",\n")
            << "«%1», строка 3: строка — не объект JSON";
        QTest::newRow("JSON Lines without a band")
            << "noband.jsonl"
            << QByteArray(R"({"frequency_khz":100000,"answered":true,"locked":true,)"
                          R"("lock_time_ms":7.5,"adc":2})"
                          "\n")
            << "«%1», строка 1: нет поля band";
        QTest::newRow("a tune") << "tune.csv"
                                << "# command: tune\n" + header + point
                                << "«%1»: это запись команды tune, а не sweep";
    }
    void plotRefusesWhatItCannotRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString good = SaveSweep("good.csv", {"--format", "csv"});
        const QString path = dir_->filePath(name);
        if (content != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QString picture = dir_->filePath("runs.png");
        const ProgramRun r = Cli({"plot", good, path, "-o", picture});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("tuner-cli: plot: " + says.arg(path)), qPrintable(r.err));
        QVERIFY2(r.err.endsWith("Рисунок не построен.\n"), qPrintable(r.err));
        QVERIFY(!QFile::exists(picture));
    }

    void plotRefusesAPictureItCannotWrite()
    {
        const QString good = SaveSweep("good.csv", {"--format", "csv"});
        const ProgramRun r = Cli({"plot", good, "-o", dir_->filePath("runs.gif")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("расширение «.gif» не поддерживается. Укажите имя с расширением "
                                ".png, .svg или .pdf."),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(dir_->filePath("runs.gif")));
    }

    // The trace of what went over the lines, as sigrok's I2C decoder reads it.
    void traceDecodesWithSigrok_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("decoded");

        auto write = [](const QStringList &data) {
            QStringList out{"Start", "Write", "Address write: 61", "ACK"};
            for (const QString &d : data)
                out << "Data write: " + d << "ACK";
            return out << "Stop";
        };
        const QStringList statusC2{"Start", "Read", "Address read: 61", "ACK", "Data read: C2",
                                   "ACK",   "Stop"};
        // Locked at the first read, 10 ms after the write: one status read.
        QTest::newRow("tune 100000 --settle 10") << QStringList{"tune", "100000", "--settle", "10"}
                                                 << write({"0A", "C8", "80", "01"}) + statusC2;
        QTest::newRow("write --divider 2000 --ports P0")
            << QStringList{"write", "--divider", "2000", "--ports", "P0"}
            << write({"07", "D0", "80", "01"});
    }
    void traceDecodesWithSigrok()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, decoded);
        const QString sigrok = QStandardPaths::findExecutable("sigrok-cli");
        if (sigrok.isEmpty())
            QSKIP("sigrok-cli is not installed (Debian: sigrok-cli)");
        const QString trace = dir_->filePath("bus.vcd");
        const ProgramRun r = Cli(QStringList{"--simulate", "--trace", trace} + args);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(DecodeI2cTrace(sigrok, trace), decoded);
    }

    // Every command and option of the parser's table is in --help, and the help names none the
    // table does not have. The help's option lists are made from the table; this reads the help
    // as the user gets it, from the built program.
    void helpListsEverything()
    {
        QStringList options;
        for (const CliOptionRow &row : CliOptionTable())
            options << QString::fromUtf8(row.name.data(), row.name.size());
        QVERIFY(options.contains("simulate") && options.contains("plot"));

        const ProgramRun r = Cli({"--help"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        const QString help = QString::fromUtf8(r.out);
        for (const CliOptionRow &row : CliOptionTable()) {
            const QString name = QString::fromUtf8(row.name.data(), row.name.size());
            QVERIFY2(QRegularExpression("--" + name + "(?![a-z-])").match(help).hasMatch(),
                     qPrintable("--" + name + " is not in the help"));
            if (row.shortName) {
                const QString shortForm = QString("-%1, --%2").arg(row.shortName).arg(name);
                QVERIFY2(help.contains(shortForm), qPrintable(shortForm + " is not in the help"));
            }
        }
        const QString commandList = help.section("Команды:", 1).section("\n\n", 0, 0);
        for (const CliCommandRow &command : CliCommands()) {
            const QString c = QString::fromUtf8(command.name.data(), command.name.size());
            QVERIFY2(QRegularExpression("^  " + c + "\\b", QRegularExpression::MultilineOption)
                         .match(commandList)
                         .hasMatch(),
                     qPrintable(c + " is not among the commands in the help"));
        }
        for (const auto &m :
             QRegularExpression(R"((?<![\w-])--([a-z][a-z0-9-]*))").globalMatch(help))
            QVERIFY2(options.contains(m.captured(1)),
                     qPrintable("the help names --" + m.captured(1) +
                                ", which the parser does not know"));
    }

    // Each option's own help line in both languages: in English gettext hands back the very
    // text it was given, which must still be there when the line is written.
    void helpLinesInBothLanguages_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("English")
            << false
            << QStringList{"      --simulate          the simulated selector instead of hardware\n",
                           "      --port /dev/parportN\n                          parallel port "
                           "/dev/parportN (the port at 378h by default)\n",
                           "      --trace FILE        record the SCL and SDA lines into a VCD "
                           "file (PulseView, sigrok-cli)\n"};
        QTest::newRow("Russian")
            << true
            << QStringList{"      --simulate          модель селектора вместо оборудования\n"};
    }
    void helpLinesInBothLanguages()
    {
        QFETCH(bool, russian);
        QFETCH(QStringList, lines);
        const ProgramRun r = Cli({"--help"}, russian ? Russian : English);
        QCOMPARE(r.exitCode, 0);
        const QString help = QString::fromUtf8(r.out);
        for (const QString &line : lines)
            QVERIFY2(help.contains(line), qPrintable(help));
    }

    void version_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("--version") << "--version";
        QTest::newRow("-V, as i2c-tools spell it") << "-V";
    }
    void version()
    {
        QFETCH(QString, option);
        const ProgramRun r = Cli({option});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(QRegularExpression(R"(^tuner-cli \d+\.\d+\.\d+\.\d+\n$)")
                     .match(QString::fromUtf8(r.out))
                     .hasMatch(),
                 r.out.constData());
    }

    // --sim-fault reaches the simulated chip: what each fault does is on standard output and in
    // the exit code, and the connection line names the faults.
    void simulatedFaults_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // a part of standard output (CSV)
        QTest::addColumn<QString>("err"); // a part of standard error

        const QStringList csv{"--format", "csv"};
        // 100000 kHz with IF 38000: the oscillator at 138000 kHz, in LOW.
        QTest::newRow("unlock around the oscillator: not locked")
            << QStringList{"--simulate", "--sim-fault", "unlock=130000-140000", "tune", "100000",
                           "--timeout",  "50"} +
                   csv
            << 3 << ",138000,2760,0xC2,0x0A,0xC8,0x80,0x01,LOW,1,0,,,2,0\n"
            << "tuner-cli: подключение: модель селектора (неисправности: unlock=130000-140000)\n";
        QTest::newRow("unlock elsewhere: locked")
            << QStringList{"--simulate", "--sim-fault", "unlock=140000-150000", "tune", "100000"} +
                   csv
            << 0 << ",LOW,1,1,"
            << "";
        QTest::newRow("adc=5") << QStringList{"--simulate", "--sim-fault=adc=5", "status"} + csv
                               << 0 << ",0x61,1,10000101,1,0,5\n"
                               << "(неисправности: adc=5)";
        QTest::newRow("absent") << QStringList{"--simulate", "--sim-fault", "absent", "status"} << 2
                                << ""
                                << "нет связи с селектором";
        QTest::newRow("address=0xC6: found there")
            << QStringList{"--simulate", "--sim-fault", "address=0xC6", "detect"} + csv << 0
            << "\n0x63,0xC6,"
            << "";
        // The tune's write is answered, none of its status reads.
        QTest::newRow("mute-after=1")
            << QStringList{"--simulate", "--sim-fault", "mute-after=1", "tune", "100000",
                           "--timeout",  "50"} +
                   csv
            << 2 << ",LOW,0,0,,,,\n"
            << "";
        QTest::newRow("without --simulate: a usage error")
            << QStringList{"--sim-fault", "adc=5", "status"} << 1 << ""
            << "tuner-cli: ключ --sim-fault относится только к модели селектора (--simulate)\n";
        QTest::newRow("a bad fault: a usage error")
            << QStringList{"--simulate", "--sim-fault", "adc=9", "status"} << 1 << ""
            << "tuner-cli: ключ --sim-fault «adc=9»: значение АЦП должно быть целым от 0 до 7\n";
    }
    void simulatedFaults()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const ProgramRun r = Cli(args);
        QVERIFY(r.finished);
        QCOMPARE(r.status, QProcess::NormalExit);
        QVERIFY2(
            r.exitCode == exitCode,
            qPrintable(QString("exit code %1; standard error:\n%2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(QString::fromUtf8(r.out).contains(out), r.out.constData());
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
    }

    // lose-after and back-after: the simulated port goes away the way a USB adapter does. A
    // watch sees the chip, then no answer with the loss said once, then the chip again.
    void lostSimulatedPortComesBack()
    {
        QProcess p;
        InRussian(p);
        p.start(TUNER_CLI_BINARY, {"--simulate", "--sim-fault", "lose-after=2,back-after=300",
                                   "status", "--watch", "--format", "csv"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).count('\n') >= 5, 20000);
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(20000));
        out += p.readAllStandardOutput();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);

        bool complete = false;
        const QList<QStringList> rows = ParseCsv(out, &complete);
        QVERIFY(complete);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[1].mid(1), (QStringList{"0x61", "1", "10000010", "1", "0", "2"}));
        QCOMPARE(rows[2].mid(1), (QStringList{"0x61", "1", "00000010", "0", "0", "2"}));
        QCOMPARE(rows[3].mid(1), (QStringList{"0x61", "0", "", "", "", ""}));
        QCOMPARE(rows[4].mid(1), (QStringList{"0x61", "1", "00000010", "0", "0", "2"}));
        const QString lost =
            "tuner-cli: Связь с портом модели селектора потеряна (неисправность lose-after=2, как "
            "у вынутого адаптера LPT): порт закрыт, обмен с селектором остановлен. Порт появится "
            "снова через 300 мс, и обмен возобновится сам.\n";
        QVERIFY2(err.contains(lost), qPrintable(err));
        QCOMPARE(err.count("потеряна"), 1);
    }

    // What tuner-cli says follows the locale: English in C (and any locale without a
    // catalogue), Russian in a Russian one. Column names stay English identifiers.
    void speaksTheUsersLanguage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("english"); // on standard output for --help, else standard error
        QTest::addColumn<QString>("russian");

        const QStringList sim{"--simulate"};
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << "Usage: tuner-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
                                << "Использование: tuner-cli [КЛЮЧИ] КОМАНДА [АРГУМЕНТЫ]\n";
        QTest::newRow("usage error")
            << sim << 1
            << "tuner-cli: no command given (list, detect, status, write, "
               "tune, sweep, test, serve, plot, report, repair, db, line)\nHelp: tuner-cli --help\n"
            << "tuner-cli: не указана команда (list, detect, status, write, "
               "tune, sweep, test, serve, plot, report, repair, db, line)\nСправка: "
               "tuner-cli --help\n";
        QTest::newRow("connection line")
            << sim + QStringList{"status"} << 0 << "tuner-cli: connection: "
            << "tuner-cli: подключение: ";
        QTest::newRow("no answer") << sim + QStringList{"status", "--address", "0x60"} << 2
                                   << "tuner-cli: the chip did not answer (no connection to the "
                                      "selector)\n"
                                   << "tuner-cli: микросхема не ответила (нет связи с "
                                      "селектором)\n";
        QTest::newRow("not locked")
            << sim + QStringList{"tune", "400000", "--band", "LOW", "--timeout", "50"} << 3
            << "tuner-cli: the chip answered, but the PLL did not lock\n"
            << "tuner-cli: микросхема ответила, но ФАПЧ не захвачена\n";
        QTest::newRow("bad byte")
            << sim + QStringList{"write", "0xC2", "0x0A", "0x1C8", "0x80", "0x01"} << 1
            << "tuner-cli: write: byte \"0x1C8\" must be a number from 0 to 255 (decimal, $FF or "
               "0xFF)\n"
            << "tuner-cli: write: байт «0x1C8» должен быть числом от 0 до 255 (десятичным, $FF или "
               "0xFF)\n";
        QTest::newRow("transaction log")
            << QStringList{"-v", "--simulate", "status"} << 0
            << "tuner-cli: addr 0x61, read, len 1: 0x82, acknowledged\n"
            << "tuner-cli: addr 0x61, чтение, len 1: 0x82, "
               "подтверждено\n";
        // The libraries' texts (text/words.h) follow the same language: a bus fault, a device's
        // description, a simulated fault's usage error.
        QTest::newRow("bus fault")
            << QStringList{"--i2c", "/nonexistent/i2c-7", "status"} << 1
            << "tuner-cli: I2C bus /nonexistent/i2c-7 not found (ENOENT): there is no such bus, "
               "the adapter is not connected or the i2c-dev module is not loaded. Load the module "
               "(sudo modprobe i2c-dev) and check the bus number. The command tuner-cli list "
               "shows the buses and adapters. The command was not carried out.\n"
            << "tuner-cli: Шина I2C /nonexistent/i2c-7 не найдена (ENOENT): такой шины нет, "
               "адаптер не подключён или не загружен модуль i2c-dev. Загрузите модуль (sudo "
               "modprobe i2c-dev) и проверьте номер шины. Список шин и адаптеров покажет команда "
               "tuner-cli list. Команда не выполнена.\n";
        QTest::newRow("description")
            << sim + QStringList{"--sim-fault", "adc=5", "status"} << 0
            << "tuner-cli: connection: selector model (faults: adc=5)\n"
            << "tuner-cli: подключение: модель селектора (неисправности: adc=5)\n";
        QTest::newRow("simulated fault's usage error")
            << sim + QStringList{"--sim-fault", "adc=9", "status"} << 1
            << "tuner-cli: option --sim-fault \"adc=9\": the ADC value must be a whole number "
               "from 0 to 7\n"
            << "tuner-cli: ключ --sim-fault «adc=9»: значение АЦП должно быть целым от 0 до 7\n";
        QTest::newRow("sweep summary") << sim + QStringList{"sweep", "100000", "100100", "50"} << 0
                                       << "\nPoints: 3, locked: 3, not locked: 0.\n"
                                       << "\nТочек: 3, захват: 3, без захвата: 0.\n";
        QTest::newRow("sweep step")
            << sim + QStringList{"sweep", "100000", "101000", "70"} << 1
            << "tuner-cli: sweep: Warning! The step is not valid. The step must be a multiple of "
               "50 kHz.\n"
            << "tuner-cli: sweep: Внимание! Указан неверный шаг. Шаг должен быть кратным 50 кГц.\n";
        // 100020 kHz at IF 38000 wants the oscillator at 138020 kHz; the grid gives 138000.
        QTest::newRow("rounding note")
            << sim + QStringList{"tune", "100020"} << 0
            << "tuner-cli: the oscillator is tuned in steps of 50 kHz: instead of 100020 kHz, "
               "100000 kHz is received (oscillator at 138000 kHz instead of 138020 kHz). The "
               "frequency asked for is in the column requested_khz.\n"
            << "tuner-cli: гетеродин настраивается с шагом 50 кГц: вместо 100020 кГц принимается "
               "100000 кГц (гетеродин 138000 кГц вместо 138020 кГц). Запрошенная частота — в "
               "столбце requested_khz.\n";
        QTest::newRow("plot file name")
            << QStringList{"plot", "a.csv", "-o", "runs.gif"} << 1
            << "tuner-cli: plot: \"runs.gif\": the extension \".gif\" is not supported. Give a "
               "name with the extension .png, .svg or .pdf.\n"
            << "tuner-cli: plot: «runs.gif»: расширение «.gif» не поддерживается. Укажите имя с "
               "расширением .png, .svg или .pdf.\n";
        QTest::newRow("saved run missing")
            << QStringList{"plot", "/nonexistent/a.csv", "-o", "/nonexistent/runs.png"} << 1
            << "tuner-cli: plot: \"/nonexistent/a.csv\": there is no such file. The picture is "
               "not drawn.\n"
            << "tuner-cli: plot: «/nonexistent/a.csv»: такого файла нет. Рисунок не построен.\n";
        QTest::newRow("serve address")
            << sim + QStringList{"serve", "--listen", "nowhere"} << 1
            << "tuner-cli: serve: the address \"nowhere\" will not do: an IPv4 address and port "
               "are needed (127.0.0.1:5025) or an IPv6 address in brackets and a port "
               "([::1]:5025), the port from 0 to 65535\n"
            << "tuner-cli: serve: адрес «nowhere» не подходит: нужен IPv4-адрес и порт "
               "(127.0.0.1:5025) или IPv6-адрес в скобках и порт ([::1]:5025), порт от 0 до "
               "65535\n";
    }
    void speaksTheUsersLanguage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        for (const auto &[env, text] : {std::pair{English, english}, std::pair{Russian, russian}}) {
            const ProgramRun r = Cli(args, env);
            QVERIFY(r.finished);
            QCOMPARE(r.exitCode, exitCode);
            const QString said = args.contains("--help") ? QString::fromUtf8(r.out) : r.err;
            QVERIFY2(said.contains(text), qPrintable(env.join(' ') + "\n" + said));
            // The records' columns are identifiers in every language.
            if (args.contains("status") && exitCode == 0)
                QVERIFY2(r.out.startsWith("time,address,answered,"), r.out.constData());
        }
    }

    // detect's table, for people, words the AS pin in the user's language; CSV and JSON Lines
    // keep the panel's own words as the value, the same in every language (docs/translation.md).
    void detectWordsTheAsPinForPeople_data()
    {
        QTest::addColumn<QStringList>("language");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("asPin");
        QTest::addColumn<QString>("notThere");
        QTest::newRow("English, table") << English << "table"
                                        << "(0.2 - 0.3) Vcc or not connected"
                                        << "подключен";
        QTest::newRow("Russian, table") << Russian << "table"
                                        << "(0,2 - 0,3)Vcc или не подключен"
                                        << "not connected";
        QTest::newRow("English, CSV") << English << "csv"
                                      << "(0,2 - 0,3)Vcc или не подключен"
                                      << "not connected";
        QTest::newRow("English, JSON Lines") << English << "jsonl"
                                             << "(0,2 - 0,3)Vcc или не подключен"
                                             << "not connected";
    }
    void detectWordsTheAsPinForPeople()
    {
        QFETCH(QStringList, language);
        QFETCH(QString, format);
        QFETCH(QString, asPin);
        QFETCH(QString, notThere);
        const ProgramRun r = Cli({"--simulate", "detect", "--format", format}, language);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        const QString out = QString::fromUtf8(r.out);
        QVERIFY2(out.contains(asPin), qPrintable(out));
        QVERIFY2(!out.contains(notThere), qPrintable(out));
    }

    // A user's real Russian locale, when this machine has one (tools/install-deps.sh makes it).
    void russianLocale()
    {
        if (!QFile::exists("/usr/lib/locale/locale-archive") &&
            !QFile::exists("/usr/lib/locale/ru_RU.utf8"))
            QSKIP("no generated locales (tools/install-deps.sh generates ru_RU.UTF-8)");
        const ProgramRun probe = RunProgram("locale", {"-a"}, English);
        if (!probe.out.contains("ru_RU.utf8"))
            QSKIP("ru_RU.UTF-8 is not generated (tools/install-deps.sh generates it)");
        const ProgramRun r = Cli({"--simulate", "status", "--address", "0x60"},
                                 {"LC_ALL=", "LANGUAGE=", "LANG=ru_RU.UTF-8"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("микросхема не ответила"), qPrintable(r.err));
    }

    // A machine with neither parallel ports nor I2C buses (a container, this test's usual
    // home): list says so on standard error; CSV keeps its header, JSON Lines and a table write
    // nothing. Elsewhere the guest tests (tests/qemu) list real buses.
    void emptyListSaysSo_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("CSV") << "csv" << QByteArray("kind,device,number,base,name,transfer\n");
        QTest::newRow("JSON Lines") << "jsonl" << QByteArray();
        QTest::newRow("table") << "table" << QByteArray();
    }
    void emptyListSaysSo()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, out);
        if (QFile::exists("/sys/class/i2c-dev") || QFile::exists("/proc/sys/dev/parport"))
            QSKIP("this machine has parallel ports or I2C buses");
        for (const auto &[env, said] :
             {std::pair{English, QString("tuner-cli: no parallel port and no I2C bus found")},
              std::pair{Russian, QString("tuner-cli: не найдено ни параллельных портов, ни шин "
                                         "I2C")}}) {
            const ProgramRun r = Cli({"list", "--format", format}, env);
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.out, out);
            QVERIFY2(r.err.startsWith(said), qPrintable(r.err));
        }
    }

    // -v: each transaction with its bytes and outcome, in the manner of i2ctransfer -v.
    void verboseLogsEachTransaction()
    {
        // Past the chip's settling (7.4 ms for this jump), so that one status read sees the lock.
        const ProgramRun r = Cli({"-v", "--simulate", "tune", "100000", "--settle", "20"}, English);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.errLines(),
                 (QStringList{"tuner-cli: connection: selector model",
                              "tuner-cli: addr 0x61, write, len 4, buf 0x0a 0xc8 0x80 0x01: "
                              "acknowledged",
                              "tuner-cli: addr 0x61, read, len 1: 0xc2, acknowledged"}));
    }

    // While the device is away the command looks for it at every poll: the log shows the first
    // attempt and then a count, before the next message, not a screenful of alike lines.
    void verboseLogCountsTheAttemptsWhileAway_data()
    {
        QTest::addColumn<QStringList>("language");
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("gone");
        QTest::newRow("English") << English
                                 << "tuner-cli: addr 0x61, read, len 1: not acknowledged; the "
                                    "device is not open"
                                 << "^tuner-cli: the same \\d+ more times? while the device was "
                                    "away$"
                                 << "tuner-cli: the device did not come back within 1 s";
        QTest::newRow("Russian") << Russian << ""
                                 << "^tuner-cli: то же еще \\d+ раза?, пока устройства не было$"
                                 << "tuner-cli: устройство не вернулось за 1 с";
    }
    void verboseLogCountsTheAttemptsWhileAway()
    {
        QFETCH(QStringList, language);
        QFETCH(QString, away);
        QFETCH(QString, count);
        QFETCH(QString, gone);
        const ProgramRun r = Cli({"-v", "--simulate", "--sim-fault", "lose-after=1",
                                  "--reconnect-wait", "1", "tune", "100000"},
                                 language);
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.errLines();
        if (!away.isEmpty())
            QCOMPARE(lines.count(away), 1);
        const QRegularExpression countLine(count);
        QCOMPARE(lines.filter(countLine).size(), 1);
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
            return countLine.match(l).hasMatch();
        });
        // The count comes before the message that the device is gone, which is the last line.
        QVERIFY2(at + 1 != lines.end() && (at + 1)->startsWith(gone), qPrintable(r.err));
        QVERIFY2(lines.last().startsWith(gone), qPrintable(r.err));
    }

    // -q: only what went wrong.
    void quietSaysOnlyErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("status") << QStringList{"status"} << 0 << "";
        QTest::newRow("sweep") << QStringList{"sweep", "100000", "100100", "50"} << 0
                               << "Points: 3, locked: 3, not locked: 0.\n";
        QTest::newRow("nobody at 0x60") << QStringList{"status", "--address", "0x60"} << 2
                                        << "tuner-cli: the chip did not answer (no connection to "
                                           "the selector)\n";
    }
    void quietSaysOnlyErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        const ProgramRun r = Cli(QStringList{"-q", "--simulate"} + args, English);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.endsWith(err), qPrintable(r.err));
        QVERIFY2(!r.err.contains("connection:"), qPrintable(r.err));
    }

    // A watch of an address where nobody ever answered ends, at Ctrl+C, as a status read of it
    // would: exit code 2 and the message.
    void watchOfNobodyEndsWithNoAnswer()
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("LC_ALL", "C");
        p.setProcessEnvironment(e);
        p.start(TUNER_CLI_BINARY,
                {"--simulate", "status", "--watch", "--address", "0x60", "--format", "csv"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).count('\n') >= 2, 20000);
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .endsWith("tuner-cli: the chip did not answer (no connection to the "
                              "selector)\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliProcess)
#include "tst_cli_process.moc"
