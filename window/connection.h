// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend.h"
#include "backend/device_list.h"

#include <functional>
#include <memory>
#include <string>

// The connection the window works over, and the one place it is changed. It owns the open
// backend (or borrows a bus its caller owns) and hands out the current bus master; the window
// asks it for the master at every transaction and never keeps one, so a switch takes effect
// at the next transaction.
class TConnection
{
public:
    using Opener = std::function<std::unique_ptr<Backend>(const BackendRequest &)>;

    // Opens `choice` at once. `base` carries what every connection of this run shares (the
    // trace file, the bus delay); `open` is OpenBackend except in tests.
    TConnection(const ConnectionChoice &choice, bool force, BackendRequest base = {},
                Opener open = OpenBackend);
    // A bus its caller owns and keeps alive (tests, benchmarks, the page renderer), shown as
    // `choice`. A switch leaves it alone and opens a backend of its own.
    TConnection(BusMaster &bus, const ConnectionChoice &choice, BackendRequest base = {},
                Opener open = OpenBackend);

    BusMaster &master() { return backend_ ? backend_->master() : *borrowed_; }
    const ConnectionChoice &choice() const { return choice_; }
    // The open backend; nullptr while on a borrowed bus.
    Backend *backend() { return backend_.get(); }
    // What is in use, for the user ("модель селектора", "параллельный порт /dev/parport0").
    std::string description() const;

    // Closes what is in use, then opens `choice`; `force` takes the PC's own SMBus. The old
    // device goes first: a trace file is reopened by the new connection, and a port is free
    // again before anything else claims it. A device that cannot be opened still gives a
    // master, whose first TakeFault() says why (see OpenBackend).
    void Open(const ConnectionChoice &choice, bool force);

private:
    BackendRequest base_;
    Opener open_;
    ConnectionChoice choice_;
    std::unique_ptr<Backend> backend_;
    BusMaster *borrowed_ = nullptr;
};
