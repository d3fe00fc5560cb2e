// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/i2c_fault_text.h"

#include "bus/fault_text.h"
#include "text/hex_text.h"
#include "text/words.h"

#include <cerrno>
#include <cstdio>

// Closing sentence appended to many of the fault messages here and in ResolveI2cBus, so that a
// user who gave a wrong bus is pointed to the command that lists the buses.
std::string I2cListAdvice()
{
    return Tr("The command tuner-cli list shows the buses and adapters.");
}

// Label for messages: the elided device path, followed by the elided adapter name in parentheses
// only when that name is known. A bus whose name file was unreadable is shown by its path alone.
std::string I2cBusLabel(const std::string &device, const std::string &adapterName)
{
    std::string label = ElidePath(device);
    if (!adapterName.empty())
        label += " (" + ElidePath(adapterName) + ")";
    return label;
}

namespace {

// Debian's i2c-tools ships a udev rule that gives every /dev/i2c-N to group i2c, mode 0660.
// Without it the kernel's own node belongs to root alone, and there is no group to join.
std::string AccessFault(const std::string &device, int error,
                        const std::optional<std::string> &group)
{
    const std::string bus = ElidePath(device), code = ErrorName(error);
    // An absent group, or root given by name or as id 0, leaves no group the user could join, so
    // those cases fall through to the root-only advice.
    if (group && *group != "root" && *group != "0") {
        // The group is passed twice: once to name it, once inside the usermod command the user can
        // copy.
        return TrFormat(Tr("No access to the I2C bus %s (%s): the device belongs to the group %s. "
                           "Add the user to this group (sudo usermod -aG %s $USER) and log in "
                           "again."),
                        bus.c_str(), code.c_str(), group->c_str(), group->c_str());
    }
    return TrFormat(Tr("No access to the I2C bus %s (%s): the device is open to root only. "
                       "Install i2c-tools (sudo apt install i2c-tools): its udev rule gives the "
                       "I2C buses to the group i2c. Then add the user to this group (sudo usermod "
                       "-aG i2c $USER) and log in again."),
                    bus.c_str(), code.c_str());
}

} // namespace

// Picks the message by errno. ownerGroup is a callback rather than a value so that the node's
// group is looked up only in the access case; every other branch never calls it.
std::string I2cOpenFault(const std::string &device, int error, const OwnerGroupLookup &ownerGroup)
{
    const std::string bus = ElidePath(device), code = ErrorName(error);
    switch (error) {
    case ENOENT:
        return TrFormat(Tr("I2C bus %s not found (%s): there is no such bus, the adapter is not "
                           "connected or the i2c-dev module is not loaded. Load the module (sudo "
                           "modprobe i2c-dev) and check the bus number."),
                        bus.c_str(), code.c_str()) +
               " " + I2cListAdvice();
    case EACCES:
    case EPERM:
        return AccessFault(device, error, ownerGroup());
    // The node exists but nothing serves it, unlike ENOENT, where the node itself is missing.
    case ENODEV:
    case ENXIO:
        return TrFormat(Tr("I2C bus %s is not available (%s): the device file is there, but no "
                           "adapter behind it. Check that the adapter is connected, and choose a "
                           "bus from the list."),
                        bus.c_str(), code.c_str()) +
               " " + I2cListAdvice();
    // Any other errno gets the generic text, which still names the three forms a bus may be given
    // in.
    default:
        return TrFormat(Tr("Could not open the I2C bus %s (%s). Give a bus number, an adapter "
                           "name or a device such as /dev/i2c-N."),
                        bus.c_str(), code.c_str()) +
               " " + I2cListAdvice();
    }
}

std::string I2cFunctionalityFault(const std::string &device, int error)
{
    const std::string bus = ElidePath(device), code = ErrorName(error);
    // ENOTTY or EINVAL from I2C_FUNCS means the node does not take I2C requests at all, so it is
    // no I2C bus. Any other error suggests reconnecting, and that message carries no list advice.
    if (error == ENOTTY || error == EINVAL) {
        return TrFormat(Tr("%s is not an I2C bus: the driver did not take the request (I2C_FUNCS: "
                           "%s). Give a device such as /dev/i2c-N."),
                        bus.c_str(), code.c_str()) +
               " " + I2cListAdvice();
    }
    return TrFormat(Tr("I2C bus %s did not tell what it can do (I2C_FUNCS: %s). Reconnect the "
                       "adapter and start the program again."),
                    bus.c_str(), code.c_str());
}

