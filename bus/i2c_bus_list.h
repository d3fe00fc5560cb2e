// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class I2cSystem;

// The i2c-dev buses of this machine and how a bus the user typed is found among them.
//
// The kernel lists every adapter that i2c-dev serves as sysfsRoot/i2c-N, with the adapter's
// name in i2c-N/name; its device node is devRoot/i2c-N. Both roots are parameters so that tests
// can use a folder of their own.
struct I2cPaths
{
    std::string sysfsRoot = "/sys/class/i2c-dev";
    std::string devRoot = "/dev";
};

struct I2cBusInfo
{
    unsigned number = 0;     // N of i2c-N
    std::string adapterName; // as in the name file, without its newline; empty if unreadable
    std::string device;      // devRoot + "/i2c-N"
};

// Lowest number first; empty when i2c-dev is not loaded.
std::vector<I2cBusInfo> ListI2cBuses(const I2cPaths &paths = {});

// The adapter's name from sysfsRoot/i2c-N/name; empty when there is none.
std::string ReadAdapterName(unsigned number, const I2cPaths &paths = {});

// What the user typed, found as i2c-tools finds a bus (i2cdetect, i2cget and the rest): a
// number N (decimal, or hexadecimal as 0x7) is devRoot/i2c-N, anything else is an adapter
// name that must match one name file exactly. A device path (anything with a '/') is taken
// as it is.
struct I2cBusChoice
{
    std::string device;             // the node to open; empty when error is set
    std::optional<unsigned> number; // N when known: typed, found by name, or a path ending i2c-N
    std::string error;              // why nothing was chosen (for the user); empty on success
};
I2cBusChoice ResolveI2cBus(const std::string &typed, const I2cPaths &paths = {});

// Whether the adapter is a PC chipset's own SMBus controller (Intel i801, AMD PIIX4/SB800, VIA,
// SiS, ALi, nForce…). Those buses carry the memory modules' SPD EEPROMs, sensors and sometimes
// a battery charger; a write meant for the tuner can land on one of them, so the programs refuse
// such a bus unless the user insists.
bool IsPcSmbusController(std::string_view adapterName);

// How the chip's two transactions (a write of the data bytes, a one-byte read) go through an
// adapter, from its I2C_FUNCS mask.
enum class I2cTransfer
{
    PlainI2c,  // I2C_RDWR, one message per transaction
    SmbusOnly, // I2C-block write and receive byte, which put the same bytes on the wire
    Unusable   // neither: the chip's four-byte write cannot be sent (piix4, for one)
};
I2cTransfer TransferFor(unsigned long functionality);

// For a list of buses: opens the device, asks I2C_FUNCS and closes it again.
struct I2cProbe
{
    I2cTransfer transfer = I2cTransfer::Unusable;
    int error = 0; // errno of a failed open or I2C_FUNCS; transfer is then Unusable
};
I2cProbe ProbeI2cTransfer(I2cSystem &system, const std::string &device);
