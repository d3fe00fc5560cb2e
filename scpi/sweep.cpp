// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/sweep.h"

#include "scpi/status_bits.h"
#include "tuner/chip_fields.h"
#include "tuner/sweep_walk.h"

#include <cstdint>
#include <vector>

namespace {

void Append(std::string &out, bool block, std::int32_t v)
{
    if (block) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((u >> shift) & 0xFF); // IEEE 488.2: most significant first
    } else {
        out += (out.empty() ? "" : ",") + std::to_string(v);
    }
}

} // namespace

std::string DefiniteLengthBlock(const std::string &data)
{
    const std::string length = std::to_string(data.size());
    return "#" + std::to_string(length.size()) + length + data;
}

void RunSweep(SelectorCall &c)
{
    if (!c.Count(3, 3))
        return;
    const auto from = c.Integer(0, SweepFrequencyLimits);
    const auto to = from ? c.Integer(1, SweepFrequencyLimits) : std::nullopt;
    const auto step = to ? c.Integer(2, SweepStepLimits) : std::nullopt;
    if (!step)
        return;
    if (!IsValidReceiverStep(static_cast<std::int32_t>(*step))) {
        c.Fail(DataOutOfRange, "step: a multiple of 50 kHz");
        return;
    }
    const SelectorSettings &s = c.in.settings();
    const ReceiverSettings receiver = c.in.Receiver();
    const bool block = s.blockFormat;
    SweepWalk walk(static_cast<std::int32_t>(*from), static_cast<std::int32_t>(*to),
                   static_cast<std::int32_t>(*step), c.in.band());
    std::string out;
    int silent = 0;
    const HeldCondition sweeping(c.in.status().operation(), OperationBit::Sweeping);
    for (const std::int32_t f : walk.frequencies()) {
        if (!c.link.StillThere())
            return;
        const TunePlan p = walk.Plan(f, receiver);
        walk.Keep(p);
        c.in.SetBand(p.band);
        LockResult r;
        {
            const HeldCondition waiting(c.in.status().operation(), OperationBit::WaitingForLock);
            r = TuneAndWait(
                c.in.bus(), s.ab, p.frame, s.timing,
                [&](std::chrono::steady_clock::time_point t) { return c.link.WaitUntil(t); });
        }
        c.in.SweepPoint(s.ab, p.frame, r);
        if (r.interrupted)
            return; // a point cut short is no measurement, and nobody waits for the rest
        if (c.in.TakeFaults())
            silent = -1; // reported already
        else if (!r.answered && silent >= 0)
            ++silent;
        const bool known = r.answered && r.reads > 0;
        Append(out, block, p.frequencyKHz);
        Append(out, block, !r.answered ? -1 : r.locked ? 1 : 0);
        Append(out, block, r.locked ? static_cast<std::int32_t>(r.timeToLock.count()) : -1);
        Append(out, block, known ? StatusAdc(r.sb) : -1);
    }
    if (silent > 0)
        c.in.NoAnswer(std::to_string(silent) + " sweep points");
    c.Respond(block ? DefiniteLengthBlock(out) : out);
}
