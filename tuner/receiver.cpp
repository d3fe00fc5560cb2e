// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/receiver.h"

std::optional<std::int32_t> SteppedFrequency(std::int32_t fKHz, int direction, std::int32_t stepKHz)
{
    // In 64 bits: a large typed-in step must not wrap into the range.
    const std::int64_t g = std::int64_t{fKHz} + std::int64_t{direction} * stepKHz;
    if (g < MinReceiverKHz || g > MaxReceiverKHz)
        return std::nullopt;
    return static_cast<std::int32_t>(g);
}

std::int32_t OscillatorKHz(std::int32_t fKHz, std::int32_t ifKHz)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(fKHz) +
                                     static_cast<std::uint32_t>(ifKHz));
}

int AutomaticBand(std::int32_t foscKHz, std::int32_t lowMaxKHz, std::int32_t midMaxKHz,
                  int previousBand)
{
    int band = previousBand;
    RunBandTests(
        foscKHz, [=] { return lowMaxKHz; }, [=] { return midMaxKHz; }, [&](int b) { band = b; });
    return band;
}
