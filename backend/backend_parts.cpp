// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/backend_parts.h"

BackendParts::~BackendParts()
{
    // A vector destroys its elements front to back; the parts must go the other way.
    while (!owned.empty())
        owned.pop_back();
}
