// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

typedef struct pg_conn PGconn;

// The line page over HTTP (cpp-httplib, docs/line-page.md): the page's files and its views as
// JSON, GET only, read from the database connection the caller keeps open and one more like
// it (connection_pool.h). Nothing on the page writes to the database, and no login is asked:
// the caller warns where the address reaches beyond this computer.
struct LinePageOptions
{
    int silentMinutes = 10; // a station quiet for longer stands out
    // Served on a loopback address: answer only requests that name this computer in their
    // Host header, so a web page elsewhere cannot read the line through its visitor's browser
    // by pointing a name of its own at 127.0.0.1 (DNS rebinding).
    bool loopbackOnly = true;
};

// Whether a Host header names this computer: localhost, 127.x.x.x or [::1], with or without
// a port.
bool IsLoopbackHost(const std::string &host);

class LinePageServer
{
public:
    LinePageServer(PGconn *conn, LinePageOptions options);
    ~LinePageServer();
    LinePageServer(const LinePageServer &) = delete;
    LinePageServer &operator=(const LinePageServer &) = delete;

    // Binds host ("127.0.0.1", "::1") and port (0: any free one). The port bound, or -1 with
    // *error.
    int Bind(const std::string &host, int port, std::string *error);
    // Serves until `stop` says so (it is asked a few times a second).
    void Run(const std::function<bool()> &stop);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A view's JSON by its path on the page ("api/now.json"), with the query's parameters, for the
// server and for a static copy alike. Sets *status (200, 404 for an unknown path, 500 when the
// database failed: the body then is {"error": why}).
std::string LinePageApi(PGconn *conn, const LinePageOptions &options, const std::string &path,
                        const std::function<std::string(const char *)> &parameter, int *status);
