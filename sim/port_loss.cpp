// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/port_loss.h"

#include <utility>

namespace {

// As PpdevLostFault says it of a real port, with what the user has asked for instead of a
// cable to check.
std::string LostText(long long after, std::optional<std::chrono::milliseconds> backAfter)
{
    std::string text = "Связь с портом модели селектора потеряна (неисправность lose-after=" +
                       std::to_string(after) +
                       ", как у вынутого адаптера LPT): порт закрыт, обмен с селектором "
                       "остановлен. ";
    if (backAfter)
        return text + "Порт появится снова через " + std::to_string(backAfter->count()) +
               " мс, и обмен возобновится сам.";
    return text + "Порт не появится до перезапуска программы: back-after не задан.";
}

} // namespace

void PortLoss::Arm(long long afterTransactions, std::optional<std::chrono::milliseconds> backAfter)
{
    after_ = afterTransactions;
    backAfter_ = backAfter;
}

void PortLoss::BeforeTransaction(time_point now)
{
    // Back first: with back-after=0 the one transaction after the loss still finds it gone.
    if (!open_ && backAfter_ && now - lostAt_ >= *backAfter_)
        open_ = true;
    if (after_ && !happened_ && begun_ >= *after_) {
        happened_ = true;
        open_ = false;
        lostAt_ = now;
        fault_ = LostText(*after_, backAfter_);
    }
    ++begun_;
}

std::optional<std::string> PortLoss::TakeFault() { return std::exchange(fault_, std::nullopt); }
