// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/instrument.h"

#include "bus/bus_master.h"
#include "scpi/selector_commands.h"
#include "scpi/status_bits.h"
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
    notInChip_.reset();
    status_.questionable().SetCondition(QuestionableBit::SettingsNotInChip, false);
    band_ = BandLow;
}

void Instrument::RefreshConditions()
{
    status_.questionable().SetCondition(QuestionableBit::DeviceLost, !bus_.DeviceOpen());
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
    Written({ab, db1, db2, cb, bsb, std::chrono::steady_clock::now()}, acknowledged);
    if (!TakeFaults() && !acknowledged)
        NoAnswer("write");
    return acknowledged;
}

void Instrument::Written(const WrittenFrame &frame, bool acknowledged)
{
    written_ = frame;
    if (acknowledged)
        notInChip_.reset();
    else
        notInChip_ = "the last write was not acknowledged";
    StatusRegister &q = status_.questionable();
    q.SetCondition(QuestionableBit::SettingsNotInChip, !acknowledged);
    q.SetCondition(QuestionableBit::NotLocked, true); // the loop settles anew
}

StatusRead Instrument::Read(bool quiet)
{
    const StatusRead r = ReadStatus(bus_, settings_.ab);
    if (r.acknowledged)
        SawStatus(r.SB);
    else
        status_.questionable().SetCondition(QuestionableBit::NotLocked, true);
    if (!TakeFaults() && !r.acknowledged && !quiet)
        NoAnswer("status read");
    return r;
}

void Instrument::SweepPoint(std::uint8_t ab, const ReceiverFrame &frame, const LockResult &r)
{
    // No read means the write failed or the device went; a wait cut short follows a write
    // that went through.
    Written({ab, frame.DB1, frame.DB2, frame.CB, frame.BSB, std::chrono::steady_clock::now()},
            r.interrupted || r.reads > 0);
    SawLockWait(r);
}

void Instrument::SawLockWait(const LockResult &r)
{
    StatusRegister &q = status_.questionable();
    if (r.reads > 0 && r.answered) {
        // The chip clears its flag once read: only the first read can have shown it.
        if (r.resetSeen)
            SawPowerOn();
        if (r.reads > 1 || !r.resetSeen)
            q.SetCondition(QuestionableBit::ChipReset, false);
        powerOnBeforeStart_ = false;
    }
    q.SetCondition(QuestionableBit::NotLocked, !(r.answered && r.locked));
}

void Instrument::SawStatus(std::uint8_t sb)
{
    if (StatusPowerOnReset(sb))
        SawPowerOn();
    else
        status_.questionable().SetCondition(QuestionableBit::ChipReset, false);
    status_.questionable().SetCondition(QuestionableBit::NotLocked, !StatusLocked(sb));
    powerOnBeforeStart_ = false;
}

// The chip has powered up since the status read before: what was written before that read is
// gone from it. A read right after a write cannot tell whether the power-up came before or
// after the write, so it too marks the frame: writing it again settles it. The flag of the
// power-up before the start, seen by the first read, is no news.
void Instrument::SawPowerOn()
{
    StatusRegister &q = status_.questionable();
    if (q.condition() & QuestionableBit::ChipReset) // another power-up: its event latches too
        q.SetCondition(QuestionableBit::ChipReset, false);
    q.SetCondition(QuestionableBit::ChipReset, true);
    if (!written_ || powerOnBeforeStart_ || notInChip_)
        return;
    notInChip_ = "chip reset since the last write";
    q.SetCondition(QuestionableBit::SettingsNotInChip, true);
    status_.Push({DeviceSpecificError, "chip reset: the frame written before is not in the chip"});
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
    if (!bus_.DeviceOpen()) {
        powerOnBeforeStart_ = false;
        status_.questionable().SetCondition(QuestionableBit::ChipReset, false); // out of sight
    }
    RefreshConditions();
    return any;
}

void Instrument::NoAnswer(const std::string &what)
{
    if (!bus_.DeviceOpen()) {
        status_.Push({HardwareMissing, "device lost or not open (" + what + ")"});
        return;
    }
    status_.Push({HardwareMissing,
                  "no acknowledge at " + HexByte(ChipAddress7(settings_.ab)) + " (" + what + ")"});
}
