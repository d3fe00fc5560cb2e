// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend_parts.h"
#include "backend/backend_request.h"
#include "backend/found_device.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// An option that belongs to one kind of connection and is given only with it (--force with
// --i2c, --sim-fault with --simulate), kept in its kind's row as flashrom keeps a programmer's
// parameters with the programmer. Both programs' command lines and help read it from there.
struct KindOption
{
    std::string_view name;      // long form, without "--"
    char shortName = 0;         // 0: none
    std::string_view valueName; // empty: a switch
    std::string_view help;      // English (TR_NOOP): Tr(help) where it is said
    bool repeatable = false;    // given again, its values add up
    // Said when it is given without its kind, in English (TR_NOOP).
    std::string_view withoutKind;
    // Takes the option (a switch: an empty value) into the request; a usage error in the
    // program's language, empty when good.
    std::string (*take)(BackendRequest &request, const std::string &value) = nullptr;
    // The values together, once the whole line is read; nullptr: nothing more to check.
    std::string (*check)(const BackendRequest &request) = nullptr;
};

// The kinds of connection the programs can use, one row a kind, as flashrom's programmer table
// or libsigrok's driver structs are: every place that lists, names, offers or opens connections
// reads this table, so a new kind is a row here (its options too) and a BusMaster in bus/.
struct ConnectionKind
{
    BackendRequest::Kind kind;
    // The command line's option and the word the remembered choice is stored under.
    std::string_view word;
    // What the option's value is, for the help ("/dev/parportN", "BUS"); empty: no value.
    std::string_view valueName;
    // The option's help line, in English (TR_NOOP): Tr(help) where it is said.
    std::string_view help;

    // The devices of this kind present now, lowest number first. nullptr for a kind without
    // devices (the simulated selector): lists show its one line after every device found.
    std::vector<FoundDevice> (*find)(const DeviceRoots &roots);
    // A device's line in lists: "LPT: /dev/parport0 (378h)", "I2C: /dev/i2c-7 — CP2112 SMBus
    // Bridge on hidraw0", "Selector model" (text/words.h: in the program's language). Without its
    // base address or adapter name (a device that has gone), the line names the device only.
    std::string (*label)(const FoundDevice &device);
    // Whether the user must confirm a device before it is used: the PC's own SMBus controller.
    bool (*needsConfirmation)(const FoundDevice &device);
    // The device node a value typed on the command line stands for, named as `find` names it
    // ("3" is /dev/i2c-3; nothing is the port at 378h). What cannot be found stays as typed,
    // and opening it says what is wrong.
    std::string (*resolve)(const std::string &typed, const DeviceRoots &roots);
    // The device for the user, in the program's language: "parallel port /dev/parport0",
    // "selector model", "I2C bus /dev/i2c-7". Opening adds what it learns (the adapter, the
    // transfer).
    std::string (*describe)(const std::string &device);
    // What OpenBackend does for this kind: the device, the bus master on it, the trace.
    BackendParts (*open)(const BackendRequest &request);
    // The kind as tuner-cli list names it in its records ("parport", "i2c").
    std::string_view listWord;
    // How a device would carry the chip's transactions, for tuner-cli list: "i2c", "smbus",
    // "none" (neither), "?" (it cannot be opened to ask; error says why). nullptr: there is
    // nothing to ask.
    struct Transfer
    {
        std::string word;
        int error = 0; // errno of the failed open or query behind a "?"
    };
    Transfer (*transfer)(const FoundDevice &device);
    // Its own options, given only together with its option.
    std::span<const KindOption> options = {};

    bool hasDevices() const { return find != nullptr; }
};

// In the order lists show them: parallel ports, I2C buses, the simulated selector.
std::span<const ConnectionKind> ConnectionKinds();

// The row of `kind`; every kind has one.
const ConnectionKind &KindRow(BackendRequest::Kind kind);
// The simulated selector, as a connection list names it: what a bus the caller owns (tests,
// benchmarks, the page renderer all run on a simulated one) is shown as.
ConnectionChoice SimulatedChoice();
// The row whose word is `word`; nullptr when there is none.
const ConnectionKind *KindRowByWord(std::string_view word);
