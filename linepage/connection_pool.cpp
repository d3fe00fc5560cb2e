// SPDX-License-Identifier: GPL-3.0-or-later
#include "linepage/connection_pool.h"

#include "linepage/pg_query.h"

#include <libpq-fe.h>

#include <string>

namespace {

// Another connection with the parameters `conn` was opened with (its password, if libpq read
// one from the password file, included).
PGconn *Another(PGconn *conn)
{
    PQconninfoOption *options = PQconninfo(conn);
    if (!options)
        return nullptr;
    std::vector<const char *> keys, values;
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (o->val && *o->val) {
            keys.push_back(o->keyword);
            values.push_back(o->val);
        }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *other = PQconnectdbParams(keys.data(), values.data(), 0);
    PQconninfoFree(options);
    if (PQstatus(other) != CONNECTION_OK) {
        PQfinish(other);
        return nullptr;
    }
    return other;
}

} // namespace

ConnectionPool::ConnectionPool(PGconn *first, int size)
{
    Prepare(first);
    free_.push_back(first);
    for (int i = 1; i < size; ++i) {
        PGconn *other = Another(first);
        if (!other)
            break;
        Prepare(other);
        owned_.push_back(other);
        free_.push_back(other);
    }
}

ConnectionPool::~ConnectionPool()
{
    for (PGconn *conn : owned_)
        PQfinish(conn);
}

void ConnectionPool::Prepare(PGconn *conn)
{
    // The views sort tens of thousands of runs: in memory rather than on disk. This session's
    // setting only; a failure leaves the default, slower but the same.
    std::string ignored;
    RunCommand(conn, "SET work_mem = '64MB'", &ignored);
}

ConnectionPool::Lease ConnectionPool::Take()
{
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !free_.empty(); });
    PGconn *conn = free_.back();
    free_.pop_back();
    return Lease(*this, conn);
}

void ConnectionPool::Return(PGconn *conn)
{
    {
        std::lock_guard lock(mutex_);
        free_.push_back(conn);
    }
    returned_.notify_one();
}
