#pragma once

#include "lpt_bus.h"

#include <cstdint>

// The two bus transactions with the chip. The acknowledge outcome of the last byte written
// stays in bus.LastByteNotAcknowledged() for the caller.

// Start, address with the read bit, one byte read, stop. Runs to the end even when the
// address is not acknowledged (the read then gives what the released line gives).
std::uint8_t ReadStatus(LptBus &bus, std::uint8_t ab);

// Start, the five bytes whatever their acknowledges, stop.
void WriteFrame(LptBus &bus, std::uint8_t ab, std::uint8_t db1, std::uint8_t db2, std::uint8_t cb,
                std::uint8_t bsb);
