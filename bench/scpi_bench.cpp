// SPDX-License-Identifier: GPL-3.0-or-later
// What a SCPI query costs beyond its bus time, over loopback from a client in this process
// to tuner-cli's server (scpi/tcp_server) on the simulated selector with the real bus delay.
// - BM_StatusQueryRoundTrip: 2,000 `STAT?` round trips, each divided by the status read the
//   server made for it, timed as it ran (so the figure is the query's own overhead whatever
//   the machine's load; the busy-wait of the bus delay runs slower on a loaded machine,
//   docs/decisions.md "Repainting"). ratio_median and ratio_p90: target <= 1.05 both.
//   For comparison, read_ms: a status read on a selector of its own in this thread, before.
// - BM_ServerOwnTime: 2,000 round trips of `*STB?`, which reaches no bus, each beside one to
//   a bare echo socket with the same options: what is left, server_ms (median of the
//   differences), is the server's own time per query: reading, parsing, running, answering.
//   Target: under 0.05 ms.
// - BM_SessionExecute: `*STB?` through the session alone, no socket: the parser's and the
//   command tree's share of it.
//   chrt -f 10 scpi_bench [--benchmark_repetitions=N]
// On a machine busy with other work (compilers on every core) run it as a real-time task, as
// above: otherwise the server's and the client's wake-ups wait for time slices behind that
// work, milliseconds each, which measures the machine's load rather than the server.
#include "bus/lpt_bus_master.h"
#include "scpi/core/session.h"
#include "scpi/instrument.h"
#include "scpi/listen_address.h"
#include "scpi/tcp_server.h"
#include "sim/simulated_selector.h"
#include "tuner/transactions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The server's bus, its reads timed from start to end.
class TimedReads : public BusMaster
{
public:
    explicit TimedReads(BusMaster &bus) : bus_(bus) {}
    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override
    {
        return bus_.Write(address, data);
    }
    ReadResult Read(std::uint8_t address) override
    {
        const auto start = Clock::now();
        const ReadResult r = bus_.Read(address);
        const long long ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        spentNs += ns;
        lastNs = ns;
        return r;
    }
    std::optional<std::string> TakeFault() override { return bus_.TakeFault(); }
    bool DeviceOpen() const override { return bus_.DeviceOpen(); }
    int LastError() const override { return bus_.LastError(); }

    std::atomic<long long> spentNs{0}; // written by the server's thread
    std::atomic<long long> lastNs{0};

private:
    BusMaster &bus_;
};

int Connect(const sockaddr_storage &address)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on); // as PyVISA's sockets are
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(sockaddr_in)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One query, its whole answer line.
std::string Query(int fd, const std::string &query)
{
    const std::string line = query + "\n";
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return {};
    std::string answer;
    char c = 0;
    while (recv(fd, &c, 1, 0) == 1 && c != '\n')
        answer += c;
    return answer;
}

