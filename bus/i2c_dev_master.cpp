// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/i2c_dev_master.h"

#include "bus/i2c_fault_text.h"
#include "bus/i2c_system.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

namespace {

// What the released data line reads as when nobody answers.
constexpr std::uint8_t ReleasedBus = 0xFF;

// i2c-dev's own limit for one I2C_RDWR message; i2c_msg's length field would wrap past 65535.
constexpr std::size_t MaxMessage = 8192;

// An SMBus I2C-block write carries a command byte and at most I2C_SMBUS_BLOCK_MAX (32) more.
constexpr std::size_t MaxSmbusWrite = 1 + I2C_SMBUS_BLOCK_MAX;

// Codes with which the bus ran the transaction and nobody acknowledged, or which leave the bus
// as it was for the next try. Drivers differ (see the research notes on i2c adapters):
//   ENXIO     address not acknowledged: i2c-algo-bit, i801, piix4, tiny-usb, MCP2221;
//   EREMOTEIO address or data not acknowledged: bcm2835, designware;
//   EIO       data byte not acknowledged in i2c-algo-bit; any no-acknowledge on the FT260;
//   ETIMEDOUT the CP2112's only way of saying "no acknowledge" (and a stretched clock elsewhere);
//   EAGAIN    arbitration lost, or the MCP2221's engine busy, after the core's own retries;
//   EINTR     a signal cut the wait short.
// All of them are what a missing or switched-off selector looks like, so they read as "no
// acknowledge" (the panel shows "no connection") and never as a fault. A pulled-out adapter
// can hide behind them too, which NodeVanished() tells apart.
bool IsNoAnswer(int error)
{
    switch (error) {
    case ENXIO:
    case EREMOTEIO:
    case EIO:
    case ETIMEDOUT:
    case EAGAIN:
    case EINTR:
        return true;
    default:
        return false;
    }
}

// Codes of an adapter that has gone: USB transfers failing on disconnect (EPROTO, EILSEQ, ETIME,
// EPIPE, ECOMM, ECONNRESET, then ESHUTDOWN and ENODEV once the device is gone, per the USB core's
// error codes), and a descriptor that no longer refers to anything (ENOENT, EBADF).
bool IsLost(int error)
{
    switch (error) {
    case ENODEV:
    case ESHUTDOWN:
    case EPROTO:
    case EPIPE:
    case EILSEQ:
    case ETIME:
    case ECOMM:
    case ECONNRESET:
    case ENOENT:
    case EBADF:
        return true;
    default:
        return false;
    }
}

} // namespace

I2cDevMaster::I2cDevMaster(std::string bus, I2cSystem &system, SteadyClock clock, I2cPaths paths)
    : typed_(std::move(bus)), system_(system), clock_(std::move(clock)), paths_(std::move(paths)),
      device_(typed_)
{
    Open();
}

I2cDevMaster::~I2cDevMaster() { Close(); }

std::optional<std::string> I2cDevMaster::TakeFault()
{
    if (faults_.empty())
        return std::nullopt;
    std::string fault = std::move(faults_.front());
    faults_.pop_front();
    return fault;
}

bool I2cDevMaster::Write(std::uint8_t address, std::span<const std::uint8_t> data)
{
    lastError_ = 0;
    if (!EnsureOpen()) {
        lastError_ = downError_;
        return false;
    }
    if (transfer_ == I2cTransfer::PlainI2c)
        return Finish(WritePlain(address, data), "I2C_RDWR", address);
    return WriteSmbus(address, data);
}

BusMaster::ReadResult I2cDevMaster::Read(std::uint8_t address)
{
    lastError_ = 0;
    if (!EnsureOpen()) {
        lastError_ = downError_;
        return {false, ReleasedBus};
    }
    if (transfer_ == I2cTransfer::PlainI2c) {
        std::uint8_t value = ReleasedBus;
        if (Finish(ReadPlain(address, value), "I2C_RDWR", address))
            return {true, value};
        return {false, ReleasedBus};
    }
    if (const auto value = ReadSmbus(address))
        return {true, *value};
    return {false, ReleasedBus};
}

// One message, the bytes as they are: start, address with the write bit, data, stop.
int I2cDevMaster::WritePlain(std::uint8_t address, std::span<const std::uint8_t> data)
{
    if (data.size() > MaxMessage)
        return EINVAL; // what the kernel answers; nothing of it may go out cut short
    std::vector<std::uint8_t> bytes(data.begin(), data.end()); // i2c_msg takes a mutable buffer
    i2c_msg message{};
    message.addr = address;
    message.flags = 0;
    message.len = static_cast<__u16>(bytes.size());
    message.buf = bytes.data();
    i2c_rdwr_ioctl_data transfer{&message, 1};
    return system_.ReadWrite(fd_, transfer);
}

