// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/lpt_registers.h"
#include "sim/bus_monitor.h"
#include "sim/line_events.h"
#include "sim/port_loss.h"
#include "sim/selector_faults.h"
#include "sim/tda6508_model.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

// A parallel port with a selector wired to it as the panel expects:
//   SCL  = data bit 3 (pin 5)
//   SDA  = low when control bit 0 is set (~STROBE pulls it through the diode) or when the
//          chip pulls it; read back in status bit 5 (PaperEnd, pin 12)
// The registers behave as a PC port's do: data and control read back what was written, the
// other status bits hold idle values. The real bus code runs against it unchanged.
class SimulatedSelector : public LptRegisters
{
public:
    // Status bits other than PaperEnd with nothing else plugged in: the three unused low bits
    // read 1, nError and Select high, nAck high, Busy low.
    static constexpr std::uint8_t IdleStatus = 0x5F;
    // What the status register reads while the port is lost: as PpdevPort's with no port,
    // the inputs floating high but the inverted Busy, so SDA reads high.
    static constexpr std::uint8_t LostStatus = 0x7F;

    SimulatedSelector();

    std::uint8_t ReadPort(std::uint16_t address) override;
    void WritePort(std::uint16_t address, std::uint8_t value) override;
    std::optional<std::string> TakeFault() override { return loss_.TakeFault(); }
    void Reconnect() override { loss_.BeforeTransaction(chip_.now()); }
    bool DeviceOpen() const override { return loss_.open(); }

    // Gives the chip and the port the faults (docs/simulated-selector.md); the port's time is
    // the chip's clock.
    void ApplyFaults(const SelectorFaults &faults);

    // How a stall (stall=MS@N) passes: a real sleep unless a test sets another.
    using Stall = std::function<void(std::chrono::milliseconds)>;
    void SetStall(Stall stall) { stallWait_ = std::move(stall); }

    Tda6508Model &chip() { return chip_; }
    const Tda6508Model &chip() const { return chip_; }
    BusMonitor &monitor() { return monitor_; }
    const BusMonitor &monitor() const { return monitor_; }

    bool sclLine() const { return scl_; }
    bool sdaLine() const { return sda_; }

private:
    void UpdateLines();
    bool MasterSclHigh() const { return SclHigh(data_); }
    bool MasterSdaReleased() const { return SdaOutReleased(control_); }

    std::uint8_t data_ = WithScl(0, true); // SCL high at rest
    std::uint8_t control_ = 0x0C;          // INIT and SELECT IN as a BIOS leaves them; SDA released
    bool scl_ = true;
    bool sda_ = true;
    // The faults that act at a transaction's ends: stall=MS@N, repower=MS.
    void AtStart();
    void AtStop();

    LineEvents events_;
    Tda6508Model chip_;
    BusMonitor monitor_;
    PortLoss loss_;
    std::optional<std::chrono::milliseconds> stall_;
    Stall stallWait_ = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
    long long stallEvery_ = 1;
    long long stops_ = 0; // transactions ended so far
    std::optional<std::chrono::milliseconds> repowerAfter_;
    std::optional<std::chrono::steady_clock::time_point> lastStop_;
};
