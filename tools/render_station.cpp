// SPDX-License-Identifier: GPL-3.0-or-later
// Renders tuner-test's window in its states to PNG, for the docs and for checking the look:
//   [QT_SCALE_FACTOR=1.5] render_station OUTPUT_DIR [WIDTHxHEIGHT]
// idle, running (mid-sweep), a prompt, pass (and the plan page after it), fail, fail stopped at the prompt, incomplete
// (stopped), a result not saved, no connection (the port lost, a scan refused), a serial refused
// (typed in the Russian layout) and a plan with an error, at a full-HD station screen's
// 1920x1080 unless told another size, in the screen's pixels (the window gets them divided by
// QT_SCALE_FACTOR). Real runs of a plan on the offscreen platform against the simulated selector.
// Its home is a temporary folder, never the user's: the settings, the plan in ~/plans and the
// reports in the default ~/tuner-reports, shown as a station shows them.
#include "backend/device_list.h"
#include "bus/lpt_bus_master.h"
#include "sim/selector_faults.h"
#include "sim/simulated_selector.h"
#include "station/station_window.h"
#include "station/sweep_picture.h"
#include "window/application.h"
#include "window/connection.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

// The plan in the pictures: a short outgoing inspection with one sweep across LOW and MID.
const char *const PlanText = R"(# SPDX-License-Identifier: GPL-3.0-or-later
[plan]
name = "СК-М: выходной контроль"
description = "Отвечает, захват на двух каналах, развертка LOW и MID, порт P3 для стенда."
serial_pattern = "SK[0-9]{6}"

[chip]
address = 0xC2

[receiver]
charge_pump_ua = 100

[[step]]
name = "Отвечает"
type = "answers"

[[step]]
name = "Канал 1, 49,75 МГц"
type = "tune"
frequency_khz = 49750
lock_ms = 100
adc = [1, 4]

[[step]]
name = "Канал 21, 471,25 МГц"
type = "tune"
frequency_khz = 471250
lock_ms = 100
adc = [1, 4]

[[step]]
name = "Развертка LOW–MID"
type = "sweep"
from_khz = 46000
to_khz = 440000
step_khz = 2000
lock_ms = 100
max_unlocked = 0

[[step]]
name = "Порт P3 включен"
type = "write"
bytes = [0x0A, 0xC8, 0xC8, 0x09]
prompt = "Горит ли лампа P3 на стенде?"
)";

// A plan with a misspelt key, as a technologist might save it.
const char *const BadPlanText = R"(# SPDX-License-Identifier: GPL-3.0-or-later
[plan]
name = "СК-М: выходной контроль"

[[step]]
name = "Канал 1"
type = "tune"
frequency_khz = 49750
lok_ms = 100
)";

// The devices the connection list shows, whatever this machine has.
struct PictureDevices : DeviceList
{
    std::vector<FoundDevice> Find() override
    {
        return {{{BackendRequest::Kind::ParallelPort, "/dev/parport0"}, 0x378, {}},
                {{BackendRequest::Kind::I2c, "/dev/i2c-7"}, {}, "CP2112 SMBus Bridge on hidraw0"}};
    }
};

// The simulated selector's bus, which can hold a run still just before it writes a divider, so
// that a picture catches it in the middle of its sweep (before the write: no lock time grows
// while it is held). It counts the transactions, for a loss planted relative to them.
class HoldingBus : public BusMaster
{
public:
    explicit HoldingBus(BusMaster &inner) : inner_(inner) {}

    void HoldBeforeDivider(int divider)
    {
        const std::lock_guard lock(mutex_);
        holdAt_ = divider;
    }
    void Release()
    {
        {
            const std::lock_guard lock(mutex_);
            holdAt_ = -1;
            holding_ = false;
        }
        wake_.notify_all();
    }
    bool holding()
    {
        const std::lock_guard lock(mutex_);
        return holding_;
    }
    long long transactions()
    {
        const std::lock_guard lock(mutex_);
        return transactions_;
    }

    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override
    {
        // A frame begins with the divider, DB1 (bit 7 clear) and DB2.
        const bool divider = data.size() >= 2 && (data[0] & 0x80) == 0;
        Pass(divider ? (data[0] << 8 | data[1]) : -1);
        return inner_.Write(address, data);
    }
    ReadResult Read(std::uint8_t address) override
    {
        Pass(-1);
        return inner_.Read(address);
    }
    std::optional<std::string> TakeFault() override { return inner_.TakeFault(); }
    bool DeviceOpen() const override { return inner_.DeviceOpen(); }
    int LastError() const override { return inner_.LastError(); }

private:
    void Pass(int divider)
    {
        std::unique_lock lock(mutex_);
        ++transactions_;
        if (divider >= 0 && divider == holdAt_) {
            holding_ = true;
            wake_.wait(lock, [this] { return holdAt_ < 0; });
        }
    }