int I2cDevMaster::ReadPlain(std::uint8_t address, std::uint8_t &value)
{
    i2c_msg message{};
    message.addr = address;
    message.flags = I2C_M_RD;
    message.len = 1;
    message.buf = &value;
    i2c_rdwr_ioctl_data transfer{&message, 1};
    return system_.ReadWrite(fd_, transfer);
}

// SMBus forms that put exactly the same bytes on the wire as one plain message would. The chip's
// four-byte frame is an I2C-block write: its command byte is the first data byte, the block the
// rest, and no count byte goes out (unlike a "block write"). A single byte is a send byte, and
// no byte a quick write: a one-byte block would make the i801 send a byte of its own.
bool I2cDevMaster::WriteSmbus(std::uint8_t address, std::span<const std::uint8_t> data)
{
    i2c_smbus_data block{};
    i2c_smbus_ioctl_data transfer{};
    transfer.read_write = I2C_SMBUS_WRITE;
    if (data.size() >= 2 && data.size() <= MaxSmbusWrite &&
        (functionality_ & I2C_FUNC_SMBUS_WRITE_I2C_BLOCK)) {
        transfer.command = data[0];
        transfer.size = I2C_SMBUS_I2C_BLOCK_DATA;
        block.block[0] = static_cast<__u8>(data.size() - 1);
        std::copy(data.begin() + 1, data.end(), block.block + 1);
        transfer.data = &block;
    } else if (data.size() == 1 && (functionality_ & I2C_FUNC_SMBUS_WRITE_BYTE)) {
        transfer.command = data[0];
        transfer.size = I2C_SMBUS_BYTE;
    } else if (data.empty() && (functionality_ & I2C_FUNC_SMBUS_QUICK)) {
        transfer.size = I2C_SMBUS_QUICK;
    } else {
        lastError_ = EOPNOTSUPP; // as the kernel would answer the form it lacks
        Refuse(I2cSmbusFormFault(I2cBusLabel(device_, adapterName_), data.size()));
        return false;
    }
    if (!SelectSlave(address))
        return false;
    return Finish(system_.Smbus(fd_, transfer), "I2C_SMBUS", address);
}

// Receive byte: start, address with the read bit, one byte, stop.
std::optional<std::uint8_t> I2cDevMaster::ReadSmbus(std::uint8_t address)
{
    if (!SelectSlave(address))
        return std::nullopt;
    i2c_smbus_data block{};
    i2c_smbus_ioctl_data transfer{};
    transfer.read_write = I2C_SMBUS_READ;
    transfer.command = 0;
    transfer.size = I2C_SMBUS_BYTE;
    transfer.data = &block;
    if (!Finish(system_.Smbus(fd_, transfer), "I2C_SMBUS", address))
        return std::nullopt;
    return block.byte;
}

// I2C_SLAVE, not I2C_SLAVE_FORCE: an address a kernel driver has bound stays the driver's,
// unless the user forces it (SetForce).
bool I2cDevMaster::SelectSlave(std::uint8_t address)
{
    if (slave_ == address)
        return true;
    int error = system_.SetSlave(fd_, address);
    if (error == EBUSY && force_)
        error = system_.SetSlaveForce(fd_, address);
    lastError_ = error;
    if (error == 0) {
        slave_ = address;
        return true;
    }
    if (error == EBUSY)
        Refuse(I2cBusyAddressFault(I2cBusLabel(device_, adapterName_), number_, address));
    else if (IsLost(error))
        Lose("I2C_SLAVE", error);
    else
        Refuse(I2cRefusalFault(I2cBusLabel(device_, adapterName_), "I2C_SLAVE", error, address));
    return false;
}

// True when the transaction went through with every byte acknowledged (as far as the adapter
// tells: i2c-tiny-usb ignores a data byte's missing acknowledge).
bool I2cDevMaster::Finish(int error, const char *request, std::uint8_t address)
{
    lastError_ = error;
    switch (error == 0 ? Outcome::Carried : Classify(error)) {
    case Outcome::Carried:
        // The bus works: a later loss or failed open is news again.
        lossTold_ = false;
        lastOpenFault_.clear();
        return error == 0;
    case Outcome::Lost:
        Lose(request, error);
        return false;
    case Outcome::Refused:
        Refuse(I2cRefusalFault(I2cBusLabel(device_, adapterName_), request, error, address));
        return false;
    }
    return false;
}

I2cDevMaster::Outcome I2cDevMaster::Classify(int error)
{
    // The kernel's SMBus code (i2c-stub among others) answers ENODEV for an address nobody
    // serves. SMBus-only adapters are on-board controllers or that stub, never unplugged USB
    // bridges (those all do plain I2C), so there ENODEV is no answer unless the node has gone.
    if (error == ENODEV && transfer_ == I2cTransfer::SmbusOnly)
        return NodeVanished() ? Outcome::Lost : Outcome::Carried;
    if (IsLost(error))
        return Outcome::Lost;
    if (!IsNoAnswer(error))
        return Outcome::Refused;
    // i2c-tiny-usb's driver turns every failed USB transfer into EIO, while its firmware reports
    // a missing acknowledge as ENXIO and never one on a data byte: its EIO is the adapter.
    if (error == EIO && adapterName_.starts_with("i2c-tiny-usb"))
        return Outcome::Lost;
    return NodeVanished() ? Outcome::Lost : Outcome::Carried;
}

