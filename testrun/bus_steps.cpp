// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of plain transactions: a status read that must be answered, and bytes written.
#include "testrun/bus_steps.h"

#include "testrun/step_texts.h"
#include "text/hex_text.h"
#include "text/words.h"
#include "tuner/transactions.h"
#include "tuner/tuner_bytes.h"

namespace {

// A missing answer with the adapter's own error beside it: a stuck bus (ETIMEDOUT) is not a
// chip that is missing.
void AddAdapterError(const RunBus &bus, StepResult &result)
{
    result.adapterError = AdapterError(bus);
    if (!result.adapterError.empty())
        result.message += TrFormat(Tr("; the adapter said %s"), result.adapterError.c_str());
}

} // namespace

StepEnd RunAnswers(StepRun &run, const AnswersStep &step, StepResult &result)
{
    const std::string ab = HexByte(run.plan.ab);
    if (!Going(run))
        return StoppedEnd();
    const StatusRead status = ReadStatus(run.bus, run.plan.ab);
    if (auto end = BusEnd(run.bus))
        return *end;
    if (!status.acknowledged) {
        result.measured = Tr("no answer");
        result.verdict = Verdict::Fail;
        result.message = TrFormat(Tr("the chip did not answer at %s"), ab.c_str());
        AddAdapterError(run.bus, result);
        return {};
    }
    result.measured = TrFormat(Tr("answered, status %s"), HexByte(status.SB).c_str());
    result.verdict = Verdict::Pass;
    if (!step.resetFlag)
        return {};
    // The flag is cleared by the first status byte read, whichever step read it.
    const auto &first = run.bus.firstStatus();
    if (!first || !first->acknowledged) {
        result.verdict = Verdict::Fail;
        result.message = Tr("the run's first status read was not answered: the power-on flag "
                            "is unknown");
    } else if (!StatusPowerOnReset(first->value)) {
        result.verdict = Verdict::Fail;
        result.message = TrFormat(Tr("no power-on flag in the run's first status byte %s: the "
                                     "selector was not powered up for this test"),
                                  HexByte(first->value).c_str());
    }
    return {};
}

StepEnd RunWrite(StepRun &run, const WriteStep &step, StepResult &result)
{
    if (!Going(run))
        return StoppedEnd();
    const bool acknowledged = run.bus.Write(ChipAddress7(run.plan.ab), step.bytes);
    if (auto end = BusEnd(run.bus))
        return *end;
    result.measured = acknowledged ? Tr("acknowledged") : Tr("not acknowledged");
    if (!acknowledged) {
        std::string bytes;
        for (const std::uint8_t b : step.bytes)
            bytes += (bytes.empty() ? "" : " ") + HexByte(b);
        result.verdict = Verdict::Fail;
        result.message = TrFormat(Tr("the bytes %s were not acknowledged"), bytes.c_str());
        AddAdapterError(run.bus, result);
        // Whatever the pause and the prompt were for (an instrument reading the port
        // outputs), the selector did not take the bytes: nothing there to wait for.
        return {};
    }
    result.verdict = Verdict::Pass;
    if (step.pause.count() > 0 && !run.waitUntil(std::chrono::steady_clock::now() + step.pause))
        return StoppedEnd();
    if (step.prompt.empty())
        return {};
    if (!Going(run))
        return StoppedEnd();
    switch (run.observer.AskOperator(step.prompt)) {
    case OperatorAnswer::Yes:
        result.measured = Tr("acknowledged, the operator answered yes");
        break;
    case OperatorAnswer::No:
        result.verdict = Verdict::Fail;
        result.measured = Tr("acknowledged, the operator answered no");
        result.message = TrFormat(Tr("the operator answered no to \"%s\""), step.prompt.c_str());
        break;
    case OperatorAnswer::Stop:
        return {StepEnd::Stopped, Tr("the operator stopped the run at the prompt")};
    }
    return {};
}
