// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/tda6508_model.h"

#include <algorithm>

namespace {
bool dividerValid(unsigned n) { return n > 0 && n <= 0x7FFF; }
} // namespace

void Tda6508Model::SetPresent(bool present)
{
    present_ = present;
    state_ = State::Idle;
    pullSda_ = false;
}

void Tda6508Model::PowerUp()
{
    divider_ = 0;
    control_ = 0x80;
    bandSwitch_ = 0;
    powerOnReset_ = true;
    settledMHz_ = 0;
    retuned_ = false;
    lockAt_ = {};
    state_ = State::Idle;
    pullSda_ = false;
    acking_ = false;
    readNext_ = false;
    secondOfPair_ = false;
}

void Tda6508Model::OnStart()
{
    if (retuned_)
        Retuned(); // a repeated start ends the frame too
    retuned_ = false;
    pullSda_ = false;
    acking_ = false;
    if (!present_) {
        state_ = State::Idle;
        return;
    }
    state_ = State::Address;
    bit_ = 0;
    shift_ = 0;
    secondOfPair_ = false;
}

void Tda6508Model::OnStop()
{
    // The loop starts over once the whole frame is in: the charge pump it settles with may
    // come after the divider.
    if (retuned_)
        Retuned();
    retuned_ = false;
    state_ = State::Idle;
    pullSda_ = false;
    acking_ = false;
}

void Tda6508Model::OnSclRise(bool sda)
{
    switch (state_) {
    case State::Address:
    case State::Write:
        if (!acking_ && bit_ < 8) {
            shift_ = (shift_ << 1) | (sda ? 1u : 0u);
            ++bit_;
        }
        break;
    case State::Read:
        if (bit_ == 8)
            masterAcked_ = !sda; // the master's own acknowledge clock
        break;
    case State::Idle:
    case State::Ignore:
        break;
    }
}

void Tda6508Model::OnSclFall()
{
    switch (state_) {
    case State::Address:
    case State::Write:
        if (acking_) {
            acking_ = false;
            pullSda_ = false;
            bit_ = 0;
            shift_ = 0;
            if (readNext_) {
                readNext_ = false;
                state_ = State::Read;
                outByte_ = StatusByte();
                pullSda_ = (outByte_ & 0x80) == 0;
            }
        } else if (bit_ == 8) {
            ByteReceived(static_cast<std::uint8_t>(shift_ & 0xFF));
        }
        break;
    case State::Read:
        if (bit_ < 8) {
            ++bit_;
            if (bit_ < 8) {
                pullSda_ = ((outByte_ >> (7 - bit_)) & 1) == 0;
            } else {
                pullSda_ = false; // released for the master's acknowledge
                powerOnReset_ = false;
            }
        } else if (masterAcked_) {
            bit_ = 0;
            outByte_ = StatusByte();
            pullSda_ = (outByte_ & 0x80) == 0;
        } else {
            state_ = State::Ignore;
            pullSda_ = false;
        }
        break;
    case State::Idle:
    case State::Ignore:
        break;
    }
}

void Tda6508Model::ByteReceived(std::uint8_t value)
{
    if (state_ == State::Address) {
        if ((value & 0xFE) != address_ || (muteAfter_ && answered_ >= *muteAfter_)) {
            state_ = State::Ignore;
            return;
        }
        ++answered_;
        readNext_ = (value & 0x01) != 0;
        state_ = State::Write;
    } else if (!secondOfPair_) {
        pairIsDivider_ = (value & 0x80) == 0;
        if (pairIsDivider_)
            dividerHigh_ = value & 0x7F;
        else
            control_ = value;
        secondOfPair_ = true;
    } else {
        if (pairIsDivider_)
            divider_ = static_cast<std::uint16_t>((dividerHigh_ << 8) | value);
        else
            bandSwitch_ = value;
        secondOfPair_ = false;
        retuned_ = true;
    }
    acking_ = true;
    pullSda_ = true;
}

// The reference divider's step: 80 for bits 2,1 = 0,0 and 1,0.
double Tda6508Model::stepKHz() const
{
    switch (control_ & 0x06) {
    case 0x06:
        return 62.5; // 64
    case 0x02:
        return 31.25; // 128
    default:
        return 50; // 80
    }
}

// Both exact: the steps are binary fractions of a kHz, and a step / 1000 rounds to the same
// double as its literal in MHz.
double Tda6508Model::oscillatorMHz() const { return divider_ * (stepKHz() / 1000); }

double Tda6508Model::oscillatorKHz() const { return divider_ * stepKHz(); }

std::chrono::microseconds Tda6508Model::SettlingTime(double jumpMHz, bool chargePump100uA)
{
    const auto perMHz = chargePump100uA ? SettlePerMHzAt100uA : SettlePerMHzAt20uA;
    const double jump = jumpMHz < 0 ? -jumpMHz : jumpMHz;
    return SettleBase + std::chrono::microseconds(
                            static_cast<long long>(jump * static_cast<double>(perMHz.count())));
}

// A new divider, reference or band: the loop starts over from where the oscillator was.
void Tda6508Model::Retuned()
{
    const double f = dividerValid(divider_) ? oscillatorMHz() : 0.0;
    auto settling = SettlingTime(f - settledMHz_, (control_ & 0x40) != 0);
    if (settlingFactor_ != 1.0)
        settling = std::chrono::microseconds(
            static_cast<long long>(static_cast<double>(settling.count()) * settlingFactor_));
    lockAt_ = clock_() + settling;
    settledMHz_ = f;
}

bool Tda6508Model::locked() const { return inBand() && !inUnlockRange() && clock_() >= lockAt_; }

bool Tda6508Model::inUnlockRange() const
{
    const double f = oscillatorKHz();
    return std::any_of(unlock_.begin(), unlock_.end(), [f](const KHzRange &r) {
        return f >= static_cast<double>(r.lowKHz) && f <= static_cast<double>(r.highKHz);
    });
}

bool Tda6508Model::inBand() const
{
    if (!dividerValid(divider_))
        return false;
    const Band band = (bandSwitch_ & 0x01) ? LowBand : (bandSwitch_ & 0x02) ? MidBand : HighBand;
    const double f = oscillatorMHz();
    return f >= band.lowMHz && f <= band.highMHz;
}

std::uint8_t Tda6508Model::StatusByte() const
{
    if (forcedStatus_)
        return *forcedStatus_;
    return static_cast<std::uint8_t>((powerOnReset_ ? 0x80 : 0) | (locked() ? 0x40 : 0) |
                                     (adc_ & 0x07));
}
