// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tuner/receiver.h"
#include "tuner/tune.h"

#include <cstdint>
#include <vector>

// A sweep's walk, the same for tuner-cli, the test runner and SCPI: the frequencies in turn,
// each tuned from the band the point before it left (the receiver page's band group keeps its
// choice between tunes), the first from the band the walk starts at.

// from, from ± step, ... up to and including to, in the direction from `from` to `to`; none
// when step is not positive.
std::vector<std::int32_t> SweepFrequencies(std::int32_t from, std::int32_t to, std::int32_t step);

class SweepWalk
{
public:
    SweepWalk(std::int32_t from, std::int32_t to, std::int32_t step, int band = BandLow)
        : frequencies_(SweepFrequencies(from, to, step)), band_(band)
    {
    }

    const std::vector<std::int32_t> &frequencies() const { return frequencies_; }
    // The tune of a frequency from the band the last point kept.
    TunePlan Plan(std::int32_t kHz, const ReceiverSettings &settings) const
    {
        return PlanTune(kHz, settings, band_);
    }
    // A point was tuned: the next starts from its band.
    void Keep(const TunePlan &tuned) { band_ = tuned.band; }
    int band() const { return band_; }

private:
    std::vector<std::int32_t> frequencies_;
    int band_;
};
