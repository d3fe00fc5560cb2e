// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What an I2C bus fault says to the user (UTF-8, in the program's language: text/words.h):
// what failed, on which bus, and what to do about it. Each program adds what it does next. A
// label is I2cBusLabel's.

// The hint most of them end with.
std::string I2cListAdvice();

// The bus's own words in a message: "/dev/i2c-3 (CP2112 SMBus Bridge on hidraw0)".
std::string I2cBusLabel(const std::string &device, const std::string &adapterName);

// The group owning the device node, asked only when access was refused.
using OwnerGroupLookup = std::function<std::optional<std::string>()>;
// open() of the device node failed with error.
std::string I2cOpenFault(const std::string &device, int error, const OwnerGroupLookup &ownerGroup);
// I2C_FUNCS failed: no I2C bus, or one that does not answer.
std::string I2cFunctionalityFault(const std::string &device, int error);
// The adapter can neither do plain I2C nor the SMBus forms the chip's frames need.
std::string I2cUnusableFault(const std::string &label);
// The adapter went away in the middle of a run.
std::string I2cLostFault(const std::string &label, const char *request, int error);
// i2c-dev refuses I2C_SLAVE on an address that a kernel driver has bound, so that user space
// does not talk to a chip under the driver's feet. The driver shows as N-00AA on the bus.
std::string I2cBusyAddressFault(const std::string &label, std::optional<unsigned> number,
                                std::uint8_t address);
// The adapter or its driver refused a transfer with an error that is no missing acknowledge.
std::string I2cRefusalFault(const std::string &label, const char *request, int error,
                            std::uint8_t address);
// An SMBus-only adapter has no form for a write of this many bytes.
std::string I2cSmbusFormFault(const std::string &label, std::size_t length);
// The PC's own SMBus controller, not used unless forced.
std::string I2cSmbusRefusal(const std::string &device, const std::string &adapter);
