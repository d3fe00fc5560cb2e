// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// SHA-256 of the bytes, 64 lower-case hex digits (nettle): which plan file a report used.
std::string Sha256Hex(std::string_view bytes);
