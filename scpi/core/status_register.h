// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// One of SCPI's status registers, as STATus:OPERation and STATus:QUEStionable are: the
// condition (the instrument's state now), the transition filters that choose which changes of
// it latch into the event register, and the enable mask of its summary bit in the status byte.
// Fifteen bits: bit 15 is always 0.
class StatusRegister
{
public:
    static constexpr std::uint16_t Bits = 0x7FFF;

    // Sets or clears condition bits; a rise that PTR passes, or a fall that NTR passes, sets
    // the bit in the event register.
    void SetCondition(std::uint16_t bits, bool on);
    std::uint16_t condition() const { return condition_; }

    // [:EVENt]?: the register, cleared by reading.
    std::uint16_t TakeEvent();
    std::uint16_t event() const { return event_; }
    // *CLS.
    void ClearEvent() { event_ = 0; }

    std::uint16_t enable() const { return enable_; }
    void SetEnable(std::uint16_t v) { enable_ = v & Bits; }
    std::uint16_t positiveTransition() const { return ptr_; }
    void SetPositiveTransition(std::uint16_t v) { ptr_ = v & Bits; }
    std::uint16_t negativeTransition() const { return ntr_; }
    void SetNegativeTransition(std::uint16_t v) { ntr_ = v & Bits; }

    // STATus:PRESet, and the power-on state: nothing enabled, every rise latched, no fall.
    void Preset();
    // Its summary bit: an enabled event is latched.
    bool Summary() const { return (event_ & enable_) != 0; }

private:
    std::uint16_t condition_ = 0;
    std::uint16_t event_ = 0;
    std::uint16_t enable_ = 0;
    std::uint16_t ptr_ = Bits;
    std::uint16_t ntr_ = 0;
};

// A condition that holds while a command runs (sweeping, waiting): set now, cleared at the end
// of the scope, however the command ends.
class HeldCondition
{
public:
    HeldCondition(StatusRegister &r, std::uint16_t bits) : r_(r), bits_(bits)
    {
        r_.SetCondition(bits_, true);
    }
    ~HeldCondition() { r_.SetCondition(bits_, false); }
    HeldCondition(const HeldCondition &) = delete;
    HeldCondition &operator=(const HeldCondition &) = delete;

private:
    StatusRegister &r_;
    std::uint16_t bits_;
};
