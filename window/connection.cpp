// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/connection.h"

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
    // A borrowed bus is named by its device, as its line in the list is; a kind without
    // devices (the simulated selector) by its description.
    const ConnectionKind &kind = KindRow(choice_.kind);
    return kind.hasDevices() ? choice_.device : kind.describe({});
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
