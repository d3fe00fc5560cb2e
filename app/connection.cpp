// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/connection.h"

#include "backend/connection_kinds.h"

#include <utility>

TConnection::TConnection(const ConnectionChoice &choice, bool force, BackendRequest base,
                         Opener open)
    : base_(std::move(base)), open_(std::move(open))
{
    Open(choice, force);
}

TConnection::TConnection(BusMaster &bus, const ConnectionChoice &choice, BackendRequest base,
                         Opener open)
    : base_(std::move(base)), open_(std::move(open)), choice_(choice), borrowed_(&bus)
{
}

std::string TConnection::description() const
{
    if (backend_)
        return backend_->description();
    return KindRow(choice_.kind).describe(choice_.device);
}

void TConnection::Open(const ConnectionChoice &choice, bool force)
{
    BackendRequest request = base_;
    request.kind = choice.kind;
    request.device = choice.device;
    request.force = force;
    backend_.reset();
    borrowed_ = nullptr;
    choice_ = choice;
    backend_ = open_(request);
}
