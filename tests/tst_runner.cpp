// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/backend.h"
#include "testrun/runner.h"

#include <QtTest>

#include <cerrno>
#include <deque>
#include <memory>
#include <thread>

Q_DECLARE_METATYPE(OperatorAnswer)

// The test runner on the simulated selector (docs/simulated-selector.md), its faults planted
// as `--sim-fault` plants them. The plans are built here, as the plan file would give them.
//
// The default plan, hand-worked from the chip's rules (IF 38000 kHz, LOW below an oscillator
// of 184000 kHz, LOW band 70-200 MHz):
//   "Answers"  a status read, the power-on flag set (a fresh chip's first byte: 0x82)
//   "Lock 100" tune 100000 kHz: oscillator 138000 kHz, LOW; locks 7.4 ms after the write;
//              limit 50 ms, ADC 2..4
//   "Sweep"    100000..130000 kHz step 1000: 31 points, oscillators 138000..168000 kHz,
//              all LOW, 1 MHz apart (0.55 ms each); limit 50 ms, at most 2 unlocked
//   "Ports"    the bytes 0x0B 0xB8 0x80 0x01 (divider 3000, LOW)
namespace {

using namespace std::chrono_literals;

struct OpenSelector
{
    std::unique_ptr<Backend> backend;
    BusMaster &bus() { return backend->master(); }
};

OpenSelector Selector(const QString &faults)
{
    BackendRequest request;
    request.kind = BackendRequest::Kind::Simulated;
    request.delay = NoBusDelay;
    if (!faults.isEmpty())
        for (const QString &f : faults.split(',')) {
            const std::string error = AddSelectorFault(request.simulatedFaults, f.toStdString());
            if (!error.empty())
                qFatal("bad fault %s: %s", qPrintable(f), error.c_str());
        }
    OpenSelector s{OpenBackend(request)};
    s.backend->master().TakeFault(); // none on a simulated port that opened
    return s;
}

PlanStep Step(const char *name, decltype(PlanStep::what) what)
{
    PlanStep s;
    s.name = name;
    s.what = std::move(what);
    return s;
}

TestPlan DefaultPlan()
{
    TestPlan plan;
    plan.name = "Incoming";
    plan.steps.push_back(Step("Answers", AnswersStep{true}));
    TuneStep tune{100000, 50ms, 2, 4};
    plan.steps.push_back(Step("Lock 100", tune));
    SweepStep sweep;
    sweep.fromKHz = 100000;
    sweep.toKHz = 130000;
    sweep.stepKHz = 1000;
    sweep.lockLimit = 50ms;
    sweep.maxUnlocked = 2;
    plan.steps.push_back(Step("Sweep", sweep));
    plan.steps.push_back(Step("Ports", WriteStep{{0x0B, 0xB8, 0x80, 0x01}, 0ms, {}}));
    return plan;
}

// Every call the runner makes, as "S1" (started), "P1" (a point), "F1 FAIL" (finished).
struct Recorder : RunObserver
{
    QStringList events;
    QStringList prompts;
    OperatorAnswer answer = OperatorAnswer::Yes;
    void StepStarted(std::size_t i, const PlanStep &) override { events << QString("S%1").arg(i); }
    void PointMeasured(std::size_t i, const MeasuredPoint &) override
    {
        events << QString("P%1").arg(i);
    }
    void StepFinished(std::size_t i, const StepResult &r) override
    {
        events << QString("F%1 %2").arg(i).arg(VerdictId(r.verdict));
    }
    OperatorAnswer AskOperator(const std::string &prompt) override
    {
        prompts << QString::fromStdString(prompt);
        return answer;
    }
};

QString Verdicts(const UnitResult &u)
{
    QStringList v;
    for (const StepResult &s : u.steps)
        v << VerdictId(s.verdict);
    return v.join(' ');
}

// A device that stays open and, from its `carried`-th transaction on, refuses every one with a
// fault told once, as i2c-dev refuses an address a kernel driver holds (I2C_SLAVE: EBUSY):
// nothing goes on the wire, and nothing is acknowledged. The transactions before go to the
// simulated selector.
class RefusingBus final : public BusMaster
{
public:
    RefusingBus(BusMaster &selector, int carried) : selector_(selector), carried_(carried) {}

    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override
    {
        return !Refused() && selector_.Write(address, data);
    }
    ReadResult Read(std::uint8_t address) override
    {
        return Refused() ? ReadResult{false, 0xFF} : selector_.Read(address);
    }
    std::optional<std::string> TakeFault() override
    {
        if (faults_.empty())
            return selector_.TakeFault();
        std::string f = faults_.front();
        faults_.pop_front();
        return f;
    }
    bool DeviceOpen() const override { return true; }
    int LastError() const override { return error_; }

private:
    bool Refused()
    {
        error_ = carried_ > 0 ? 0 : EBUSY;
        if (carried_-- > 0)
            return false;
        if (!told_)
            faults_.push_back("The address 0x61 is taken by a kernel driver (I2C_SLAVE: EBUSY).");
        told_ = true;
        return true;
    }

