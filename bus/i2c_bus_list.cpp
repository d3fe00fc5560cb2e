// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/i2c_bus_list.h"

#include "bus/fault_text.h"
#include "bus/i2c_fault_text.h"
#include "bus/i2c_system.h"
#include "text/words.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <linux/i2c.h>

namespace {

// i2c-tools refuses bus numbers above this (0xFFFFF); the kernel's minor numbers end there.
constexpr unsigned long MaxBusNumber = 0xFFFFF;

// N for "i2c-N"; nullopt for anything else.
std::optional<unsigned> BusNumber(std::string_view name)
{
    constexpr std::string_view prefix = "i2c-";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    name.remove_prefix(prefix.size());
    unsigned long number = 0;
    const auto [next, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (ec != std::errc() || next != name.data() + name.size() || number > MaxBusNumber)
        return std::nullopt;
    return static_cast<unsigned>(number);
}

// A number typed on its own: decimal, or hexadecimal with 0x as i2cget takes it ("0x7").
// A leading 0 stays decimal: i2c-tools would read "010" as octal 8, which nobody typing a bus
// number means.
std::optional<unsigned> TypedNumber(const std::string &typed)
{
    const bool hex = typed.size() > 2 && typed[0] == '0' && (typed[1] == 'x' || typed[1] == 'X');
    const std::string digits = hex ? typed.substr(2) : typed;
    const auto isDigit = [hex](char c) {
        return (c >= '0' && c <= '9') ||
               (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    unsigned long number = 0;
    const auto [next, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number, hex ? 16 : 10);
    if (ec != std::errc() || number > MaxBusNumber)
        return std::nullopt;
    return static_cast<unsigned>(number);
}

std::string BusDevice(unsigned number, const I2cPaths &paths)
{
    return paths.devRoot + "/i2c-" + std::to_string(number);
}

} // namespace

std::string ReadAdapterName(unsigned number, const I2cPaths &paths)
{
    std::ifstream in(paths.sysfsRoot + "/i2c-" + std::to_string(number) + "/name");
    if (!in)
        return {};
    std::string name{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

std::vector<I2cBusInfo> ListI2cBuses(const I2cPaths &paths)
{
    namespace fs = std::filesystem;
    std::vector<I2cBusInfo> buses;
    std::error_code ec;
    for (fs::directory_iterator it(paths.sysfsRoot, ec), end; !ec && it != end; it.increment(ec)) {
        if (const auto number = BusNumber(it->path().filename().string()))
            buses.push_back({*number, ReadAdapterName(*number, paths), BusDevice(*number, paths)});
    }
    std::sort(buses.begin(), buses.end(),
              [](const auto &a, const auto &b) { return a.number < b.number; });
    return buses;
}

I2cBusChoice ResolveI2cBus(const std::string &typed, const I2cPaths &paths)
{
    if (typed.empty())
        return {{},
                {},
                std::string(Tr("No I2C bus given: give a bus number, an adapter name or the path "
                               "of a device /dev/i2c-N.")) +
                    " " + I2cListAdvice()};
    if (const auto number = TypedNumber(typed))
        return {BusDevice(*number, paths), number, {}};
    if (typed.find('/') != std::string::npos)
        return {typed, BusNumber(std::filesystem::path(typed).filename().string()), {}};

    const std::vector<I2cBusInfo> buses = ListI2cBuses(paths);
    std::vector<const I2cBusInfo *> matches;
    for (const I2cBusInfo &bus : buses) {
        if (bus.adapterName == typed)
            matches.push_back(&bus);
    }
    if (matches.size() == 1)
        return {matches.front()->device, matches.front()->number, {}};
    if (matches.size() > 1) {
        std::string numbers;
        for (const I2cBusInfo *bus : matches)
            numbers += (numbers.empty() ? "" : ", ") + std::to_string(bus->number);
        return {{},
                {},
                TrFormat(Tr("The adapter \"%s\" is on several buses (%s): its name cannot tell "
                            "them apart, give the bus number."),
                         ElidePath(typed).c_str(), numbers.c_str()) +
                    " " + I2cListAdvice()};
    }
    if (buses.empty())
        return {{},
                {},
                TrFormat(Tr("I2C adapter \"%s\" not found: the system has no I2C bus at all. "
                            "Load the i2c-dev module (sudo modprobe i2c-dev) and check that the "
                            "adapter is connected."),
                         ElidePath(typed).c_str()) +
                    " " + I2cListAdvice()};
    return {{},
            {},
            TrFormat(Tr("I2C adapter \"%s\" not found: this is no bus number, no device path "
                        "and no name of a connected adapter (the name must be exact, as in the "
                        "list)."),
                     ElidePath(typed).c_str()) +
                " " + I2cListAdvice()};
}

// The chipset drivers all name their adapter "SMBus <chip> adapter at <address>" (i801, piix4,
// amd756, amd8111 as "SMBus2 …", nforce2, sis5595, sis630, viapro, ali1535, ali15x3, ali1563,
// isch, ismt), except sis96x: "SiS96x SMBus adapter at 0x…". USB bridges never start with
// "SMBus" (the CP2112 is "CP2112 SMBus Bridge on hidrawN"). i2c-stub, "SMBus stub driver", is a
// register file in memory with nothing else on it, and the bench's kernel tests run on it.
bool IsPcSmbusController(std::string_view adapterName)
{
    if (adapterName == "SMBus stub driver")
        return false;
    return adapterName.starts_with("SMBus ") || adapterName.starts_with("SMBus2 ") ||
           adapterName.find(" SMBus adapter at ") != std::string_view::npos;
}

// Plain I2C whenever the adapter offers it, though most such adapters also take the SMBus forms:
// one message is what every bridge's driver handles best, and the CP2112's driver is known to
// turn an I2C-block write into a block write, which puts a count byte on the wire.
I2cTransfer TransferFor(unsigned long functionality)
{
    if (functionality & I2C_FUNC_I2C)
        return I2cTransfer::PlainI2c;
    constexpr unsigned long smbusForms = I2C_FUNC_SMBUS_WRITE_I2C_BLOCK | I2C_FUNC_SMBUS_READ_BYTE;
    if ((functionality & smbusForms) == smbusForms)
        return I2cTransfer::SmbusOnly;
    return I2cTransfer::Unusable;
}

I2cProbe ProbeI2cTransfer(I2cSystem &system, const std::string &device)
{
    int fd = -1;
    if (const int error = system.Open(device, O_RDWR | O_CLOEXEC, fd))
        return {I2cTransfer::Unusable, error};
    unsigned long functionality = 0;
    const int error = system.Functionality(fd, functionality);
    system.Close(fd);
    if (error)
        return {I2cTransfer::Unusable, error};
    return {TransferFor(functionality), 0};
}
