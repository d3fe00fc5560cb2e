// SPDX-License-Identifier: GPL-3.0-or-later
#include "linepage/line_page_server.h"

#include "linepage/connection_pool.h"
#include "linepage/page_assets.h"
#include "linepage/page_views.h"
#include "linepage/pg_query.h"
#include "text/words.h"

#include <httplib.h>
#include <libpq-fe.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using Json = nlohmann::json;

namespace {

// Two: the yields and the charts, which take most of a load, side by side on two cores.
constexpr int Connections = 2;

Json ErrorJson(const std::string &why) { return Json{{"error", why}}; }

// The replace handler substitutes invalid UTF-8 in database text instead of letting dump throw.
std::string Dump(const Json &j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

} // namespace

// Dispatches on the exact path. Each view reports a failure only through `error`, which is turned
// into a 500 after the branch, so words.json can never fail.
std::string LinePageApi(PGconn *conn, const LinePageOptions &options, const std::string &path,
                        const std::function<std::string(const char *)> &parameter, int *status)
{
    std::string error;
    Json body;
    if (path == "api/words.json")
        body = PageWords();
    else if (path == "api/now.json")
        body = LineNowView(conn, options.silentMinutes, &error);
    else if (path == "api/yields.json")
        body = YieldView(conn, &error);
    else if (path == "api/pareto.json")
        body = ParetoView(conn, &error);
    else if (path == "api/failures.json")
        body = FailedRunsView(conn, parameter("step"), &error);
    else if (path == "api/charts.json")
        body = ChartsView(conn, &error);
    else if (path == "api/unit.json")
        body = UnitView(conn, parameter("serial"), &error);
    else {
        *status = 404;
        // An unknown path is answered 404 before any query runs.
        return Dump(ErrorJson(TrFormat(Tr("The page has nothing at %s."), path.c_str())));
    }
    if (!error.empty()) {
        *status = 500;
        return Dump(
            ErrorJson(TrFormat(Tr("The line database could not be read: %s"), error.c_str())));
    }
    *status = 200;
    return Dump(body);
}

// A bracketed host must be exactly [::1], optionally followed by ":port". Any other host is cut at
// its first colon and lowercased, then accepted as "localhost" or as a dotted quad starting with
// 127. For example, "LOCALHOST:8080" and "[::1]:80" pass, while "[::1]x" fails.
bool IsLoopbackHost(const std::string &host)
{
    std::string name = host;
    if (!name.empty() && name.front() == '[') {
        const auto close = name.find(']');
        if (close == std::string::npos)
            return false;
        const std::string rest = name.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return false;
        return name.substr(1, close - 1) == "::1";
    }
    name = name.substr(0, name.find(':'));
    for (char &c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "localhost")
        return true;
    unsigned a, b, c, d;
    char tail;
    return std::sscanf(name.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a == 127 &&
           b < 256 && c < 256 && d < 256;
}

struct LinePageServer::Impl
{
    // The pool is built from the caller's connection and may end up holding fewer than Connections
    // connections.
    Impl(PGconn *conn, LinePageOptions o) : options(o), pool(conn, Connections) {}
    LinePageOptions options;
    ConnectionPool pool;
    httplib::Server http;
};

LinePageServer::LinePageServer(PGconn *conn, LinePageOptions options)
    : impl_(std::make_unique<Impl>(conn, options))
{
    Impl *impl = impl_.get();
    // Headers every answer carries: the page runs only its own files.
    impl->http.set_default_headers(
        {{"X-Content-Type-Options", "nosniff"},
         {"Content-Security-Policy",
          "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:"},
         {"Referrer-Policy", "no-referrer"}});
    if (options.loopbackOnly)
        impl->http.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
            if (IsLoopbackHost(req.get_header_value("Host")))
                return httplib::Server::HandlerResponse::Unhandled;
            res.status = 403;
            res.set_content(Tr("This page answers only addresses of this computer."),
                            "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        });
    impl->http.Get("/api/(.*)", [impl](const httplib::Request &req, httplib::Response &res) {
        const std::string path = "api/" + req.matches[1].str();
        // The status starts at 500 in case no answer is produced.
        int status = 500;
        std::string body;
        {
            // The lease lives only for this block, so the connection goes back to the pool before
            // the response is filled in.
            const ConnectionPool::Lease conn = impl->pool.Take();
            const auto answer = [&] {
                body = LinePageApi(
                    conn.get(), impl->options, path,
                    [&req](const char *name) { return req.get_param_value(name); }, &status);
            };
            answer();
            // The connection lost (the database server restarted since the last request):
            // one more try on a fresh one; a server still away is said as it is.
            if (status == 500 && PQstatus(conn.get()) != CONNECTION_OK) {
                PQreset(conn.get());
                ConnectionPool::Prepare(conn.get());
                answer();
            }
        }
        res.status = status;
        res.set_header("Cache-Control", "no-store");
        res.set_content(body, "application/json; charset=utf-8");
    });
    impl->http.Get("/(.*)", [](const httplib::Request &req, httplib::Response &res) {
        std::string path = req.matches[1].str();
        // An empty path means the page itself.
        if (path.empty())
            path = "index.html";
        const PageAsset *asset = FindPageAsset(path);
        if (!asset) {
            res.status = 404;
            res.set_content(TrFormat(Tr("The page has nothing at %s."), path.c_str()),
                            "text/plain; charset=utf-8");
            return;
        }
        // The content type is copied into a std::string so it is null-terminated for the c_str()
        // that set_content takes.
        res.set_content(std::string(asset->data), std::string(asset->contentType).c_str());
    });
}

LinePageServer::~LinePageServer() = default;

int LinePageServer::Bind(const std::string &host, int port, std::string *error)
{
    // With port 0, bind_to_any_port returns the port it chose, or a negative value on failure.
    // bind_to_port returns only success, so the asked port is returned on success.
    const int bound = port == 0 ? impl_->http.bind_to_any_port(host)
                                : (impl_->http.bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        *error = TrFormat(Tr("The address %s, port %d, could not be listened on: %s"), host.c_str(),
                          port, std::strerror(errno));
    return bound;
}

void LinePageServer::Run(const std::function<bool()> &stop)
{
    std::atomic<bool> ended{false};
    // listen_after_bind blocks this thread, so a watcher polls `stop` every 100 ms and calls
    // http.stop() to end the listen. `ended` lets the watcher exit when the listen returns on its
    // own, so join never waits forever.
    std::thread watcher([this, &stop, &ended] {
        while (!ended && !stop())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        impl_->http.stop();
    });
    impl_->http.listen_after_bind();
    ended = true;
    watcher.join();
}
