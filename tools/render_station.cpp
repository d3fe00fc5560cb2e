// SPDX-License-Identifier: GPL-3.0-or-later
// Renders tuner-test's window in its states to PNG, for the docs and for checking the look:
//   render_station OUTPUT_DIR [WIDTHxHEIGHT]
// idle, running (mid-sweep), pass, fail, incomplete (the port lost) and a plan with an error, at
// a full-HD station screen's 1920x1080 unless told another size (1280x800 is the smallest the
// layout holds). Real runs of a plan on the offscreen platform against the simulated selector.
// Its home is a temporary folder, never the user's: the settings, the plan in ~/plans and the
// reports in the default ~/tuner-reports, shown as a station shows them.
#include "app/application.h"
#include "app/connection.h"
#include "backend/device_list.h"
#include "bus/lpt_bus_master.h"
#include "sim/selector_faults.h"
#include "sim/simulated_selector.h"
#include "station/station_window.h"
#include "station/sweep_picture.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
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

void Save(QWidget &window, const QDir &out, const char *name)
{
    // A new text asks for another layout, which may move other things in turn: let it settle.
    QTest::qWait(100);
    const QString path = out.filePath(QString::fromLatin1(name));
    if (!window.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void WaitForUnit(StationWindow &window)
{
    QEventLoop loop;
    QObject::connect(&window, &StationWindow::unitDone, &loop, &QEventLoop::quit);
    loop.exec();
}

void Scan(StationWindow &window, const char *serial)
{
    auto *edit = window.findChild<QLineEdit *>(QStringLiteral("Serial_Edit"));
    QTest::keyClicks(edit, QString::fromUtf8(serial));
    QTest::keyClick(edit, Qt::Key_Return);
}

SelectorFaults Faults(const std::string &description)
{
    SelectorFaults faults;
    AddSelectorFault(faults, description);
    return faults;
}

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
    QSize screen(1920, 1080); // a station's full-HD screen, the window maximized
    if (argc > 2) {
        const QStringList size = QString::fromLatin1(argv[2]).split(QLatin1Char('x'));
        if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) {
            std::fprintf(stderr, "size as WIDTHxHEIGHT, not %s\n", argv[2]);
            return 2;
        }
        screen = QSize(size[0].toInt(), size[1].toInt());
    }

    const QString planPath = home.filePath("plans/sk-m-outgoing.toml");
    QFile plan(planPath);
    if (!plan.open(QIODevice::WriteOnly) || plan.write(PlanText) < 0)
        return 1;
    plan.close();
    {
        QSettings settings;
        settings.setValue("plan/path", planPath);
        settings.setValue("operator/name", QStringLiteral("Смирнова А. В."));
    }

    SimulatedSelector sim;
    LptBusMaster lpt(sim, NoBusDelay);
    HoldingBus bus(lpt);
    PictureDevices devices;
    StationWindow window(
        std::make_unique<TConnection>(bus, ConnectionChoice{BackendRequest::Kind::Simulated, {}}),
        devices);
    window.findChild<QTimer *>(QStringLiteral("Connection_Timer"))->stop();
    window.resize(screen);
    window.show();
    Save(window, out, "station-idle.png");

    // Held in the middle of the sweep, before 240 MHz (oscillator 278 MHz, divider 5560 of
    // 50 kHz); the points measured so far are all in the picture once the window has taken
    // their signals.
    bus.HoldBeforeDivider(5560);
    Scan(window, "SK240153");
    while (!bus.holding())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(300);
    Save(window, out, "station-running.png");
    bus.Release();
    WaitForUnit(window);
    Save(window, out, "station-pass.png");

    // Oscillator 300 to 320 MHz never locks: receiver 262 to 282 MHz fail the sweep.
    sim.ApplyFaults(Faults("unlock=300000-320000"));
    Scan(window, "SK240154");
    WaitForUnit(window);
    Save(window, out, "station-fail.png");

    // The port lost in the middle of the sweep: the simulated port counts every transaction
    // since it was made.
    sim.ApplyFaults(Faults(("lose-after=" + std::to_string(bus.transactions() + 400)).c_str()));
    Scan(window, "SK240155");
    WaitForUnit(window);
    Save(window, out, "station-incomplete.png");

    QFile bad(planPath);
    if (!bad.open(QIODevice::WriteOnly) || bad.write(BadPlanText) < 0)
        return 1;
    bad.close();
    window.OpenPlan(planPath);
    Save(window, out, "station-plan-error.png");

    // The pictures show real runs: their reports must be where the window says.
    const QStringList written =
        QDir(home.filePath("tuner-reports")).entryList({"SK24015*.pdf"}, QDir::Files);
    if (written.size() != 3) {
        std::fprintf(stderr, "expected the reports of 3 units in ~/tuner-reports, found %d\n",
                     int(written.size()));
        return 1;
    }
    return 0;
}
