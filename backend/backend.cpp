// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/backend.h"

#include "backend/connection_kinds.h"

BackendParts::~BackendParts()
{
    // A vector destroys its elements front to back; the parts must go the other way.
    while (!owned.empty())
        owned.pop_back();
}

std::unique_ptr<Backend> OpenBackend(const BackendRequest &request)
{
    return std::unique_ptr<Backend>(new Backend(KindRow(request.kind).open(request)));
}
