// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend_parts.h"
#include "backend/backend_request.h"

#include <string>

// The I2C bus kind's opening: the bus the request names through i2c-dev, or the reason it is
// not used (not found; the PC's own SMBus controller without --force), optionally traced.
BackendParts OpenI2cBus(const BackendRequest &request);

// "I2C bus /dev/i2c-7", in the program's language (text/words.h)
std::string I2cBusDescription(const std::string &device);
