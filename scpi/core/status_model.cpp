// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/status_model.h"

#include <utility>

namespace {

// Code ranges map to ESR class bits: -223 falls in -200..-299 and sets ExecutionErrorBit. Zero and
// positive codes set no bit.
std::uint8_t ClassBit(int code)
{
    if (code <= -100 && code > -200)
        return StatusModel::CommandErrorBit;
    if (code <= -200 && code > -300)
        return StatusModel::ExecutionErrorBit;
    if (code <= -300 && code > -400)
        return StatusModel::DeviceErrorBit;
    if (code <= -400 && code > -500)
        return StatusModel::QueryErrorBit;
    return 0;
}

} // namespace

void StatusModel::Push(ScpiError error)
{
    // The class bit is set even when the error is then lost to an overflow.
    esr_ |= ClassBit(error.code);
    if (queue_.size() < QueueLength) {
        queue_.push_back(std::move(error));
        return;
    }
    // SCPI: the newest entry gives way to the overflow, so what came first stays readable.
    esr_ |= ClassBit(QueueOverflow);
    queue_.back() = {QueueOverflow, {}};
}

ScpiError StatusModel::Next()
{
    if (queue_.empty())
        return {};
    ScpiError e = std::move(queue_.front());
    queue_.pop_front();
    return e;
}

std::uint8_t StatusModel::TakeEsr() { return std::exchange(esr_, 0); }

// Built fresh on each call from the queue and the registers. MasterSummary is set when any bit
// passes sre_, and SetSre strips that bit so it cannot enable itself.
std::uint8_t StatusModel::Stb() const
{
    std::uint8_t stb = 0;
    if (!queue_.empty())
        stb |= ErrorAvailable;
    if (questionable_.Summary())
        stb |= QuestionableSummary;
    if (operation_.Summary())
        stb |= OperationSummary;
    if (esr_ & ese_)
        stb |= EventSummary;
    if (stb & sre_)
        stb |= MasterSummary;
    return stb;
}

void StatusModel::Clear()
{
    // Only events and the queue are cleared; the enable registers keep their values.
    queue_.clear();
    esr_ = 0;
    operation_.ClearEvent();
    questionable_.ClearEvent();
}
