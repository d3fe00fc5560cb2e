// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"
#include "bus/vcd_writer.h"

#include <string>

// Traces a bus master whose lines cannot be sampled: an I2C adapter does the bit work itself
// and hands back only whole transactions. Each transaction goes on to the master beneath; the
// trace gets the ideal two-wire waveform of it (standard mode, 100 kHz), rebuilt from its
// bytes and outcome and placed at the time it started. sigrok and PulseView decode it like a
// trace sampled on the parallel port; the file's header says it is reconstructed, so nobody
// takes its edges for measured ones.
//
// The trace is a help, never a reason to stop working: every transaction reaches the master
// beneath whether or not the file can be written.
class ReconstructedTraceMaster : public BusMaster
{
public:
    ReconstructedTraceMaster(BusMaster &inner, const std::string &path);

    bool IsOpen() const { return writer_.IsOpen(); }

    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override;
    ReadResult Read(std::uint8_t address) override;
    // The master's own faults first, then the trace file's.
    std::optional<std::string> TakeFault() override;
    bool DeviceOpen() const override { return inner_.DeviceOpen(); }
    int LastError() const override { return inner_.LastError(); }

private:
    // Where the next waveform may start: its own start time, or just after the previous one
    // when that has not ended yet.
    long long StartAt(long long now) const;

    BusMaster &inner_;
    VcdWriter writer_;
    long long busFreeAt_ = 0; // microseconds: the previous waveform's stop plus the bus free time
};
