// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/status_register.h"

#include <utility>

void StatusRegister::SetCondition(std::uint16_t bits, bool on)
{
    const std::uint16_t before = condition_;
    // Masking with Bits keeps bit 15 zero.
    condition_ = static_cast<std::uint16_t>((on ? before | bits : before & ~bits) & Bits);
    const auto rose = static_cast<std::uint16_t>(condition_ & ~before);
    const auto fell = static_cast<std::uint16_t>(before & ~condition_);
    // Before 0b01, setting 0b10 raises bit 1, and with the default PTR it latches. Clearing it
    // later is a fall, which NTR 0 ignores.
    event_ |= static_cast<std::uint16_t>((rose & ptr_) | (fell & ntr_));
}

std::uint16_t StatusRegister::TakeEvent() { return std::exchange(event_, 0); }

// Condition and event are left as they are.
void StatusRegister::Preset()
{
    enable_ = 0;
    ptr_ = Bits;
    ntr_ = 0;
}
