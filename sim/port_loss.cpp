// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/port_loss.h"

#include "text/words.h"

#include <utility>

namespace {

// As PpdevLostFault says it of a real port, with what the user has asked for instead of a
// cable to check.
std::string LostText(long long after, std::optional<std::chrono::milliseconds> backAfter)
{
    const std::string text =
        TrFormat(Tr("Connection to the port of the selector model lost (the fault lose-after=%lld, "
                    "as of an LPT adapter pulled out): the port is closed, the exchange with the "
                    "selector stopped."),
                 after);
    if (backAfter)
        return text + " " +
               TrFormat(Tr("The port comes back in %lld ms, and the exchange resumes by itself."),
                        static_cast<long long>(backAfter->count()));
    return text + " " +
           Tr("The port does not come back until the program is started again: "
              "back-after is not given.");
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