// Takes a ready label built by I2cBusLabel, whereas the open and functionality faults take the
// bare device path.
std::string I2cUnusableFault(const std::string &label)
{
    return TrFormat(Tr("The I2C bus adapter %s will not do for the selector: it can do neither "
                       "plain I2C transfers nor an SMBus block write with a byte read, and "
                       "without them a frame of four bytes cannot be sent nor the status byte "
                       "read. Connect the selector through a USB-I2C adapter (i2c-tiny-usb, "
                       "CP2112, MCP2221 or FT260, for one) and give its bus."),
                    label.c_str()) +
           " " + I2cListAdvice();
}

// request names the ioctl that failed, such as "I2C_RDWR", "I2C_SMBUS" or "I2C_SLAVE", as
// I2cDevMaster passes it.
std::string I2cLostFault(const std::string &label, const char *request, int error)
{
    return TrFormat(Tr("Connection to the I2C bus %s lost (%s: %s): the adapter was "
                       "disconnected or stopped answering. Check the adapter and its cable: "
                       "when the bus is back, the program goes on by itself, even if the adapter "
                       "gets another bus number."),
                    label.c_str(), request, ErrorName(error).c_str()) +
           " " + I2cListAdvice();
}

std::string I2cBusyAddressFault(const std::string &label, std::optional<unsigned> number,
                                std::uint8_t address)
{
    std::string remedy = Tr("Unbind the kernel driver from the address or choose another "
                            "address of the selector.");
    // The remedy with sysfs paths needs the bus number. A bus given by a path not ending in i2c-N
    // keeps the general remedy.
    if (number) {
        char client[32];
        // Builds the kernel's client name, bus number and four hex digits of the address. For
        // example, bus 3 and address 0x60 give "3-0060". The longest result, ten digits, a dash
        // and four digits, fits in 32 bytes.
        std::snprintf(client, sizeof client, "%u-%04x", *number, address);
        // The same client name fills all three slots: the driver link to inspect, the value to
        // echo and the unbind file.
        remedy = TrFormat(Tr("See which driver took it (ls -l /sys/bus/i2c/devices/%s/driver), "
                             "and unbind it (echo %s | sudo tee "
                             "/sys/bus/i2c/devices/%s/driver/unbind) or choose another address "
                             "of the selector."),
                          client, client, client);
    }
    // The chosen remedy becomes the middle sentence, between the busy address and the hint about
    // --force.
    return TrFormat(Tr("The address %s on the I2C bus %s is taken by a kernel driver (I2C_SLAVE: "
                       "EBUSY). %s If the selector really is at this address, start the program "
                       "with the option --force."),
                    HexByte(address).c_str(), label.c_str(), remedy.c_str());
}

std::string I2cRefusalFault(const std::string &label, const char *request, int error,
                            std::uint8_t address)
{
    return TrFormat(Tr("The I2C bus %s did not carry out the transfer with the address %s (%s: "
                       "%s): the adapter or its driver refused the request. The selector cannot "
                       "work with this adapter; connect it through another adapter."),
                    label.c_str(), HexByte(address).c_str(), request, ErrorName(error).c_str()) +
           " " + I2cListAdvice();
}

// length is the byte count of a write for which no SMBus form fitted; %zu matches its size_t.
std::string I2cSmbusFormFault(const std::string &label, std::size_t length)
{
    return TrFormat(Tr("The I2C bus adapter %s can do SMBus only and cannot send a write of this "
                       "length in one go (bytes: %zu). Connect the selector through an adapter "
                       "with plain I2C transfers."),
                    label.c_str(), length) +
           " " + I2cListAdvice();
}

// Takes the raw device and adapter name instead of a label and quotes the name. It appends no list
// advice, since the text itself names the list command.
std::string I2cSmbusRefusal(const std::string &device, const std::string &adapter)
{
    return TrFormat(Tr("The bus %s (\"%s\") is the computer's own SMBus controller. Other "
                       "devices work on it (memory modules, sensors, sometimes a battery "
                       "charger), and a write meant for the selector could reach one of them. "
                       "Choose an adapter's bus (tuner-cli list); if the selector really is "
                       "connected to this bus, start the program with the option --force."),
                    ElidePath(device).c_str(), ElidePath(adapter).c_str());
}
