// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/ppdev_fault_text.h"

#include "bus/fault_text.h"
#include "text/words.h"

#include <cerrno>

namespace {

std::string LoadPpdevAdvice()
{
    return Tr("Load the ppdev module (sudo modprobe ppdev) and check that the system has an LPT "
              "port (ls /dev/parport*).");
}

} // namespace

std::string PpdevOpenFault(const std::string &device, int error)
{
    const std::string code = ErrorName(error);
    switch (error) {
    case ENOENT:
        return TrFormat(Tr("Port %s not found (%s): there is no such device."), device.c_str(),
                        code.c_str()) +
               " " + LoadPpdevAdvice();
    case ENXIO:
    case ENODEV:
        return TrFormat(Tr("Port %s is not available (%s): the system has no such parallel port "
                           "or the ppdev module is not loaded."),
                        device.c_str(), code.c_str()) +
               " " + LoadPpdevAdvice();
    case EACCES:
    case EPERM:
        return TrFormat(Tr("No access to the port %s (%s): add the user to the group lp (sudo "
                           "usermod -aG lp $USER) and log in again."),
                        device.c_str(), code.c_str());
    case EBUSY:
        return TrFormat(Tr("Port %s is busy (%s): another program or driver works with it (the lp "
                           "module, for one: sudo rmmod lp). Free the port: the program connects "
                           "to it by itself."),
                        device.c_str(), code.c_str());
    default:
        return TrFormat(Tr("Could not open the port %s (%s). Check that it is a parallel port "
                           "(/dev/parportN) and that the ppdev module is loaded (sudo modprobe "
                           "ppdev)."),
                        device.c_str(), code.c_str());
    }
}

std::string PpdevExclusiveFault(const std::string &device, int error)
{
    const std::string code = ErrorName(error);
    if (error == ENOTTY || error == EINVAL) {
        return TrFormat(Tr("%s is not a parallel port: the ppdev driver did not take the request "
                           "(PPEXCL: %s). Give a device such as /dev/parport0."),
                        device.c_str(), code.c_str());
    }
    return TrFormat(Tr("Could not get the port %s for this program alone (PPEXCL: %s). Start the "
                       "program again; if the error comes back, check that the ppdev module is "
                       "loaded (lsmod | grep ppdev)."),
                    device.c_str(), code.c_str());
}

std::string PpdevClaimFault(const std::string &device, int error)
{
    return TrFormat(Tr("Could not claim the port %s (PPCLAIM: %s): the port is taken by another "
                       "program (the lp module, for one: sudo rmmod lp; fuser -v %s shows the "
                       "programs that opened the port) or the system has no such port any more. "
                       "Free the port: the program connects to it by itself."),
                    device.c_str(), ErrorName(error).c_str(), device.c_str());
}

std::string PpdevLostFault(const std::string &device, const char *requestName, int error)
{
    return TrFormat(Tr("Connection to the port %s lost (%s: %s): the port is closed, the "
                       "exchange with the selector stopped. Check the LPT adapter and the cable: "
                       "when the port is back, the exchange resumes by itself."),
                    device.c_str(), requestName, ErrorName(error).c_str());
}
