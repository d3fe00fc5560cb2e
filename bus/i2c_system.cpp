// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/i2c_system.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Ioctl(int fd, unsigned long request, unsigned long argument)
{
    return ::ioctl(fd, request, argument) < 0 ? errno : 0;
}

int Ioctl(int fd, unsigned long request, void *argument)
{
    return ::ioctl(fd, request, argument) < 0 ? errno : 0;
}

} // namespace

int LinuxI2cSystem::Open(const std::string &path, int flags, int &fd)
{
    fd = ::open(path.c_str(), flags);
    return fd < 0 ? errno : 0;
}

void LinuxI2cSystem::Close(int fd) { ::close(fd); }

int LinuxI2cSystem::Functionality(int fd, unsigned long &funcs)
{
    return Ioctl(fd, I2C_FUNCS, &funcs);
}

// I2C_RDWR returns the number of messages on success, not 0.
int LinuxI2cSystem::ReadWrite(int fd, i2c_rdwr_ioctl_data &transfer)
{
    return Ioctl(fd, I2C_RDWR, &transfer);
}

// The address goes by value, not through a pointer.
int LinuxI2cSystem::SetSlave(int fd, std::uint16_t address)
{
    return Ioctl(fd, I2C_SLAVE, static_cast<unsigned long>(address));
}

int LinuxI2cSystem::SetSlaveForce(int fd, std::uint16_t address)
{
    return Ioctl(fd, I2C_SLAVE_FORCE, static_cast<unsigned long>(address));
}

int LinuxI2cSystem::Smbus(int fd, i2c_smbus_ioctl_data &transfer)
{
    return Ioctl(fd, I2C_SMBUS, &transfer);
}

bool LinuxI2cSystem::Exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<std::string> LinuxI2cSystem::OwnerGroup(const std::string &path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 1024);
    group entry{};
    group *found = nullptr;
    // getgrgid_r asks for a bigger buffer with ERANGE when the group has many members.
    while (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr)
        return std::to_string(info.st_gid);
    return std::string(found->gr_name);
}
