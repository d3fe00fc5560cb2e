// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/backend.h"

#include "backend/connection_kinds.h"

std::unique_ptr<Backend> OpenBackend(const BackendRequest &request)
{
    return std::unique_ptr<Backend>(new Backend(KindRow(request.kind).open(request)));
}
