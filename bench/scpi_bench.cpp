// SPDX-License-Identifier: GPL-3.0-or-later
// What a SCPI query costs beyond its bus time: `STAT?` round trips over loopback, from a
// client in this process to tuner-cli's server (scpi/tcp_server) on the simulated selector
// with the real bus delay, against the status read the server makes for it, timed as it
// runs (so the figure is the query's own overhead whatever the machine's load; the busy-wait
// of the bus delay runs slower on a loaded machine, docs/decisions.md "Repainting").
// For comparison, read_ms: a status read on a selector of its own in this thread, between
// two queries; opc_ms: a round trip of *OPC?, which reaches no bus.
//   chrt -f 10 scpi_bench [--benchmark_repetitions=N]
// Target: ratio <= 1.05 (a round trip takes at most 5% longer than the read it makes).
// On a machine busy with other work (compilers on every core) run it as a real-time task, as
// above: otherwise the server's and the client's wake-ups wait for time slices behind that
// work, milliseconds each, which measures the machine's load rather than the server.
#include "bus/lpt_bus_master.h"
#include "scpi/instrument.h"
#include "scpi/listen_address.h"
#include "scpi/tcp_server.h"
#include "sim/simulated_selector.h"
#include "tuner/transactions.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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
        spentNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start)
                       .count();
        return r;
    }
    std::optional<std::string> TakeFault() override { return bus_.TakeFault(); }
    bool DeviceOpen() const override { return bus_.DeviceOpen(); }
    int LastError() const override { return bus_.LastError(); }

    std::atomic<long long> spentNs{0}; // written by the server's thread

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

void BM_StatusQueryRoundTrip(benchmark::State &state)
{
    SimulatedSelector served;
    LptBusMaster servedLines(served, BusDelay);
    TimedReads servedBus(servedLines);
    Instrument instrument(servedBus, {"bench", "simulate", ""}, [](const std::string &) {});
    std::string error;
    const auto server = ScpiServer::Listen(*ParseListenAddress("127.0.0.1:0"), &error);
    if (!server) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::atomic<bool> stop{false};
    std::thread serving([&] { server->Run(instrument, [&] { return stop.load(); }, [](auto &) {}); });
    const int fd = Connect(server->bound());

    SimulatedSelector direct;
    LptBusMaster directBus(direct, BusDelay);
    Clock::duration queries{}, reads{}, opc{};
    for (auto _ : state) {
        auto t = Clock::now();
        benchmark::DoNotOptimize(ReadStatus(directBus, 0xC2));
        reads += Clock::now() - t;
        t = Clock::now();
        const std::string answer = Query(fd, "STAT?");
        queries += Clock::now() - t;
        t = Clock::now();
        Query(fd, "*OPC?");
        opc += Clock::now() - t;
        if (answer != "2" && answer != "130")
            state.SkipWithError(("STAT? answered \"" + answer + "\"").c_str());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["query_ms"] = std::chrono::duration<double, std::milli>(queries).count() / n;
    state.counters["read_ms"] = std::chrono::duration<double, std::milli>(reads).count() / n;
    const std::chrono::nanoseconds served_reads(servedBus.spentNs.load());
    state.counters["served_read_ms"] =
        std::chrono::duration<double, std::milli>(served_reads).count() / n;
    state.counters["opc_ms"] = std::chrono::duration<double, std::milli>(opc).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(queries).count() /
                              std::chrono::duration<double>(served_reads).count();

    close(fd);
    stop = true;
    close(Connect(server->bound())); // wakes the server's wait for a client
    serving.join();
}
BENCHMARK(BM_StatusQueryRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

BENCHMARK_MAIN();