// The value below which `share` of the samples lie.
double Percentile(std::vector<double> v, double share)
{
    if (v.empty())
        return 0;
    const auto k = static_cast<std::size_t>(share * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// tuner-cli's server on a simulated selector with the real bus delay, in a thread of its own.
struct ServedSelector
{
    SimulatedSelector served;
    LptBusMaster lines{served, BusDelay};
    TimedReads bus{lines};
    Instrument instrument{bus, {"bench", "simulate", ""}, [](const std::string &) {}};
    std::unique_ptr<ScpiServer> server;
    std::atomic<bool> stop{false};
    std::thread serving;

    bool Start(std::string *error)
    {
        server = ScpiServer::Listen(*ParseListenAddress("127.0.0.1:0"), error);
        if (!server)
            return false;
        serving = std::thread([this] {
            server->Run(
                instrument, [this] { return stop.load(); }, [](auto &) {});
        });
        return true;
    }
    ~ServedSelector()
    {
        if (!server)
            return;
        stop = true;
        close(Connect(server->bound())); // wakes the server's wait for a client
        serving.join();
    }
};

constexpr int RoundTrips = 2000;

void BM_StatusQueryRoundTrip(benchmark::State &state)
{
    ServedSelector s;
    std::string error;
    if (!s.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int fd = Connect(s.server->bound());
    SimulatedSelector direct;
    LptBusMaster directBus(direct, BusDelay);
    // Read before the round trips, not between them: a client busy for a millisecond between
    // queries leaves both sides' wake-ups to a machine that has moved on to other work, and
    // the ratio measures that (1.09 against 1.06 here on a loaded 2-core machine).
    std::vector<double> ratios, queries, served, reads;
    for (int i = 0; i < 200; ++i) {
        const auto t = Clock::now();
        benchmark::DoNotOptimize(ReadStatus(directBus, 0xC2));
        reads.push_back(Ms(Clock::now() - t));
    }
    for (auto _ : state) {
        const auto t = Clock::now();
        const std::string answer = Query(fd, "STAT?");
        const double query = Ms(Clock::now() - t);
        const double read = static_cast<double>(s.bus.lastNs.load()) / 1e6;
        queries.push_back(query);
        served.push_back(read);
        ratios.push_back(query / read);
        if (answer != "2" && answer != "130")
            state.SkipWithError(("STAT? answered \"" + answer + "\"").c_str());
    }
    close(fd);
    state.counters["ratio_median"] = Percentile(ratios, 0.5);
    state.counters["ratio_p90"] = Percentile(ratios, 0.9);
    state.counters["query_ms"] = Percentile(queries, 0.5);
    state.counters["served_read_ms"] = Percentile(served, 0.5);
    state.counters["read_ms"] = Percentile(reads, 0.5);
}
BENCHMARK(BM_StatusQueryRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(RoundTrips);

// Sends back what it reads, with the server's socket options: loopback's own round trip.
struct EchoServer
{
    int listening = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_storage bound{};
    std::thread thread;

    EchoServer()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listening, reinterpret_cast<const sockaddr *>(&a), sizeof a);
        listen(listening, 1);
        socklen_t length = sizeof bound;
        getsockname(listening, reinterpret_cast<sockaddr *>(&bound), &length);
        thread = std::thread([this] {
            const int fd = accept(listening, nullptr, nullptr);
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            char buffer[256];
            ssize_t n;
            while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
                setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
                send(fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
            close(fd);
        });
    }
    ~EchoServer()
    {
        thread.join();
        close(listening);
    }
};

void BM_ServerOwnTime(benchmark::State &state)
{
    ServedSelector s;
    std::string error;
    if (!s.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int fd = Connect(s.server->bound());
    std::vector<double> stb, echo, own;
    {
        EchoServer echoServer;
        const int echoFd = Connect(echoServer.bound);
        for (auto _ : state) {
            auto t = Clock::now();
            const std::string answer = Query(fd, "*STB?");
            const double query = Ms(Clock::now() - t);
            t = Clock::now();
            Query(echoFd, "*STB?");
            const double bare = Ms(Clock::now() - t);
            stb.push_back(query);
            echo.push_back(bare);
            own.push_back(query - bare);
            if (answer != "0")
                state.SkipWithError(("*STB? answered \"" + answer + "\"").c_str());
        }
        close(echoFd);
    }
    close(fd);
    state.counters["stb_ms"] = Percentile(stb, 0.5);
    state.counters["echo_ms"] = Percentile(echo, 0.5);
    state.counters["server_ms"] = Percentile(own, 0.5);
    state.counters["server_p90_ms"] = Percentile(own, 0.9);
}
BENCHMARK(BM_ServerOwnTime)->Unit(benchmark::kMillisecond)->Iterations(RoundTrips);

void BM_SessionExecute(benchmark::State &state)
{
    SimulatedSelector sim;
    LptBusMaster bus(sim, NoBusDelay);
    Instrument instrument(bus, {"bench", "simulate", ""}, [](const std::string &) {});
    ScpiSession session(instrument);
    PlainLink link;
    const std::string stb = "*STB?";
    for (auto _ : state)
        benchmark::DoNotOptimize(session.Execute(stb, link));
}
BENCHMARK(BM_SessionExecute)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
