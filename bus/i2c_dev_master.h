// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"
#include "bus/i2c_adapter_identity.h"
#include "bus/i2c_bus_list.h"

#include <chrono>
#include <deque>
#include <functional>
#include <set>
#include <string>

class I2cSystem;

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// Whole transactions on an adapter that Linux serves through i2c-dev (/dev/i2c-N): USB bridges
// such as i2c-tiny-usb, CP2112, MCP2221 or FT260, or a bus on the board. A peer of
// LptBusMaster one level up: the adapter runs start, bytes, acknowledges and stop itself.
//
// A bus that cannot be opened or that goes away (a USB adapter pulled out) is reported once; the
// master then answers every transaction at once with no acknowledge and tries to open the bus
// again at most once every ReopenInterval: an adapter whose identity was read when it opened
// (I2cAdapterIdentity) is looked for by that, whatever number it comes back with; any other by
// the number, name or path the user gave. When it answers again the work goes on without a
// further message.
class I2cDevMaster : public BusMaster
{
public:
    static constexpr std::chrono::seconds ReopenInterval{1};

    // bus: as the user typed it (see ResolveI2cBus). Opens it at once.
    I2cDevMaster(std::string bus, I2cSystem &system,
                 SteadyClock clock = std::chrono::steady_clock::now, I2cPaths paths = {});
    ~I2cDevMaster() override;
    I2cDevMaster(const I2cDevMaster &) = delete;
    I2cDevMaster &operator=(const I2cDevMaster &) = delete;

    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override;
    ReadResult Read(std::uint8_t address) override;
    std::optional<std::string> TakeFault() override;
    bool DeviceOpen() const override { return IsOpen(); }
    int LastError() const override { return lastError_; }

    // As i2c-tools' -f: an address a kernel driver has bound (I2C_SLAVE: EBUSY) is used all the
    // same, through I2C_SLAVE_FORCE. Only SMBus-only adapters select an address that way;
    // I2C_RDWR names it in each message and the kernel does not check it.
    void SetForce(bool force) { force_ = force; }

    // For a status line.
    bool IsOpen() const { return fd_ >= 0; }
    // The device node, "/dev/i2c-3"; what the user typed while it is not known.
    const std::string &device() const { return device_; }
    // As the kernel names the adapter; empty when not known.
    const std::string &adapterName() const { return adapterName_; }
    // How transactions go out; Unusable while the bus is not open.
    I2cTransfer transfer() const { return transfer_; }

private:
    enum class Outcome
    {
        Carried, // the bus ran the transaction, acknowledged or not
        Refused, // the adapter or kernel would not run it; the bus is still there
        Lost     // the adapter has gone
    };

    bool EnsureOpen();
    bool Open();
    I2cBusChoice Choose() const;
    void OpenFailed(const std::string &message);
    void Close();
    Outcome Classify(int error);
    bool NodeVanished();
    std::string SysfsEntry() const; // sysfsRoot/i2c-N; empty when N is not known
    void Lose(const char *request, int error);
    void Refuse(const std::string &message);
    void Tell(const std::string &message) { faults_.push_back(message); }

    int WritePlain(std::uint8_t address, std::span<const std::uint8_t> data);
    int ReadPlain(std::uint8_t address, std::uint8_t &value);
    bool WriteSmbus(std::uint8_t address, std::span<const std::uint8_t> data);
    std::optional<std::uint8_t> ReadSmbus(std::uint8_t address);
    bool SelectSlave(std::uint8_t address);
    bool Finish(int error, const char *request, std::uint8_t address);

    std::string typed_;
    I2cSystem &system_;
    SteadyClock clock_;
    I2cPaths paths_;

    std::string device_;
    std::optional<unsigned> number_;
    bool sysfsEntryAtOpen_ = false;
    std::string adapterName_;
    std::optional<I2cAdapterIdentity> identity_; // of the adapter last opened, when sysfs tells
    int fd_ = -1;
    I2cTransfer transfer_ = I2cTransfer::Unusable;
    unsigned long functionality_ = 0;
    std::optional<std::uint8_t> slave_; // the address I2C_SLAVE last set on this descriptor
    bool force_ = false;
    int lastError_ = 0; // of the last transaction
    int downError_ = 0; // why the bus is not open: the errno of the loss or of the failed open

    std::chrono::steady_clock::time_point lastOpenAttempt_;
    std::deque<std::string> faults_;
    // Quiet after a loss until the bus carries a transaction again: the failed attempts to open
    // it meanwhile, and further losses of a bus that comes and goes, are the same fault.
    bool lossTold_ = false;
    std::string lastOpenFault_;          // a failed open says something new only when this changes
    std::set<std::string> refusalsTold_; // per opening of the bus
};
