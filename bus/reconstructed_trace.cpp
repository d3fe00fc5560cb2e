// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/reconstructed_trace.h"

#include <algorithm>
#include <chrono>

namespace {

using std::chrono::microseconds;

// Standard mode, 100 kHz: SCL 5 us low and 5 us high (at least 4.7 us and 4.0 us).
constexpr microseconds HalfPeriod{5};
// SDA changes this long after SCL falls, well inside the low half, so the data is set up long
// before the next rising edge (250 ns is enough in standard mode).
constexpr microseconds DataHold{2};
// Between a stop and the next start the bus stays free at least 4.7 us.
constexpr microseconds BusFree{5};

constexpr char Comment[] = "Waveform reconstructed from the I2C transactions, not sampled: "
                           "ideal standard-mode timing (100 kHz) placed at the time each "
                           "transaction started; only the bytes and acknowledges are real.";

// Draws one transaction's waveform into the writer, edge by edge, from a starting time on.
class Pen
{
public:
    Pen(VcdWriter &writer, long long atMicroseconds) : writer_(writer), t_(atMicroseconds) {}

    // SDA falls while SCL is high; SCL follows half a period later.
    void Start()
    {
        writer_.Change(VcdWriter::Sda, false, t_);
        t_ += HalfPeriod.count();
        writer_.Change(VcdWriter::Scl, false, t_);
    }

    // One clock: SDA set while SCL is low, read by the receiver on the rising edge.
    void Bit(bool level)
    {
        writer_.Change(VcdWriter::Sda, level, t_ + DataHold.count());
        t_ += HalfPeriod.count();
        writer_.Change(VcdWriter::Scl, true, t_);
        t_ += HalfPeriod.count();
        writer_.Change(VcdWriter::Scl, false, t_);
    }

    void Byte(std::uint8_t value)
    {
        for (int i = 7; i >= 0; --i)
            Bit(((value >> i) & 1) != 0);
    }

    // The acknowledge clock: the receiver pulls SDA low, or leaves it high.
    void Acknowledge(bool acknowledged) { Bit(!acknowledged); }

    // SDA low while SCL is low, SCL rises, then SDA rises while SCL is high.
    void Stop()
    {
        writer_.Change(VcdWriter::Sda, false, t_ + DataHold.count());
        t_ += HalfPeriod.count();
        writer_.Change(VcdWriter::Scl, true, t_);
        t_ += HalfPeriod.count();
        writer_.Change(VcdWriter::Sda, true, t_);
    }

    long long time() const { return t_; }

private:
    VcdWriter &writer_;
    long long t_; // microseconds since the trace started
};

std::uint8_t AddressByte(std::uint8_t address, bool read)
{
    return static_cast<std::uint8_t>((address << 1) | (read ? 1 : 0));
}

} // namespace

ReconstructedTraceMaster::ReconstructedTraceMaster(BusMaster &inner, const std::string &path)
    : inner_(inner), writer_(path, "i2c", {"SCL", "SDA"}, {true, true}, Comment)
{
}

long long ReconstructedTraceMaster::StartAt(long long now) const
{
    // A transaction that took less time than its standard-mode waveform (a fast adapter, a
    // simulated bus) would overlap the next one; it is moved on so that the waveforms follow
    // each other, each a whole transaction.
    return std::max(now, busFreeAt_);
}

bool ReconstructedTraceMaster::Write(std::uint8_t address, std::span<const std::uint8_t> data)
{
    const long long startedAt = writer_.Now();
    const bool acknowledged = inner_.Write(address, data);

    Pen pen(writer_, StartAt(startedAt));
    pen.Start();
    pen.Byte(AddressByte(address, false));
    if (acknowledged) {
        pen.Acknowledge(true);
        for (const std::uint8_t b : data) {
            pen.Byte(b);
            pen.Acknowledge(true);
        }
    } else {
        // The outcome says only that the last byte was not acknowledged, not which byte was
        // the first to go unanswered. Nearly always nobody answers the address at all, and an
        // adapter stops at the first missing acknowledge; so the trace shows the address not
        // acknowledged and the stop, and none of the data bytes.
        pen.Acknowledge(false);
    }
    pen.Stop();
    busFreeAt_ = pen.time() + BusFree.count();
    return acknowledged;
}

BusMaster::ReadResult ReconstructedTraceMaster::Read(std::uint8_t address)
{
    const long long startedAt = writer_.Now();
    const ReadResult result = inner_.Read(address);

    Pen pen(writer_, StartAt(startedAt));
    pen.Start();
    pen.Byte(AddressByte(address, true));
    pen.Acknowledge(result.acknowledged);
    // With nobody answering, an adapter stops after the address; the value it reports is the
    // released line's and never went over the bus. After the last byte of a read the master
    // leaves SDA high on the ninth clock (no acknowledge), which tells the chip to release the
    // line for the stop; the panel's own parallel-port code acknowledges it instead.
    if (result.acknowledged) {
        pen.Byte(result.value);
        pen.Acknowledge(false);
    }
    pen.Stop();
    busFreeAt_ = pen.time() + BusFree.count();
    return result;
}

std::optional<std::string> ReconstructedTraceMaster::TakeFault()
{
    if (auto f = inner_.TakeFault())
        return f;
    return writer_.TakeFault();
}
