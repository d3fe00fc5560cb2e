// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The TDA6508/TDA6509 as a bus slave, at the level of line events. It answers on one address
// (set by the voltage on its AS pin), takes divider, control and band-switch bytes, and
// answers status reads. The oscillator bands and the lock rule are a plausible model of a
// selector, not of a particular one; docs/simulated-selector.md describes them.
class Tda6508Model
{
public:
    struct Band
    {
        double lowMHz;
        double highMHz;
    };
    static constexpr Band LowBand{70.0, 200.0};
    static constexpr Band MidBand{170.0, 500.0};
    static constexpr Band HighBand{450.0, 1000.0};
    static constexpr int DefaultAdc = 2;

    // After a write the loop needs time to settle before it reports lock: a fixed part plus a
    // part that grows with the jump of the oscillator frequency, four times faster with the
    // 100 uA charge pump than with 20 uA (docs/simulated-selector.md).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::microseconds SettleBase{500};
    static constexpr std::chrono::microseconds SettlePerMHzAt20uA{50};
    static constexpr std::chrono::microseconds SettlePerMHzAt100uA{10};
    static std::chrono::microseconds SettlingTime(double jumpMHz, bool chargePump100uA);

    // Bus side.
    void OnStart();
    void OnStop();
    void OnSclRise(bool sda);
    void OnSclFall();
    bool PullsSdaLow() const { return pullSda_; }

    // Test and set-up side.
    void SetWriteAddress(std::uint8_t ab) { address_ = static_cast<std::uint8_t>(ab & 0xFE); }
    std::uint8_t writeAddress() const { return address_; }
    void SetPresent(bool present);
    bool present() const { return present_; }
    void SetAdc(int value) { adc_ = value & 0x07; }
    void ForceStatus(std::optional<std::uint8_t> sb) { forcedStatus_ = sb; }
    // Where the chip's time comes from; the steady clock unless a test sets another.
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    std::chrono::steady_clock::time_point now() const { return clock_(); }

    // Faults (docs/simulated-selector.md), none by default. Oscillator frequencies in a range
    // (kHz, both ends included) never lock, whatever the band.
    struct KHzRange
    {
        long long lowKHz;
        long long highKHz;
    };
    void SetUnlockRanges(std::vector<KHzRange> ranges) { unlock_ = std::move(ranges); }
    // The settling time is this many times as long.
    void SetSettlingFactor(double factor) { settlingFactor_ = factor; }
    // After answering this many transactions at its address the chip acknowledges none.
    void SetMuteAfter(std::optional<long long> transactions) { muteAfter_ = transactions; }
    // Power off and on again, as a fresh unit put on the line: the registers and the power-on
    // flag as after power-on, the loop unlocked. What the set-up and the faults gave stays.
    void PowerUp();

    std::uint16_t divider() const { return divider_; }
    std::uint8_t control() const { return control_; }
    std::uint8_t bandSwitch() const { return bandSwitch_; }
    bool powerOnReset() const { return powerOnReset_; }
    double oscillatorMHz() const;
    double oscillatorKHz() const;
    bool locked() const; // in band, and settled since the last write
    std::chrono::steady_clock::time_point lockTime() const { return lockAt_; }
    std::uint8_t StatusByte() const;

private:
    // Idle: waiting for a start. Ignore: addressed to another device, or done; waiting for a
    // start or stop. Read: shifting status bytes out.
    enum class State
    {
        Idle,
        Address,
        Write,
        Read,
        Ignore
    };

    void ByteReceived(std::uint8_t value);
    void Retuned();
    double stepKHz() const;
    bool inBand() const;
    bool inUnlockRange() const;

    // Registers, as after power-on.
    std::uint16_t divider_ = 0;
    std::uint8_t control_ = 0x80;
    std::uint8_t bandSwitch_ = 0;
    bool powerOnReset_ = true;

    std::uint8_t address_ = 0xC2;
    bool present_ = true;
    int adc_ = DefaultAdc;
    std::optional<std::uint8_t> forcedStatus_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    double settledMHz_ = 0; // where the oscillator was before the last write
    bool retuned_ = false;  // the frame being received changed a register
    std::chrono::steady_clock::time_point lockAt_{};
    std::vector<KHzRange> unlock_;
    double settlingFactor_ = 1.0;
    std::optional<long long> muteAfter_;
    long long answered_ = 0; // transactions at the chip's address acknowledged so far

    State state_ = State::Idle;
    int bit_ = 0; // data bits of the current byte clocked so far (0..8)
    unsigned shift_ = 0;
    bool acking_ = false;   // holding SDA low through the ninth clock
    bool readNext_ = false; // the address asked for a read: send once the acknowledge ends
    bool pullSda_ = false;
    // Written bytes come in pairs: DB1 (bit 7 = 0) then DB2, or CB (bit 7 = 1) then BSB.
    bool secondOfPair_ = false;
    bool pairIsDivider_ = false;
    std::uint8_t dividerHigh_ = 0;
    std::uint8_t outByte_ = 0xFF;
    bool masterAcked_ = false;
};
