// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulated_selector.h"

SimulatedSelector::SimulatedSelector() { UpdateLines(); }

void SimulatedSelector::ApplyFaults(const SelectorFaults &faults)
{
    chip_.SetUnlockRanges(faults.unlock);
    chip_.SetSettlingFactor(faults.settlingFactor);
    if (faults.adc)
        chip_.SetAdc(*faults.adc);
    if (faults.writeAddress)
        chip_.SetWriteAddress(static_cast<std::uint8_t>(*faults.writeAddress));
    if (faults.absent)
        chip_.SetPresent(false);
    chip_.SetMuteAfter(faults.muteAfter);
    if (faults.loseAfter) {
        std::optional<std::chrono::milliseconds> back;
        if (faults.backAfterMs)
            back = std::chrono::milliseconds(*faults.backAfterMs);
        loss_.Arm(*faults.loseAfter, back);
    }
    if (faults.stallMs)
        stall_ = std::chrono::milliseconds(*faults.stallMs);
    stallEvery_ = faults.stallEvery;
    if (faults.repowerMs)
        repowerAfter_ = std::chrono::milliseconds(*faults.repowerMs);
}

void SimulatedSelector::AtStart()
{
    // A unit taken off the line and the next put on: the bus lay idle that long.
    if (repowerAfter_ && lastStop_ && chip_.now() - *lastStop_ >= *repowerAfter_)
        chip_.PowerUp();
}

void SimulatedSelector::AtStop()
{
    ++stops_;
    // A busy host: the transaction is on the wire, and the program that made it runs again
    // only later, so it sees its end late. Real time, as the program's own clock is.
    if (stall_ && stops_ % stallEvery_ == 0)
        stallWait_(*stall_);
    lastStop_ = chip_.now();
}

std::uint8_t SimulatedSelector::ReadPort(std::uint16_t address)
{
    // A lost port's driver answers from its copies of the data and control registers.
    if (!loss_.open() && address == PortStatus)
        return LostStatus;
    switch (address) {
    case PortData:
        return data_;
    case PortStatus:
        return WithSdaIn(IdleStatus, sda_);
    case PortControl:
        return control_;
    default:
        return 0xFF; // nothing decodes other addresses
    }
}

void SimulatedSelector::WritePort(std::uint16_t address, std::uint8_t value)
{
    if (!loss_.open())
        return; // nothing reaches the lines
    if (address == PortData)
        data_ = value;
    else if (address == PortControl)
        control_ = value;
    else
        return;
    UpdateLines();
}

void SimulatedSelector::UpdateLines()
{
    // The master's change is seen first; the chip answers a clock edge by changing SDA
    // while SCL is low, which is no start or stop.
    scl_ = MasterSclHigh();
    sda_ = MasterSdaReleased() && !chip_.PullsSdaLow();
    switch (events_.Update(scl_, sda_)) {
    case LineEvents::Event::Start:
        AtStart();
        monitor_.OnStart();
        chip_.OnStart();
        break;
    case LineEvents::Event::Stop:
        monitor_.OnStop();
        chip_.OnStop();
        AtStop();
        break;
    case LineEvents::Event::SclRise:
        monitor_.OnSclRise(sda_);
        chip_.OnSclRise(sda_);
        break;
    case LineEvents::Event::SclFall:
        chip_.OnSclFall();
        break;
    case LineEvents::Event::None:
        break;
    }
    const bool sda = MasterSdaReleased() && !chip_.PullsSdaLow();
    if (sda != sda_) {
        sda_ = sda;
        events_.Update(scl_, sda_); // the chip does not react to its own change
    }
}
