// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fake_i2c/fake_i2c_device.h"

#include <chrono>

#include <cerrno>
#include <cstdio>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <utility>
#include <vector>

namespace {

// Limits Linux's i2c-dev puts on I2C_RDWR and on read() and write().
constexpr std::uint32_t MaxMessages = I2C_RDWR_IOCTL_MAX_MSGS;
constexpr std::size_t MaxMessageLength = 8192;

// What a plain I2C adapter offers: whole messages, and SMBus emulated on top of them.
constexpr unsigned long I2cFuncs = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;
// An SMBus-only controller, offering the SMBus calls that carry the chip's transactions (an
// I2C-block write whose command byte is the first data byte, a receive byte) and the writes
// and probes around them. Reads are one byte, so block and word reads are not offered.
constexpr unsigned long SmbusFuncs = I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE |
                                     I2C_FUNC_SMBUS_BYTE_DATA | I2C_FUNC_SMBUS_WRITE_WORD_DATA |
                                     I2C_FUNC_SMBUS_WRITE_BLOCK_DATA |
                                     I2C_FUNC_SMBUS_WRITE_I2C_BLOCK;

// Message flags the fake's adapter does not offer (no 10-bit addresses, no protocol mangling).
constexpr unsigned RefusedFlags = I2C_M_TEN | I2C_M_RECV_LEN | I2C_M_NO_RD_ACK | I2C_M_IGNORE_NAK |
                                  I2C_M_REV_DIR_ADDR | I2C_M_NOSTART | I2C_M_STOP;

std::string Hex(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v);
    return text;
}

} // namespace

FakeI2cDevice::FakeI2cDevice(FakeI2cConfig config)
    : config_(std::move(config)), lostAt_(std::chrono::steady_clock::now()) // for LOSE_AFTER=0
{
    selector_.chip().SetWriteAddress(static_cast<std::uint8_t>(config_.chipAddress << 1));
    // The loop settles before the next transaction, however soon it comes: what runs over this
    // fake is checked for its bytes, and a machine under load must not change the answers.
    // Each look at the clock is an hour after the last.
    selector_.chip().SetClock([t = std::chrono::steady_clock::time_point{}]() mutable {
        return t += std::chrono::hours(1);
    });
    if (!config_.tracePath.empty()) {
        trace_ = std::make_unique<ReconstructedTraceMaster>(lpt_, config_.tracePath);
        master_ = trace_.get();
        if (auto fault = master_->TakeFault())
            Note(*fault);
    }
    if (!config_.problem.empty())
        Note("ignored:" + config_.problem);
}

bool FakeI2cDevice::lost() const
{
    if (config_.loseAfter < 0 || transactions_ < config_.loseAfter)
        return false;
    return config_.backAfterMs < 0 ||
           std::chrono::steady_clock::now() - lostAt_ < std::chrono::milliseconds(config_.backAfterMs);
}

long FakeI2cDevice::Ioctl(std::uint16_t &slave, unsigned long request, unsigned long arg)
{
    if (lost())
        return -ENODEV;
    switch (request) {
    case I2C_SLAVE:
    case I2C_SLAVE_FORCE:
        if (arg > 0x7F)
            return -EINVAL;
        // As i2c-dev answers for an address a kernel driver has bound; only I2C_SLAVE asks.
        if (request == I2C_SLAVE && static_cast<int>(arg) == config_.busyAddress)
            return -EBUSY;
        slave = static_cast<std::uint16_t>(arg);
        return 0;
    case I2C_TENBIT:
        return arg == 0 ? 0 : -EINVAL;
    case I2C_PEC: // the chip knows no packet error checking
        return arg == 0 ? 0 : -EINVAL;
    case I2C_RETRIES:
    case I2C_TIMEOUT:
        return 0;
    case I2C_FUNCS:
        return Funcs(reinterpret_cast<unsigned long *>(arg));
    case I2C_RDWR:
        if (config_.mode == FakeI2cConfig::Mode::SmbusOnly)
            return -EOPNOTSUPP; // as Linux says for an adapter without I2C_FUNC_I2C
        return Rdwr(reinterpret_cast<const void *>(arg));
    case I2C_SMBUS: {
        const auto *request = reinterpret_cast<const i2c_smbus_ioctl_data *>(arg);
        return request != nullptr ? Smbus(slave, *request) : -EFAULT;
    }
    default:
        return -ENOTTY;
    }
}

long FakeI2cDevice::Funcs(unsigned long *out) const
{
    if (out == nullptr)
        return -EFAULT;
    *out = config_.mode == FakeI2cConfig::Mode::SmbusOnly ? SmbusFuncs : I2cFuncs;
    return 0;
}

long FakeI2cDevice::Rdwr(const void *arg)
{
    const auto *request = static_cast<const i2c_rdwr_ioctl_data *>(arg);
    if (request == nullptr || (request->nmsgs > 0 && request->msgs == nullptr))
        return -EFAULT;
    if (request->nmsgs > MaxMessages)
        return -EINVAL;
    const std::span<i2c_msg> messages(request->msgs, request->nmsgs);
    // Linux checks every message before any goes out; so does the fake.
    for (const i2c_msg &m : messages) {
        if (m.len > MaxMessageLength || (m.len > 0 && m.buf == nullptr))
            return -EINVAL;
        if ((m.flags & RefusedFlags) != 0) {
            Note("refused: message flags " + Hex(m.flags & RefusedFlags));
            return -EOPNOTSUPP;
        }
    }
    for (const i2c_msg &m : messages) {
        const long r = Transfer(m.addr, (m.flags & I2C_M_RD) != 0, {m.buf, m.len});
        if (r < 0)
            return r;
    }
    return static_cast<long>(messages.size());
}