    BusMaster &selector_;
    int carried_;
    int error_ = 0;
    bool told_ = false;
    std::deque<std::string> faults_;
};

// A stuck adapter: from its `carried`-th transaction on nothing is acknowledged and the
// adapter reports ETIMEDOUT, as an i2c-dev adapter whose bus is held low does; the device
// stays open and tells no fault. The transactions before go to the simulated selector.
class TimedOutBus final : public BusMaster
{
public:
    TimedOutBus(BusMaster &selector, int carried) : selector_(selector), carried_(carried) {}

    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override
    {
        return !Stuck() && selector_.Write(address, data);
    }
    ReadResult Read(std::uint8_t address) override
    {
        return Stuck() ? ReadResult{false, 0xFF} : selector_.Read(address);
    }
    std::optional<std::string> TakeFault() override { return selector_.TakeFault(); }
    bool DeviceOpen() const override { return true; }
    int LastError() const override { return error_; }

private:
    bool Stuck()
    {
        error_ = carried_-- > 0 ? 0 : ETIMEDOUT;
        return error_ != 0;
    }

    BusMaster &selector_;
    int carried_;
    int error_ = 0;
};

// A plan of one step after the status read; every lock wait read after a settle time past
// the chip's lock (7.4 ms at 100 MHz from power-on, 0.9 ms for a tune 8 MHz away and back),
// so each wait is one write and one status read whatever the machine's speed.
TestPlan SettledPlan(PlanStep step)
{
    TestPlan plan;
    plan.name = "Settled";
    plan.settle = 10ms;
    plan.steps.push_back(Step("Answers", AnswersStep{false}));
    plan.steps.push_back(std::move(step));
    return plan;
}

SweepStep TwoPoints(int maxUnlocked)
{
    SweepStep sweep;
    sweep.fromKHz = 100000;
    sweep.toKHz = 101000;
    sweep.stepKHz = 1000;
    sweep.lockLimit = 50ms;
    sweep.maxUnlocked = maxUnlocked;
    return sweep;
}

bool Matches(const std::string &text, const char *pattern)
{
    return QRegularExpression(pattern).match(QString::fromStdString(text)).hasMatch();
}

UnitResult Run(BusMaster &bus, const TestPlan &plan, RunObserver &observer,
               const WaitUntil &wait = SleepUntilPlain)
{
    return RunPlan(bus, plan, {"SN-1", "Ivanova", "tuner-cli test", "model"}, observer, wait);
}

} // namespace

