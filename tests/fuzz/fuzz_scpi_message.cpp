// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for what a SCPI client sends: arbitrary bytes through the line framing,
// the parser and the command tree, on a bus that answers everything and counts what reaches
// it. Checks what the server promises about untrusted input: a refused line reaches no bus,
// every answer is one line of printable ASCII (a block's bytes aside), the error queue stays
// bounded. Waits are cut short, so a lock wait or a sweep ends at once.
#include "bus/bus_master.h"
#include "scpi/core/line_assembler.h"
#include "scpi/core/session.h"
#include "scpi/instrument.h"

#include <cstdio>
#include <cstdlib>

namespace {

class CountingBus : public BusMaster
{
public:
    bool Write(std::uint8_t, std::span<const std::uint8_t>) override
    {
        ++transactions;
        return true;
    }
    ReadResult Read(std::uint8_t) override
    {
        ++transactions;
        return {true, 0x42};
    }
    std::optional<std::string> TakeFault() override { return std::nullopt; }
    bool DeviceOpen() const override { return true; }
    int LastError() const override { return 0; }

    long transactions = 0;
};

class ImpatientLink : public ClientLink
{
public:
    bool WaitUntil(std::chrono::steady_clock::time_point) override { return false; }
    bool StillThere() override { return true; }
};

[[noreturn]] void Fail(const char *what, const std::string &line)
{
    std::fprintf(stderr, "scpi: %s\n  line (%zu bytes):", what, line.size());
    for (const char c : line.substr(0, 200))
        std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    CountingBus bus;
    Instrument instrument(bus, {"fuzz", "simulate", ""}, [](const std::string &) {});
    ScpiSession session(instrument);
    ImpatientLink link;
    LineAssembler lines(64); // a small bound, so that inputs reach it
    // The first byte says where the bytes are cut into reads, as recv(2) may cut them.
    const std::size_t cut = size > 0 ? 1 + data[0] % 16 : 1;
    for (std::size_t at = size > 0 ? 1 : 0; at < size; at += cut) {
        lines.Feed(std::string_view(reinterpret_cast<const char *>(data) + at,
                                    std::min(cut, size - at)));
        if (lines.Pending() > 64 + 1)
            Fail("an unfinished line held beyond the bound", {});
        while (auto line = lines.Next()) {
            const long before = bus.transactions;
            const auto answer = session.Execute(*line, link);
            if (line->refused && (bus.transactions != before || answer))
                Fail("a refused line reached the bus or answered", line->text);
            if (instrument.status().Count() > StatusModel::QueueLength)
                Fail("the error queue grew beyond its length", line->text);
            if (!answer)
                continue;
            if (answer->empty() || answer->back() != '\n')
                Fail("an answer without its LF", line->text);
            const bool block = answer->find('#') != std::string::npos;
            for (std::size_t i = 0; !block && i + 1 < answer->size(); ++i) {
                const auto c = static_cast<unsigned char>((*answer)[i]);
                if (c < 0x20 || c >= 0x7F)
                    Fail("an answer that is not printable ASCII", line->text);
            }
        }
    }
    return 0;
}
