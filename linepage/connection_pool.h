// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

typedef struct pg_conn PGconn;

// A few connections to the line database, each serving one request at a time: the page asks
// for its views at once, and two of them (the yields, the charts) take most of the time, so
// they run side by side.
class ConnectionPool
{
public:
    // `first` stays its owner's; the others are opened with its parameters and closed here.
    // Fewer when they cannot be opened: the page is then slower, never different.
    ConnectionPool(PGconn *first, int size);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool &) = delete;
    ConnectionPool &operator=(const ConnectionPool &) = delete;

    // Waits for a free connection; it returns to the pool when the lease ends.
    class Lease
    {
    public:
        Lease(ConnectionPool &pool, PGconn *conn) : pool_(pool), conn_(conn) {}
        ~Lease() { pool_.Return(conn_); }
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        PGconn *get() const { return conn_; }

    private:
        ConnectionPool &pool_;
        PGconn *conn_;
    };
    Lease Take();

    // What every connection is given when it opens (or opens again): its session settings.
    static void Prepare(PGconn *conn);

private:
    void Return(PGconn *conn);
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<PGconn *> free_;
    std::vector<PGconn *> owned_;
};