class TestRunner : public QObject
{
    Q_OBJECT

private slots:
    // A fault of the selector against the step verdicts of the default plan, in order, and the
    // unit's exit code.
    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("verdicts");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("none") << ""
                              << "PASS PASS PASS PASS"
                              << "PASS" << false << 0;
        // Nothing answers: every step fails, and the unit says why with its own exit code.
        QTest::newRow("absent") << "absent"
                                << "FAIL FAIL FAIL FAIL"
                                << "FAIL" << true << 2;
        QTest::newRow("adc=5") << "adc=5"
                               << "PASS FAIL PASS PASS"
                               << "FAIL" << false << 3;
        // 11 oscillators 150000..160000: sweep points 112000..122000 unlocked, 2 allowed.
        QTest::newRow("unlock in the sweep") << "unlock=150000-160000"
                                             << "PASS PASS FAIL PASS"
                                             << "FAIL" << false << 3;
        // One point unlocked: the tune fails, the sweep allows it.
        QTest::newRow("unlock at 100 MHz") << "unlock=138000-138000"
                                           << "PASS FAIL PASS PASS"
                                           << "FAIL" << false << 3;
        // The first lock after 148 ms (7.4 ms x 20), over the 50 ms limit; the sweep's 1 MHz
        // steps take 11 ms.
        QTest::newRow("slow=20") << "slow=20"
                                 << "PASS FAIL PASS PASS"
                                 << "FAIL" << false << 3;
        // The status read answered, nothing after it.
        QTest::newRow("mute-after=1") << "mute-after=1"
                                      << "PASS FAIL FAIL FAIL"
                                      << "FAIL" << false << 3;
        // The port goes during the tune's status reads: the tune is not judged, nothing after.
        QTest::newRow("lose-after=3") << "lose-after=3"
                                      << "PASS INCOMPLETE NOT RUN NOT RUN"
                                      << "INCOMPLETE" << false << 1;
        // Gone before the first transaction: nothing reached the chip, so it is not silent.
        QTest::newRow("lose-after=0") << "lose-after=0"
                                      << "INCOMPLETE NOT RUN NOT RUN NOT RUN"
                                      << "INCOMPLETE" << false << 1;
        // Nothing answers, then the port goes at the sweep's second point (the fourth
        // transaction): the failures measured stand, so the unit fails; the chip may have
        // answered after the loss, so the run does not call it silent.
        QTest::newRow("absent, lose-after=3") << "absent,lose-after=3"
                                              << "FAIL FAIL INCOMPLETE NOT RUN"
                                              << "FAIL" << false << 3;
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, verdicts);
        QFETCH(QString, unit);
        QFETCH(bool, silent);
        QFETCH(int, exitCode);
        OpenSelector s = Selector(fault);
        Recorder observer;
        const UnitResult u = Run(s.bus(), DefaultPlan(), observer);
        QCOMPARE(Verdicts(u), verdicts);
        QCOMPARE(QString(VerdictId(u.verdict)), unit);
        QCOMPARE(u.chipSilent, silent);
        QCOMPARE(UnitExitCode(u), exitCode);
        QCOMPARE(u.steps.size(), std::size_t{4});
        QCOMPARE(u.steps[0].kind, std::string("answers"));
        QCOMPARE(u.steps[3].kind, std::string("write"));
        QCOMPARE(u.serial, std::string("SN-1"));
        QCOMPARE(u.stopped, false);
        QCOMPARE(u.stopReason.empty(), !verdicts.contains("INCOMPLETE"));
        for (const StepResult &step : u.steps) {
            // Judged steps say what was measured; a failed one why; a passed one nothing.
            if (step.verdict == Verdict::Pass || step.verdict == Verdict::Fail)
                QVERIFY(!step.measured.empty() && !step.limit.empty());
            QCOMPARE(step.message.empty(),
                     step.verdict == Verdict::Pass || step.verdict == Verdict::NotRun);
            if (step.verdict == Verdict::NotRun)
                QVERIFY(step.points.empty() && step.measured.empty());
        }
    }

    // The texts of the steps that fail, worked out from the chip's rules above.
    void failureTexts()
    {
        {
            OpenSelector s = Selector("adc=5");
            Recorder observer;
            const UnitResult u = Run(s.bus(), DefaultPlan(), observer);
            const StepResult &tune = u.steps[1];
            QCOMPARE(tune.limit, std::string("lock ≤ 50 ms, ADC 2..4"));
            QCOMPARE(tune.message, std::string("ADC 5, allowed 2..4"));
            // A lock time to two decimals, whatever its value.
            QVERIFY2(QRegularExpression("^locked in [0-9]+\\.[0-9]{2} ms, ADC 5$")
                         .match(QString::fromStdString(tune.measured))
                         .hasMatch(),
                     tune.measured.c_str());
            QCOMPARE(u.steps[0].measured, std::string("answered, status 0x85"));
            QCOMPARE(u.FirstFailure(), &tune);
        }
        {
            OpenSelector s = Selector("unlock=150000-160000");
            Recorder observer;
            const UnitResult u = Run(s.bus(), DefaultPlan(), observer);
            const StepResult &sweep = u.steps[2];
            QCOMPARE(sweep.limit, std::string("lock ≤ 50 ms, at most 2 points unlocked"));
            QVERIFY2(QRegularExpression("^20 of 31 locked, slowest [0-9]+\\.[0-9]{2} ms$")
                         .match(QString::fromStdString(sweep.measured))
                         .hasMatch(),
                     sweep.measured.c_str());
            QCOMPARE(sweep.message, std::string("11 points not locked within 50 ms (at most 2 "
                                                "allowed), first at 112.000 MHz"));
            QCOMPARE(sweep.value, std::optional<double>(11));
            QCOMPARE(sweep.points.size(), std::size_t{31});
            QCOMPARE(sweep.points.front().frequencyKHz, 100000);
            QCOMPARE(sweep.points.back().frequencyKHz, 130000);
            QCOMPARE(sweep.points.back().oscillatorKHz, 168000);
            QVERIFY(!sweep.points[12].locked && sweep.points[12].answered);
            QVERIFY(sweep.points[11].locked && sweep.points[23].locked);
        }
        {
            OpenSelector s = Selector("absent");
            Recorder observer;
            const UnitResult u = Run(s.bus(), DefaultPlan(), observer);
            QCOMPARE(u.steps[0].message, std::string("the chip did not answer at 0xC2"));
            QCOMPARE(u.steps[1].measured, std::string("no answer"));
            QCOMPARE(u.steps[2].message,
                     std::string("no answer at 31 points, first at 100.000 MHz"));
            QCOMPARE(u.steps[3].message,
                     std::string("the bytes 0x0B 0xB8 0x80 0x01 were not acknowledged"));
        }
    }

    // The limits and what was measured as numbers with units, beside their words.
    void numbersBesideTheWords()
    {
        OpenSelector s = Selector("adc=5,unlock=150000-160000");
        Recorder observer;
        const UnitResult u = Run(s.bus(), DefaultPlan(), observer);
        const StepResult &tune = u.steps[1];
        QCOMPARE(tune.limits.lockMs, std::optional<double>(50));
        QCOMPARE(tune.limits.adcMin, std::optional<int>(2));
        QCOMPARE(tune.limits.adcMax, std::optional<int>(4));
        QVERIFY(!tune.limits.maxUnlocked);
        QCOMPARE(tune.measurements.frequencyKHz, std::optional<std::int32_t>(100000));
        QCOMPARE(tune.measurements.adc, std::optional<int>(5));
        QVERIFY(tune.measurements.lockTimeMs && *tune.measurements.lockTimeMs > 0);
        const StepResult &sweep = u.steps[2];
        QCOMPARE(sweep.limits.lockMs, std::optional<double>(50));
        QCOMPARE(sweep.limits.maxUnlocked, std::optional<int>(2));
        QVERIFY(!sweep.limits.adcMin && !sweep.limits.adcMax);
        QCOMPARE(sweep.measurements.lockedPoints, std::optional<int>(20));
        QCOMPARE(sweep.measurements.unlockedPoints, std::optional<int>(11));
        QVERIFY(sweep.measurements.slowestLockMs);
        QVERIFY(!sweep.measurements.adc);
        const StepResult &answers = u.steps[0];
        QVERIFY(!answers.limits.lockMs && !answers.measurements.frequencyKHz);
    }

    // The allowed ranges take the unlocked points out of the count; the same points outside
    // them fail the step.
    void allowedRanges()
    {
        TestPlan plan = DefaultPlan();
        auto &sweep = std::get<SweepStep>(plan.steps[2].what);
        sweep.allowedUnlocked = {{112000, 122000}};
        OpenSelector s = Selector("unlock=150000-160000");
        Recorder observer;
        UnitResult u = Run(s.bus(), plan, observer);
        QCOMPARE(Verdicts(u), QString("PASS PASS PASS PASS"));
        QCOMPARE(u.steps[2].value, std::optional<double>(0));
        QCOMPARE(u.steps[2].limit, std::string("lock ≤ 50 ms, at most 2 points unlocked "
                                               "outside 112.000-122.000 MHz"));

        // One point short at the top: 122000 counts, and so do... only it: 1 <= 2, a pass;
        // with none allowed beyond the ranges it fails.
        sweep.allowedUnlocked = {{112000, 121000}};
        sweep.maxUnlocked = 0;
        OpenSelector again = Selector("unlock=150000-160000");
        u = Run(again.bus(), plan, observer);
        QCOMPARE(Verdicts(u), QString("PASS PASS FAIL PASS"));
        QCOMPARE(u.steps[2].limit, std::string("lock ≤ 50 ms, at most 0 points unlocked "
                                               "outside 112.000-121.000 MHz"));
        QCOMPARE(u.steps[2].message, std::string("1 point not locked within 50 ms (at most 0 "
                                                 "allowed), at 122.000 MHz"));
    }

    // The observer hears each step start, each point and each step end, in order.
    void observerSeesEveryPoint()
    {
        OpenSelector s = Selector("");
        Recorder observer;
        Run(s.bus(), DefaultPlan(), observer);
        QStringList expected{"S0", "F0 PASS", "S1", "P1", "F1 PASS", "S2"};
        for (int i = 0; i < 31; ++i)
            expected << "P2";
        expected << "F2 PASS"
                 << "S3"
                 << "F3 PASS";
        QCOMPARE(observer.events, expected);
    }

    // The power-on flag is read from the run's first status byte, whichever step read it; a
    // second run on a selector left powered finds it cleared.
    void resetFlag()
    {
        TestPlan plan = DefaultPlan();
        std::swap(plan.steps[0], plan.steps[1]); // the tune reads first
        plan.steps.pop_back();                   // left locked at the sweep's last point
        OpenSelector s = Selector("");
        Recorder observer;
        UnitResult u = Run(s.bus(), plan, observer);
        QCOMPARE(Verdicts(u), QString("PASS PASS PASS"));

        u = Run(s.bus(), DefaultPlan(), observer);
        QCOMPARE(Verdicts(u), QString("FAIL PASS PASS PASS"));
        QCOMPARE(u.steps[0].measured, std::string("answered, status 0x42"));
        QCOMPARE(u.steps[0].message,
                 std::string("no power-on flag in the run's first status byte 0x42: the "
                             "selector was not powered up for this test"));
        QCOMPARE(UnitExitCode(u), 3);
    }

    // The port lost in the middle of a sweep: the points before it stay, none is judged, the
    // step after it is not run. With a settle time past each lock, every point is one write
    // and one status read, so lose-after=6 leaves three points.
    void lostInSweep()
    {
        TestPlan plan = DefaultPlan();
        plan.steps.erase(plan.steps.begin(), plan.steps.begin() + 2);
        plan.settle = 10ms;
        // A limit no pause of a loaded machine reaches: an unproven lock would tune again.
        std::get<SweepStep>(plan.steps[0].what).lockLimit = 5s;
        OpenSelector s = Selector("lose-after=6");
        Recorder observer;
        const UnitResult u = Run(s.bus(), plan, observer);
        QCOMPARE(Verdicts(u), QString("INCOMPLETE NOT RUN"));
        const StepResult &sweep = u.steps[0];
        QCOMPARE(sweep.points.size(), std::size_t{3});
        QCOMPARE(sweep.measured, std::string("3 of 31 points measured"));
        QVERIFY(!sweep.value);
        QVERIFY2(QString::fromStdString(u.stopReason)
                     .startsWith("the connection to the selector was lost: "),
                 u.stopReason.c_str());
        QCOMPARE(sweep.message, u.stopReason);
        QCOMPARE(u.stopped, false);
        QCOMPARE(observer.events, QStringList({"S0", "P0", "P0", "P0", "F0 INCOMPLETE"}));
        QCOMPARE(UnitExitCode(u), 1);
    }

    // A transaction the device refused while staying open asked nothing of the chip: the run
    // stops there as incomplete with the device's words, is never judged, and the chip is not
    // called silent. With a settle time past each lock, every tune is one write and one status
    // read: 1 the status read; 2 the tune's write, 3 its status read (locked); 4..65 the
    // sweep's 31 writes and reads; 66 the write step.
    void refusedTransaction_data()
    {
        QTest::addColumn<int>("carried");
        QTest::addColumn<QString>("verdicts");
        QTest::addColumn<int>("points"); // of the step the run stopped in
        QTest::addColumn<QString>("measured");
        QTest::newRow("the first status read")
            << 0 << "INCOMPLETE NOT RUN NOT RUN NOT RUN" << 0 << "";
        QTest::newRow("the tune's write") << 1 << "PASS INCOMPLETE NOT RUN NOT RUN" << 0 << "";
        QTest::newRow("the tune's status read")
            << 2 << "PASS INCOMPLETE NOT RUN NOT RUN" << 0 << "";
        // Three points carried, the fourth point's write refused.
        QTest::newRow("the sweep's fourth write")
            << 9 << "PASS PASS INCOMPLETE NOT RUN" << 3 << "3 of 31 points measured";
        QTest::newRow("the write step") << 65 << "PASS PASS PASS INCOMPLETE" << 0 << "";
    }
    void refusedTransaction()
    {
        QFETCH(int, carried);
        QFETCH(QString, verdicts);
        QFETCH(int, points);
        QFETCH(QString, measured);
        OpenSelector s = Selector("");
        RefusingBus bus(s.bus(), carried);
        Recorder observer;
        TestPlan plan = DefaultPlan();
        // Each point one write and one read: the settle outlasts every lock, and the limits
        // leave a loaded machine's pauses no way to leave a lock unproven (which tunes again
        // and moves the transaction counted).
        plan.settle = 10ms;
        std::get<TuneStep>(plan.steps[1].what).lockLimit = 5s;
        std::get<SweepStep>(plan.steps[2].what).lockLimit = 5s;
        const UnitResult u = Run(bus, plan, observer);
        QCOMPARE(Verdicts(u), verdicts);
        QCOMPARE(QString(VerdictId(u.verdict)), QString("INCOMPLETE"));
        const std::string reason = "the bus refused a transaction: The address 0x61 is taken by "
                                   "a kernel driver (I2C_SLAVE: EBUSY).";
        QCOMPARE(u.stopReason, reason);
        QCOMPARE(u.stopped, false);
        QCOMPARE(u.chipSilent, false);
        QCOMPARE(UnitExitCode(u), 1);
        const auto stop = std::find_if(u.steps.begin(), u.steps.end(), [](const StepResult &r) {
            return r.verdict == Verdict::Incomplete;
        });
        QVERIFY(stop != u.steps.end());
        QCOMPARE(stop->message, reason);
        QCOMPARE(stop->adapterError, std::string("EBUSY: Device or resource busy"));
        QCOMPARE(stop->points.size(), std::size_t(points));
        QCOMPARE(QString::fromStdString(stop->measured), measured);
        QVERIFY(!stop->value);
        // The fault was the run's to tell: none is left for the program to say again.
        QVERIFY(!bus.TakeFault());
    }

    // A wait cut short (Ctrl+C, Stop) in the sweep: stopped, exit 130, the points kept.
    void stoppedInSweep()
    {
        OpenSelector s = Selector("");
        Recorder observer;
        // Stop pressed once four of the sweep's points are in.
        const WaitUntil cut = [&observer](std::chrono::steady_clock::time_point t) {
            return observer.events.count("P2") < 4 && SleepUntilPlain(t);
        };
        const TestPlan plan = DefaultPlan();
        const UnitResult u = Run(s.bus(), plan, observer, cut);
        QCOMPARE(Verdicts(u), QString("PASS PASS INCOMPLETE NOT RUN"));
        QCOMPARE(u.steps[2].points.size(), std::size_t{4});
        QCOMPARE(u.stopped, true);
        QCOMPARE(u.stopReason, std::string("the run was stopped before its end"));
        QCOMPARE(UnitExitCode(u), 130);
    }

    // Stopped after a step failed: the failure stands, the unit fails, and the stop is said.
    void stoppedAfterFail()
    {
        OpenSelector s = Selector("slow=20"); // "Lock 100" fails, the sweep passes
        Recorder observer;
        const WaitUntil cut = [&observer](std::chrono::steady_clock::time_point t) {
            return observer.events.count("P2") < 4 && SleepUntilPlain(t);
        };
        const UnitResult u = Run(s.bus(), DefaultPlan(), observer, cut);
        QCOMPARE(Verdicts(u), QString("PASS FAIL INCOMPLETE NOT RUN"));
        QCOMPARE(u.verdict, Verdict::Fail);
        QCOMPARE(u.stopped, true);
        QCOMPARE(u.stopReason, std::string("the run was stopped before its end"));
        QCOMPARE(u.FirstFailure()->name, std::string("Lock 100"));
        QCOMPARE(UnitExitCode(u), 3);
    }

    // A write step's prompt: the operator says yes, says no (the step fails with the answer
    // recorded), or stops the run there.
    void prompt_data()
    {
        QTest::addColumn<OperatorAnswer>("answer");
        QTest::addColumn<QString>("verdicts");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("yes") << OperatorAnswer::Yes << "PASS PASS PASS PASS"
                             << "acknowledged, the operator answered yes"
                             << "" << 0;
        QTest::newRow("no") << OperatorAnswer::No << "PASS PASS PASS FAIL"
                            << "acknowledged, the operator answered no"
                            << "the operator answered no to \"Read the P0 voltage\"" << 3;
        QTest::newRow("stop") << OperatorAnswer::Stop << "PASS PASS PASS INCOMPLETE"
                              << "acknowledged"
                              << "the operator stopped the run at the prompt" << 130;
    }
    void prompt()
    {
        QFETCH(OperatorAnswer, answer);
        QFETCH(QString, verdicts);
        QFETCH(QString, measured);
        QFETCH(QString, message);
        QFETCH(int, exitCode);
        TestPlan plan = DefaultPlan();
        std::get<WriteStep>(plan.steps[3].what).prompt = "Read the P0 voltage";
        std::get<WriteStep>(plan.steps[3].what).pause = 1ms;
        OpenSelector s = Selector("");
        Recorder observer;
        observer.answer = answer;
        const UnitResult u = Run(s.bus(), plan, observer);
        QCOMPARE(observer.prompts, QStringList{"Read the P0 voltage"});
        QCOMPARE(Verdicts(u), verdicts);
        QCOMPARE(QString::fromStdString(u.steps[3].measured), measured);
        QCOMPARE(QString::fromStdString(u.steps[3].message), message);
        QCOMPARE(UnitExitCode(u), exitCode);
    }

    // A write the chip does not take has no prompt after it: the selector holds none of it.
    void noPromptAfterFailedWrite()
    {
        TestPlan plan = DefaultPlan();
        std::get<WriteStep>(plan.steps[3].what).prompt = "Read the P0 voltage";
        OpenSelector s = Selector("absent");
        Recorder observer;
        const UnitResult u = Run(s.bus(), plan, observer);
        QVERIFY(observer.prompts.isEmpty());
        QCOMPARE(u.steps[3].verdict, Verdict::Fail);
    }

    // A status read that ends after the limit proves nothing of a lock it saw: the tune is
    // tried again from where the loop was, and judged only on a read that proves it. With the
    // settle time past the lock, the transactions are 1 the status read, 2 the tune's write,
    // 3 its read, 4 and 5 the tune away and its read, 6 the write back, 7 its read, 8 to 11 the
    // third try. A stall of 60 ms ends a read that began at 10 ms at 70 ms, past the 50 ms.
    void lateRead_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("verdicts");
        QTest::addColumn<QString>("message"); // a pattern
        QTest::newRow("no stall") << ""
                                  << "PASS PASS"
                                  << "^$";
        // The first try's read ends late; the write back stalls, its read does not.
        QTest::newRow("the first read late") << "stall=60@3"
                                             << "PASS PASS"
                                             << "^$";
        // Every read late: after three tries the step is incomplete, with what was measured.
        QTest::newRow("every read late")
            << "stall=60@1"
            << "PASS INCOMPLETE"
            << "^the lock within 50 ms is not proven after 3 tries: the first status read that "
               "saw the lock began at [0-9]+\\.[0-9]{2} ms and ended at [0-9]+\\.[0-9]{2} ms$";
        // A loop that locks after 148 ms is proven late by a read begun at the limit or after.
        QTest::newRow("a slow loop")
            << "slow=20"
            << "PASS FAIL"
            << "^not locked within 50 ms: the status read begun at [0-9]+\\.[0-9]{2} ms saw no "
               "lock$";
        // Locked 740 ms after the write: the read begun at 70 ms saw none.
        QTest::newRow("a slow loop, every read late")
            << "slow=100,stall=60@1"
            << "PASS FAIL"
            << "^not locked within 50 ms: the status read begun at [0-9]+\\.[0-9]{2} ms saw no "
               "lock$";
    }
    void lateRead()
    {
        QFETCH(QString, fault);
        QFETCH(QString, verdicts);
        QFETCH(QString, message);
        OpenSelector s = Selector(fault);
        Recorder observer;
        const UnitResult u =
            Run(s.bus(), SettledPlan(Step("Lock 100", TuneStep{100000, 50ms})), observer);
        QCOMPARE(Verdicts(u), verdicts);
        const StepResult &tune = u.steps[1];
        QVERIFY2(Matches(tune.message, qPrintable(message)), tune.message.c_str());
        QCOMPARE(tune.points.size(), std::size_t{1});
        if (tune.verdict == Verdict::Pass) {
            QVERIFY(tune.points[0].locked && tune.points[0].lockTimeMs <= 50);
            QVERIFY(tune.value && *tune.value <= 50);
        }
        if (tune.verdict == Verdict::Incomplete) {
            // Not judged, not stopped by anyone: the unit is incomplete, exit code 1.
            QVERIFY(!tune.value);
            QCOMPARE(u.stopReason, tune.message);
            QCOMPARE(u.stopped, false);
            QCOMPARE(UnitExitCode(u), 1);
        }
    }

    // A sweep's points left unproven: the step is judged only where every way they could go
    // gives the same verdict.
    void lateReadInSweep_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("maxUnlocked");
        QTest::addColumn<QString>("verdicts");
        QTest::addColumn<QString>("message"); // a pattern
        // Both points unproven, none allowed unlocked: either may have failed.
        QTest::newRow("unproven, none allowed")
            << "stall=60@1" << 0 << "PASS INCOMPLETE"
            << "^2 points with their lock within 50 ms not proven after 3 tries, first at "
               "100\\.000 MHz: the first status read that saw the lock began at [0-9]+\\.[0-9]{2} "
               "ms and ended at [0-9]+\\.[0-9]{2} ms$";
        // Even both unlocked would pass.
        QTest::newRow("unproven, both allowed") << "stall=60@1" << 2 << "PASS PASS"
                                                << "^$";
        // The first point proven unlocked (a read begun at 70 ms saw none), the second
        // unproven: one failure is proven, and fails the step whatever the other did.
        QTest::newRow("one proven unlocked")
            << "stall=60@1,unlock=138000-138000" << 0 << "PASS FAIL"
            << "^1 point not locked within 50 ms \\(at most 0 allowed\\), at 100\\.000 MHz; 1 "
               "point with its lock within 50 ms not proven after 3 tries, at 101\\.000 MHz: ";
    }
    void lateReadInSweep()
    {
        QFETCH(QString, fault);
        QFETCH(int, maxUnlocked);
        QFETCH(QString, verdicts);
        QFETCH(QString, message);
        OpenSelector s = Selector(fault);
        Recorder observer;
        const UnitResult u =
            Run(s.bus(), SettledPlan(Step("Sweep", TwoPoints(maxUnlocked))), observer);
        QCOMPARE(Verdicts(u), verdicts);
        QCOMPARE(u.steps[1].points.size(), std::size_t{2});
        QVERIFY2(Matches(u.steps[1].message, qPrintable(message)), u.steps[1].message.c_str());
    }

    // A point's power-on flag is kept when any of its reads saw it, though the chip clears it
    // once read: the tune right after power-on, read until it locks (148 ms with slow=20).
    void resetSeenInAnyRead()
    {
        TestPlan plan = SettledPlan(Step("Sweep", TwoPoints(2)));
        plan.steps.erase(plan.steps.begin()); // the sweep's first read is the run's first
        plan.settle = 0ms;
        OpenSelector s = Selector("slow=20");
        Recorder observer;
        const UnitResult u = Run(s.bus(), plan, observer);
        const auto &points = u.steps[0].points;
        QCOMPARE(points.size(), std::size_t{2});
        QCOMPARE(points[0].resetSeen, true);
        QCOMPARE(points[0].sb & 0x80, 0); // the last byte no longer shows it
        QCOMPARE(points[1].resetSeen, false);
    }

    // A stuck adapter's errno is said with the missing answer, and kept on its own.
    void adapterError_data()
    {
        QTest::addColumn<int>("carried");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("the status read")
            << 0 << 0
            << "the chip did not answer at 0xC2; the adapter said ETIMEDOUT: Connection timed out";
        QTest::newRow("the tune") << 1 << 1
                                  << "the chip did not answer at 100.000 MHz; the adapter said "
                                     "ETIMEDOUT: Connection timed out";
        QTest::newRow("the sweep") << 3 << 2
                                   << "no answer at 31 points, first at 100.000 MHz; the "
                                      "adapter said ETIMEDOUT: Connection timed out";
        QTest::newRow("the write step") << 65 << 3
                                        << "the bytes 0x0B 0xB8 0x80 0x01 were not acknowledged; "
                                           "the adapter said ETIMEDOUT: Connection timed out";
    }
    void adapterError()
    {
        QFETCH(int, carried);
        QFETCH(int, step);
        QFETCH(QString, message);
        OpenSelector s = Selector("");
        TimedOutBus bus(s.bus(), carried);
        Recorder observer;
        TestPlan plan = DefaultPlan();
        plan.settle = 10ms; // each tune one write and one read: the counts above
        const UnitResult u = Run(bus, plan, observer);
        const StepResult &r = u.steps[static_cast<std::size_t>(step)];
        QCOMPARE(r.verdict, Verdict::Fail);
        QCOMPARE(QString::fromStdString(r.message), message);
        QCOMPARE(r.adapterError, std::string("ETIMEDOUT: Connection timed out"));
        if (step > 0)
            QCOMPARE(u.steps[0].adapterError, std::string());
    }

    // A stop is seen between transactions, not only inside a wait: a plan of status reads and
    // writes, none of which waits, stops at the step after the cut.
    void stopBetweenTransactions()
    {
        TestPlan plan;
        plan.name = "Many";
        for (int i = 0; i < 100; ++i) {
            plan.steps.push_back(Step("Answers", AnswersStep{false}));
            plan.steps.push_back(Step("Ports", WriteStep{{0x0B, 0xB8, 0x80, 0x01}, 0ms, {}}));
        }
        OpenSelector s = Selector("");
        Recorder observer;
        int calls = 0;
        // Ctrl+C once the fifth wait has been asked for: every later one is cut short.
        const WaitUntil cut = [&calls](std::chrono::steady_clock::time_point) {
            return ++calls <= 5;
        };
        const UnitResult u = Run(s.bus(), plan, observer, cut);
        QCOMPARE(u.verdict, Verdict::Incomplete);
        QCOMPARE(u.stopped, true);
        QCOMPARE(UnitExitCode(u), 130);
        const auto incomplete = std::find_if(u.steps.begin(), u.steps.end(), [](const auto &r) {
            return r.verdict == Verdict::Incomplete;
        });
        QVERIFY(incomplete != u.steps.end());
        QVERIFY2(incomplete - u.steps.begin() <= 5,
                 qPrintable(QString::number(incomplete - u.steps.begin())));
        QCOMPARE(u.steps.back().verdict, Verdict::NotRun);
    }

    // repower=MS: the bus idle between two units powers the simulated chip up again, so each
    // run finds the power-on flag, as each unit on a real line does (without it the second run
    // fails "Answers": resetFlag above). Whatever idles within a run, the plan passes.
    void freshUnitPerRun()
    {
        OpenSelector s = Selector("repower=200");
        Recorder observer;
        for (int unit = 0; unit < 2; ++unit) {
            const UnitResult u = Run(s.bus(), DefaultPlan(), observer);
            QCOMPARE(Verdicts(u), QString("PASS PASS PASS PASS"));
            QCOMPARE(u.steps[0].measured, std::string("answered, status 0x82"));
            std::this_thread::sleep_for(200ms); // the next unit put in the fixture
        }
    }
};

QTEST_APPLESS_MAIN(TestRunner)
#include "tst_runner.moc"
