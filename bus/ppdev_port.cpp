// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/ppdev_port.h"

#include "bus/fault_text.h"
#include "bus/parport_list.h"
#include "bus/ppdev_fault_text.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr unsigned long StandardBase = 0x378;

// What the status register of a port with nothing plugged in reads: the inputs float high,
// and the hardware inverts BUSY, so bit 7 reads 0. Bit 5 (SDA in) is high, so with no usable
// port every byte goes unacknowledged and every byte read is 0xFF, as on a released bus.
constexpr std::uint8_t IdleStatus = 0x7F;

// PPWCONTROL takes these four bits only; bit 5 would turn the data lines into inputs and
// SCL would stop being driven.
constexpr std::uint8_t WritableControl = 0x0F; // STROBE, AUTOFD, INIT, SELECT

} // namespace

PpdevPort::PpdevPort(std::string device, Clock clock)
    : device_(std::move(device)), clock_(std::move(clock))
{
    if (device_.empty())
        device_ = FindDevice();
    lastAttempt_ = clock_();
    fault_ = Open();
}

// A port that failed or was lost (a USB parallel-port adapter pulled out) is looked for again,
// at most once every ReopenInterval and only between transactions, so a bus never resumes in
// the middle of one. Failures while it stays away are not told again: the user has already
// been told once what to do.
void PpdevPort::Reconnect()
{
    if (fd_ >= 0 || clock_() - lastAttempt_ < ReopenInterval)
        return;
    lastAttempt_ = clock_();
    ++reopenAttempts_;
    Open();
}

PpdevPort::~PpdevPort()
{
    if (fd_ >= 0) {
        ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
    }
}

std::optional<std::string> PpdevPort::Open()
{
    const int fd = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return PpdevOpenFault(ElidePath(device_), errno);
    // A plain PPCLAIM sleeps until every other user of the port lets it go, which would
    // freeze the window for good behind a printer driver. PPEXCL moves the check to the
    // registration that PPCLAIM does first: it fails at once with ENXIO while anyone else
    // is registered on the port, and nobody can register while we hold it, so the claim
    // below never waits. The cost is that lp must be unloaded, as it registers on every port.
    if (::ioctl(fd, PPEXCL) != 0) {
        const int error = errno;
        ::close(fd);
        return PpdevExclusiveFault(ElidePath(device_), error);
    }
    if (::ioctl(fd, PPCLAIM) != 0) {
        const int error = errno;
        ::close(fd);
        return PpdevClaimFault(ElidePath(device_), error);
    }
    fd_ = fd;

    // Start the copies from the port itself, so a port lost later reads back what it held.
    std::uint8_t value = 0;
    if (Transfer(PPRDATA, "PPRDATA", value))
        dataShadow_ = value;
    if (Transfer(PPRCONTROL, "PPRCONTROL", value))
        controlShadow_ = value & WritableControl;
    return std::nullopt;
}

bool PpdevPort::Transfer(unsigned long request, const char *requestName, std::uint8_t &value)
{
    if (fd_ < 0)
        return false;
    if (::ioctl(fd_, request, &value) == 0)
        return true;
    CloseAsLost(requestName, errno);
    return false;
}

// An adapter pulled out or a port removed under us: every later ioctl would fail too. The
// descriptor is closed (the driver releases the port with it) and the port reads as idle.
void PpdevPort::CloseAsLost(const char *requestName, int error)
{
    fault_ = PpdevLostFault(ElidePath(device_), requestName, error);
    ::close(fd_);
    fd_ = -1;
    lastAttempt_ = clock_();
}

std::uint8_t PpdevPort::ReadPort(std::uint16_t address)
{
    std::uint8_t value = 0;
    switch (address) {
    case PortData:
        if (Transfer(PPRDATA, "PPRDATA", value))
            dataShadow_ = value;
        return dataShadow_;
    case PortStatus:
        return Transfer(PPRSTATUS, "PPRSTATUS", value) ? value : IdleStatus;
    case PortControl:
        // The driver answers from its own copy of the four writable bits.
        if (Transfer(PPRCONTROL, "PPRCONTROL", value))
            controlShadow_ = value & WritableControl;
        return controlShadow_;
    default:
        return 0xFF;
    }
}

void PpdevPort::WritePort(std::uint16_t address, std::uint8_t value)
{
    switch (address) {
    case PortData:
        dataShadow_ = value;
        Transfer(PPWDATA, "PPWDATA", value);
        break;
    case PortControl:
        // Kept as the driver keeps it, so reads look the same with and without a port.
        controlShadow_ = value & WritableControl;
        value = controlShadow_;
        Transfer(PPWCONTROL, "PPWCONTROL", value);
        break;
    default:
        break; // the status register is read only; other addresses are not on this port
    }
}

std::optional<std::string> PpdevPort::TakeFault() { return std::exchange(fault_, std::nullopt); }

std::string PpdevPort::FindDevice(const std::string &procRoot, const std::string &devRoot)
{
    for (const ParallelPortInfo &port : ListParallelPorts(procRoot, devRoot)) {
        if (port.baseAddress == StandardBase)
            return port.device;
    }
    return devRoot + "/parport0";
}
