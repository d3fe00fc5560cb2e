// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/device.h"
#include "scpi/core/status_model.h"
#include "tuner/chip_fields.h"
#include "tuner/lock_wait.h"
#include "tuner/receiver.h"
#include "tuner/transactions.h"
#include "tuner/tune.h"
#include "tuner/tuner_bytes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class BusMaster;

// The selector as an instrument: the settings the commands change (the panel's pages), the
// frame last written, the status model, and the bus they act on. The commands
// (scpi/selector_commands.cpp) compute every byte with tuner/; this class runs the
// transactions and turns what the bus reports into errors.
struct SelectorSettings
{
    std::uint8_t ab = ChipFields().defaultAddress; // the panel's default AS choice
    ReceiverSettings receiver; // IF, the two limits, the forced band; its cb is made per use
    MainPageFields fields;     // the reference step and ports are DIVider frames' only
    LockTiming timing;         // LOCK:WAIT? and SWEep?
    bool blockFormat = false;
};

struct WrittenFrame
{
    std::uint8_t ab, db1, db2, cb, bsb;
    std::chrono::steady_clock::time_point at; // the end of the write
};

struct InstrumentIdentity
{
    std::string idn; // *IDN?'s four fields
    // SYSTem:CONNection?'s kind and device: "i2c", "7".
    std::string kind;
    std::string device;
};

class Instrument : public ScpiDevice
{
public:
    using Log = std::function<void(const std::string &)>;

    Instrument(BusMaster &bus, InstrumentIdentity identity, Log log);

    StatusModel &status() override { return status_; }
    SelectorSettings &settings() { return settings_; }
    const InstrumentIdentity &identity() const { return identity_; }
    bool DeviceOpen() const;

    // *IDN?
    std::string Identification() const override { return identity_.idn; }
    // *RST: the panel's defaults; nothing is written to the chip.
    void Reset() override;
    // *TST?: whether the chip answers its status read.
    bool SelfTest() override { return Read(true).acknowledged; }
    // The device's presence into STATus:QUEStionable.
    void RefreshConditions() override;
    // The selector's tree (scpi/selector_commands.h).
    bool RunCommand(const ProgramUnit &unit, const std::vector<Mnemonic> &header, ClientLink &link,
                    std::optional<std::string> *response) override;

    // The control byte of the fields (MakeCB) and the receiver settings with it.
    std::uint8_t ControlByte() const;
    ReceiverSettings Receiver() const;

    // The frame written last since the start or *RST.
    const std::optional<WrittenFrame> &written() const { return written_; }
    // Why the frame written last is not in the chip (a reset seen since, a write not
    // acknowledged); none when it is, as far as the status reads tell.
    const std::optional<std::string> &notInChip() const { return notInChip_; }
    // The band the last receiver tune chose: where the next automatic choice starts.
    int band() const { return band_; }
    void SetBand(int band) { band_ = band; }

    // The transactions. A chip that does not answer is -241 in the queue (unless quiet), a
    // device fault -241 (lost) or -240, its text in the log.
    bool Write(std::uint8_t ab, std::uint8_t db1, std::uint8_t db2, std::uint8_t cb,
               std::uint8_t bsb);
    StatusRead Read(bool quiet = false);
    // A sweep point's frame written by TuneAndWait, and what its reads saw.
    void SweepPoint(std::uint8_t ab, const ReceiverFrame &frame, const LockResult &r);
    // What the status reads of a lock wait (WaitForLock, TuneAndWait) saw.
    void SawLockWait(const LockResult &r);
    // Any faults the bus has for us, into the queue and the log; true when there was one.
    bool TakeFaults();
    // -241 for a chip that did not answer `what`, or for the device when it is gone: then
    // nothing reached the chip.
    void NoAnswer(const std::string &what);
    BusMaster &bus() { return bus_; }

private:
    void Written(const WrittenFrame &frame, bool acknowledged);
    // A status byte read and acknowledged: lock, power-on flag.
    void SawStatus(std::uint8_t sb);
    void SawPowerOn();

    BusMaster &bus_;
    InstrumentIdentity identity_;
    Log log_;
    StatusModel status_;
    SelectorSettings settings_;
    std::optional<WrittenFrame> written_;
    std::optional<std::string> notInChip_;
    // The power-on flag may still be the one of the power-up before the start: true until the
    // first status read answered, or a device lost.
    bool powerOnBeforeStart_ = true;
    int band_ = BandLow;
};