long FakeI2cDevice::Smbus(std::uint16_t slave, const i2c_smbus_ioctl_data &request)
{
    const bool read = request.read_write == I2C_SMBUS_READ;
    if (!read && request.read_write != I2C_SMBUS_WRITE)
        return -EINVAL;
    i2c_smbus_data *data = request.data;
    std::uint32_t size = request.size;
    const bool needsData = size != I2C_SMBUS_QUICK && !(size == I2C_SMBUS_BYTE && !read);
    if (needsData && data == nullptr)
        return -EINVAL;
    // The old I2C-block size that libi2c still sends for block writes; i2c-dev turns it into
    // the new one, a read asking for a whole block.
    if (size == I2C_SMBUS_I2C_BLOCK_BROKEN) {
        size = I2C_SMBUS_I2C_BLOCK_DATA;
        if (read)
            data->block[0] = I2C_SMBUS_BLOCK_MAX;
    }

    // The messages Linux makes of each SMBus call on a plain I2C adapter; an SMBus controller
    // puts the same on the wire.
    std::vector<std::uint8_t> out{request.command};
    const auto writeThenRead = [&](std::uint8_t *into) {
        const long r = Transfer(slave, false, out);
        return r < 0 ? r : Transfer(slave, true, {into, 1});
    };
    long r = 0;
    switch (size) {
    case I2C_SMBUS_QUICK:
        r = Transfer(slave, read, {});
        break;
    case I2C_SMBUS_BYTE:
        r = read ? Transfer(slave, true, {&data->byte, 1}) : Transfer(slave, false, out);
        break;
    case I2C_SMBUS_BYTE_DATA:
        if (read) {
            r = writeThenRead(&data->byte);
            break;
        }
        out.push_back(data->byte);
        r = Transfer(slave, false, out);
        break;
    case I2C_SMBUS_WORD_DATA:
        if (read)
            return -EOPNOTSUPP; // a two-byte read
        out.push_back(static_cast<std::uint8_t>(data->word & 0xFF));
        out.push_back(static_cast<std::uint8_t>(data->word >> 8));
        r = Transfer(slave, false, out);
        break;
    case I2C_SMBUS_BLOCK_DATA:
    case I2C_SMBUS_I2C_BLOCK_DATA: {
        const std::uint8_t count = data->block[0];
        if (count > I2C_SMBUS_BLOCK_MAX)
            return -EINVAL;
        if (read) {
            if (size == I2C_SMBUS_BLOCK_DATA || count != 1)
                return -EOPNOTSUPP; // reads are one byte
            r = writeThenRead(&data->block[1]);
            break;
        }
        // An SMBus block write sends its count; an I2C-block write only the bytes.
        if (size == I2C_SMBUS_BLOCK_DATA)
            out.push_back(count);
        out.insert(out.end(), data->block + 1, data->block + 1 + count);
        r = Transfer(slave, false, out);
        break;
    }
    default: // process calls and the like: the chip answers none of them
        return -EOPNOTSUPP;
    }
    return r < 0 ? r : 0;
}

long FakeI2cDevice::Read(std::uint16_t slave, std::span<std::uint8_t> buffer)
{
    if (lost())
        return -ENODEV;
    if (config_.mode == FakeI2cConfig::Mode::SmbusOnly)
        return -EOPNOTSUPP;
    if (buffer.size() > MaxMessageLength)
        return -EINVAL;
    return Transfer(slave, true, buffer);
}

long FakeI2cDevice::Write(std::uint16_t slave, std::span<const std::uint8_t> bytes)
{
    if (lost())
        return -ENODEV;
    if (config_.mode == FakeI2cConfig::Mode::SmbusOnly)
        return -EOPNOTSUPP;
    if (bytes.size() > MaxMessageLength)
        return -EINVAL;
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    return Transfer(slave, false, copy);
}

long FakeI2cDevice::Transfer(std::uint16_t address, bool read, std::span<std::uint8_t> buffer)
{
    if (address > 0x7F)
        return -EINVAL;
    if (read && buffer.size() > 1) {
        Note("refused: a read of " + std::to_string(buffer.size()) + " bytes from " + Hex(address) +
             " (the fake reads one byte, the chip's status)");
        return -EOPNOTSUPP;
    }
    if (lost())
        return -ENODEV; // unplugged in the middle of a request
    if (++transactions_ == config_.loseAfter)
        lostAt_ = std::chrono::steady_clock::now();

    const auto a = static_cast<std::uint8_t>(address);
    bool acknowledged = false;
    std::string line;
    if (read) {
        // A zero-length read still reads the byte on the bus; the caller just gets none of it.
        const BusMaster::ReadResult r = master_->Read(a);
        acknowledged = r.acknowledged;
        line = "R " + Hex(a) + (acknowledged ? " -> " + Hex(r.value) : std::string{});
        if (acknowledged && !buffer.empty())
            buffer[0] = r.value;
    } else {
        acknowledged = master_->Write(a, buffer);
        line = "W " + Hex(a);
        for (const std::uint8_t b : buffer)
            line += " " + Hex(b);
    }
    Log(line + (acknowledged ? " ack" : " nack"));
    while (auto fault = master_->TakeFault())
        Note(*fault);
    return acknowledged ? static_cast<long>(buffer.size()) : -config_.nackErrno;
}

void FakeI2cDevice::Log(const std::string &line)
{
    if (config_.logPath.empty())
        return;
    // Opened for each line, in append mode: several processes under the shim (a script of
    // i2cset and i2cget calls) share one log, each line written whole. stdio opens and writes
    // through glibc's internal calls, so none of this comes back through the shim.
    std::FILE *f = std::fopen(config_.logPath.c_str(), "ae");
    if (f == nullptr)
        return;
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
}
