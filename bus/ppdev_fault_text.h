// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What a parallel port fault says to the user (UTF-8, in the program's language:
// text/words.h): what failed, on which port,
// and what to do about it. device is the name as the message shows it (ElidePath).

// open() of the device node failed with error.
std::string PpdevOpenFault(const std::string &device, int error);
// PPEXCL refused: no parallel port, or a driver that does not answer.
std::string PpdevExclusiveFault(const std::string &device, int error);
// With PPEXCL the driver refuses the claim at once (ENXIO) when any other driver or program is
// registered on the port, so this is almost always a busy port; a node whose port has gone
// away gives the same code.
std::string PpdevClaimFault(const std::string &device, int error);
// A request failed on an open port: the adapter was pulled out or the port removed.
std::string PpdevLostFault(const std::string &device, const char *requestName, int error);