    BusMaster &inner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int holdAt_ = -1;
    bool holding_ = false;
    long long transactions_ = 0;
};

// The screen's size in device pixels and the scale factor (QT_SCALE_FACTOR) give the window's
// own size, and the pictures' names: station-pass-1024x768.png, station-pass-1280x800-x1.5.png.
struct Screen
{
    QSize pixels;
    double scale = 1.0;
    QString Suffix() const
    {
        QString s = QStringLiteral("-%1x%2").arg(pixels.width()).arg(pixels.height());
        if (scale != 1.0)
            s += QStringLiteral("-x") + QString::number(scale);
        return s;
    }
};

void Save(QWidget &window, const QDir &out, const Screen &screen, const char *state)
{
    // A new text asks for another layout, which may move other things in turn: let it settle.
    QTest::qWait(100);
    const QString path =
        out.filePath(QStringLiteral("station-%1%2.png").arg(QLatin1String(state), screen.Suffix()));
    if (!window.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void WaitForUnit(StationWindow &window)
{
    QEventLoop loop;
    QObject::connect(&window, &StationWindow::unitDone, &loop, &QEventLoop::quit);
    loop.exec();
}

QString Word(QWidget &window)
{
    return window.findChild<QLabel *>(QStringLiteral("Verdict_Label"))->text();
}

// Until the verdict area shows one of the words.
void WaitFor(QWidget &window, const QStringList &words)
{
    while (!words.contains(Word(window)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Scan(StationWindow &window, const QString &serial)
{
    auto *edit = window.findChild<QLineEdit *>(QStringLiteral("Serial_Edit"));
    edit->selectAll();
    // Letters outside ASCII (the Russian layout's) as key events with their text.
    for (const QChar c : serial) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
    QTest::keyClick(edit, Qt::Key_Return);
}

void Key(QWidget &window, Qt::Key key)
{
    QTest::keyClick(window.findChild<QLineEdit *>(QStringLiteral("Serial_Edit")), key);
}

SelectorFaults Faults(const std::string &description)
{
    SelectorFaults faults;
    AddSelectorFault(faults, description);
    return faults;
}

const QString Asking = QStringLiteral("ДЕЙСТВИЕ ОПЕРАТОРА");

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir work;
    const QDir home(work.filePath("home"));
    QDir().mkpath(home.filePath("plans"));
    qputenv("HOME", QFile::encodeName(home.path()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("settings"));
    TApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tuner-test-pictures"));
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(out.path());
    Screen screen{{1920, 1080},
                  qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                      ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                      : 1.0};
    if (argc > 2) {
        const QStringList size = QString::fromLatin1(argv[2]).split(QLatin1Char('x'));
        if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) {
            std::fprintf(stderr, "size as WIDTHxHEIGHT, not %s\n", argv[2]);
            return 2;
        }
        screen.pixels = QSize(size[0].toInt(), size[1].toInt());
    }
    if (screen.scale <= 0)
        screen.scale = 1.0;

    const QString planPath = home.filePath("plans/sk-m-outgoing.toml");
    QFile plan(planPath);
    if (!plan.open(QIODevice::WriteOnly) || plan.write(PlanText) < 0)
        return 1;
    plan.close();
    {
        QSettings settings;
        settings.setValue("plan/path", planPath);
        settings.setValue("operator/name", QStringLiteral("Смирнова А. В."));
        settings.setValue("database/name", QStringLiteral("ST07"));
    }

    SimulatedSelector sim;
    LptBusMaster lpt(sim, NoBusDelay);
    HoldingBus bus(lpt);
    PictureDevices devices;
    StationWindow window(
        std::make_unique<TConnection>(bus, ConnectionChoice{BackendRequest::Kind::Simulated, {}}),
        devices);
    window.findChild<QTimer *>(QStringLiteral("Connection_Timer"))->stop();
    // The window's own pixels: the screen's divided by the scale factor.
    window.resize(qRound(screen.pixels.width() / screen.scale),
                  qRound(screen.pixels.height() / screen.scale));
    window.show();
    Save(window, out, screen, "idle");

    // Held in the middle of the sweep, before 240 MHz (oscillator 278 MHz, divider 5560 of
    // 50 kHz); the points measured so far are all in the picture once the window has taken
    // their signals.
    bus.HoldBeforeDivider(5560);
    Scan(window, QStringLiteral("SK240153"));
    while (!bus.holding())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(300);
    Save(window, out, screen, "running");
    bus.Release();
    WaitFor(window, {Asking});
    Save(window, out, screen, "prompt");
    Key(window, Qt::Key_F1);
    WaitForUnit(window);
    Save(window, out, screen, "pass");
    // The plan and reports page: the reports written and the station's database.
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("Info_Tabs"));
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("Plan_Page")));
    Save(window, out, screen, "plan-page");
    tabs->setCurrentIndex(0);

    // Oscillator 300 to 320 MHz never locks: receiver 262 to 282 MHz fail the sweep.
    sim.ApplyFaults(Faults("unlock=300000-320000"));
    Scan(window, QStringLiteral("SK240154"));
    WaitFor(window, {Asking});
    Key(window, Qt::Key_F1);
    WaitForUnit(window);
    Save(window, out, screen, "fail");

    // The same unit again, stopped at the prompt after its failed sweep: still a bad unit.
    Scan(window, QStringLiteral("SK240154"));
    WaitFor(window, {Asking});
    Key(window, Qt::Key_Escape);
    WaitForUnit(window);
    Save(window, out, screen, "fail-stopped");

    // A good one stopped at the prompt: not judged.
    sim.ApplyFaults(SelectorFaults{});
    Scan(window, QStringLiteral("SK240155"));
    WaitFor(window, {Asking});
    Key(window, Qt::Key_Escape);
    WaitForUnit(window);
    Save(window, out, screen, "incomplete");

    // The report folder gone while the operator looks at the lamp: the result is not saved.
    const QString reports = home.filePath("tuner-reports");
    const QString aside = home.filePath("tuner-reports.aside");
    Scan(window, QStringLiteral("SK240156"));
    WaitFor(window, {Asking});
    QDir().rename(reports, aside);
    QFile blocker(reports);
    if (!blocker.open(QIODevice::WriteOnly))
        return 1;
    blocker.close();
    Key(window, Qt::Key_F1);
    WaitForUnit(window);
    Save(window, out, screen, "not-saved");
    QFile::remove(reports);
    QDir().rename(aside, reports);
    Key(window, Qt::Key_F3);

    // The port lost between two units, back 1.5 s later: the window's look before the next
    // unit finds it gone, refuses the scan, and is ready again by itself.
    SelectorFaults loss;
    AddSelectorFault(loss, "lose-after=0");
    AddSelectorFault(loss, "back-after=1500");
    sim.ApplyFaults(loss);
    Scan(window, QStringLiteral("SK240157"));
    Save(window, out, screen, "no-connection");
    WaitFor(window, {QStringLiteral("ОЖИДАНИЕ")});

    // A scan with the Russian layout on: "SK" typed as "ЫЛ".
    Scan(window, QStringLiteral("ЫЛ240158"));
    Save(window, out, screen, "refused");

    // A plan saved with an error, and a scan refused for it.
    QFile bad(planPath);
    if (!bad.open(QIODevice::WriteOnly) || bad.write(BadPlanText) < 0)
        return 1;
    bad.close();
    window.OpenPlan(planPath);
    Scan(window, QStringLiteral("SK240159"));
    Save(window, out, screen, "plan-error");

    // The pictures show real runs: their reports must be where the window says (the unsaved
    // unit's are not: the folder was a file then).
    const QStringList written = QDir(reports).entryList({"SK24015*.pdf"}, QDir::Files);
    if (written.size() != 4) {
        std::fprintf(stderr, "expected the reports of 4 runs in ~/tuner-reports, found %d\n",
                     int(written.size()));
        return 1;
    }
    return 0;
}