// When a USB adapter is unplugged, the kernel removes its i2c-dev class device (sysfs entry and
// /dev node) at once, but keeps the adapter until this descriptor is closed; meanwhile each
// transfer fails with whatever the driver makes of the dead USB device, EIO or ETIMEDOUT as
// often as not. A node that is gone settles it.
bool I2cDevMaster::NodeVanished()
{
    if (!system_.Exists(device_))
        return true;
    // Only an entry that was there when the bus was opened can vanish: a container may pass
    // /dev through without the matching /sys.
    return sysfsEntryAtOpen_ && !system_.Exists(SysfsEntry());
}

std::string I2cDevMaster::SysfsEntry() const
{
    return number_ ? paths_.sysfsRoot + "/i2c-" + std::to_string(*number_) : std::string();
}

// The descriptor is closed at once: the USB driver's disconnect waits for it, and the adapter
// can come back only after that.
void I2cDevMaster::Lose(const char *request, int error)
{
    downError_ = error;
    if (!lossTold_)
        Tell(I2cLostFault(I2cBusLabel(device_, adapterName_), request, error));
    lossTold_ = true;
    Close();
    lastOpenAttempt_ = clock_();
}

void I2cDevMaster::Refuse(const std::string &message)
{
    if (refusalsTold_.insert(message).second)
        Tell(message);
}

// A bus that is not open is tried again no more than once every ReopenInterval: a poll every
// 100 ms must not keep opening, and an adapter that is being plugged in needs that long anyway.
bool I2cDevMaster::EnsureOpen()
{
    if (fd_ >= 0)
        return true;
    if (clock_() - lastOpenAttempt_ < ReopenInterval)
        return false;
    return Open();
}

// Once an adapter has opened, the bus the user named is that adapter, wherever it is now: after
// a replug its number may belong to another adapter, and its own may be another.
I2cBusChoice I2cDevMaster::Choose() const
{
    if (!identity_)
        return ResolveI2cBus(typed_, paths_);
    if (const auto bus = FindAdapter(*identity_, paths_))
        return {bus->device, bus->number, {}};
    return {{}, {}, I2cOpenFault(device_, ENOENT, [this] { return system_.OwnerGroup(device_); })};
}

bool I2cDevMaster::Open()
{
    lastOpenAttempt_ = clock_();
    const I2cBusChoice choice = Choose();
    if (!choice.error.empty()) {
        downError_ = ENOENT;
        OpenFailed(choice.error);
        return false;
    }
    device_ = choice.device;
    number_ = choice.number;
    if (number_) {
        if (std::string name = ReadAdapterName(*number_, paths_); !name.empty())
            adapterName_ = std::move(name);
    }

    int fd = -1;
    if (const int error = system_.Open(device_, O_RDWR | O_CLOEXEC, fd)) {
        downError_ = error;
        OpenFailed(I2cOpenFault(device_, error, [this] { return system_.OwnerGroup(device_); }));
        return false;
    }
    unsigned long functionality = 0;
    if (const int error = system_.Functionality(fd, functionality)) {
        downError_ = error;
        system_.Close(fd);
        OpenFailed(I2cFunctionalityFault(device_, error));
        return false;
    }
    const I2cTransfer transfer = TransferFor(functionality);
    if (transfer == I2cTransfer::Unusable) {
        downError_ = EOPNOTSUPP;
        system_.Close(fd);
        OpenFailed(I2cUnusableFault(I2cBusLabel(device_, adapterName_)));
        return false;
    }
    fd_ = fd;
    functionality_ = functionality;
    transfer_ = transfer;
    sysfsEntryAtOpen_ = number_ && system_.Exists(SysfsEntry());
    if (number_) {
        if (auto identity = ReadAdapterIdentity(*number_, paths_))
            identity_ = std::move(identity);
    }
    slave_.reset();
    refusalsTold_.clear();
    return true;
}

// Said once; the attempts after it speak again only when the reason changes (the user loaded
// i2c-dev, and now the node is root's), and not at all while a loss is being waited out.
void I2cDevMaster::OpenFailed(const std::string &message)
{
    if (lossTold_ || message == lastOpenFault_)
        return;
    Tell(message);
    lastOpenFault_ = message;
}

void I2cDevMaster::Close()
{
    if (fd_ >= 0)
        system_.Close(fd_);
    fd_ = -1;
    transfer_ = I2cTransfer::Unusable;
    slave_.reset();
}
