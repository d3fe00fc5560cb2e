// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct i2c_rdwr_ioctl_data;
struct i2c_smbus_ioctl_data;

// The system calls the i2c-dev backend makes, behind one object so that tests can script what
// the kernel answers, errno values included. Every call returns 0 or the errno of the failure;
// nothing is left in the global errno.
class I2cSystem
{
public:
    virtual ~I2cSystem() = default;

    // open(2); the descriptor goes to fd.
    virtual int Open(const std::string &path, int flags, int &fd) = 0;
    virtual void Close(int fd) = 0;

    // ioctl I2C_FUNCS: what the adapter can put on the wire (I2C_FUNC_* bits).
    virtual int Functionality(int fd, unsigned long &funcs) = 0;
    // ioctl I2C_RDWR: whole messages, one stop at the end.
    virtual int ReadWrite(int fd, i2c_rdwr_ioctl_data &transfer) = 0;
    // ioctl I2C_SLAVE: the 7-bit address later I2C_SMBUS calls go to.
    virtual int SetSlave(int fd, std::uint16_t address) = 0;
    // ioctl I2C_SLAVE_FORCE: the same, even when a kernel driver has bound the address.
    virtual int SetSlaveForce(int fd, std::uint16_t address) = 0;
    // ioctl I2C_SMBUS: one SMBus transaction.
    virtual int Smbus(int fd, i2c_smbus_ioctl_data &transfer) = 0;

    // Whether the path names something (stat(2) succeeds, symbolic links followed).
    virtual bool Exists(const std::string &path) = 0;
    // The name of the group that owns the file (stat + getgrgid), its number as text when the
    // group has no name; nullopt when the file cannot be examined.
    virtual std::optional<std::string> OwnerGroup(const std::string &path) = 0;
};

// The real calls.
class LinuxI2cSystem : public I2cSystem
{
public:
    int Open(const std::string &path, int flags, int &fd) override;
    void Close(int fd) override;
    int Functionality(int fd, unsigned long &funcs) override;
    int ReadWrite(int fd, i2c_rdwr_ioctl_data &transfer) override;
    int SetSlave(int fd, std::uint16_t address) override;
    int SetSlaveForce(int fd, std::uint16_t address) override;
    int Smbus(int fd, i2c_smbus_ioctl_data &transfer) override;
    bool Exists(const std::string &path) override;
    std::optional<std::string> OwnerGroup(const std::string &path) override;
};
