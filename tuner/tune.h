// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tuner/receiver.h"
#include "tuner/tuner_bytes.h"

#include <cstdint>
#include <optional>

// One tune as the receiver page makes it: reception frequency -> oscillator -> band ->
// divider -> frame. The receiver page and tuner-cli both tune through PlanTune.

struct ReceiverSettings
{
    std::int32_t ifKHz = DefaultIfKHz;
    std::int32_t lowMaxKHz = DefaultLowMaxKHz; // not read when the band is forced
    std::int32_t midMaxKHz = DefaultMidMaxKHz; // not read when the band is forced
    std::optional<int> forcedBand;             // unset: chosen from the two limits by AutomaticBand
    std::uint8_t cb = 0x80; // the main page's control byte; its reference bits are cleared
};

struct TunePlan
{
    std::int32_t frequencyKHz;
    std::int32_t oscillatorKHz; // asked for
    std::int32_t divider;
    int band;
    ReceiverFrame frame;

    // The oscillator the divider really tunes: whole selector steps, the one asked for rounded
    // down.
    std::int32_t TunedOscillatorKHz() const { return divider * ReceiverStepKHz; }
};

// previousBand is what the band stays at when no limit test picks one (the page's radio group).
TunePlan PlanTune(std::int32_t frequencyKHz, const ReceiverSettings &settings, int previousBand);
