// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/instrument.h"

#include "bus/bus_master.h"
#include "scpi/selector_commands.h"
#include "text/hex_text.h"

#include <utility>

Instrument::Instrument(BusMaster &bus, InstrumentIdentity identity, Log log)
    : bus_(bus), identity_(std::move(identity)), log_(std::move(log))
{
}

bool Instrument::DeviceOpen() const { return bus_.DeviceOpen(); }

void Instrument::Reset()
{
    settings_ = SelectorSettings{};
    written_.reset();
    band_ = BandLow;
}

bool Instrument::RunCommand(const ProgramUnit &unit, const std::vector<Mnemonic> &header,
                            ClientLink &link, std::optional<std::string> *response)
{
    return RunCommandRow(SelectorCommandRows(), unit, header, response, *this, link);
}

std::uint8_t Instrument::ControlByte() const
{
    const SelectorSettings &s = settings_;
    return s.fields.MakeCB().CB;
}

ReceiverSettings Instrument::Receiver() const
{
    ReceiverSettings r = settings_.receiver;
    r.cb = ControlByte();
    return r;
}

bool Instrument::Write(std::uint8_t ab, std::uint8_t db1, std::uint8_t db2, std::uint8_t cb,
                       std::uint8_t bsb)
{
    const bool acknowledged = WriteFrame(bus_, ab, db1, db2, cb, bsb);
    written_ = WrittenFrame{ab, db1, db2, cb, bsb, std::chrono::steady_clock::now()};
    if (!TakeFaults() && !acknowledged)
        NoAnswer("write");
    return acknowledged;
}

StatusRead Instrument::Read(bool quiet)
{
    const StatusRead r = ReadStatus(bus_, settings_.ab);
    if (!TakeFaults() && !r.acknowledged && !quiet)
        NoAnswer("status read");
    return r;
}

bool Instrument::TakeFaults()
{
    bool any = false;
    while (auto fault = bus_.TakeFault()) {
        log_(*fault);
        // A device that is not open is missing (lost, unplugged, refused); one that is open
        // but faulted (a trace file that cannot be written) is in error.
        if (bus_.DeviceOpen())
            status_.Push({HardwareError, "device fault"});
        else
            status_.Push({HardwareMissing, "device lost or not open"});
        any = true;
    }
    return any;
}

void Instrument::NoAnswer(const std::string &what)
{
    status_.Push({HardwareMissing,
                  "no acknowledge at " + HexByte(ChipAddress7(settings_.ab)) + " (" + what + ")"});
}
