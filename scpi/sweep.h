// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/numeric_data.h"
#include "scpi/selector_call.h"
#include "tuner/chip_fields.h"
#include "tuner/receiver.h"

#include <string>

// SWEep? <from>,<to>,<step>: tunes to each receiver frequency in turn as tuner-cli's sweep
// does (PlanTune, TuneAndWait, each point starting from the band of the one before) and
// answers four numbers a point: kHz, lock (1, 0, -1 for no answer), time to lock in us (-1:
// none), ADC (-1: no answer). As text separated by commas, or (FORMat INTeger) as a definite
// length block of big-endian 32-bit integers. Stops, answering nothing, when the client goes.
void RunSweep(SelectorCall &call);

// Its numbers, kHz by default: the ends and the step. No *RST value.
inline constexpr NumericLimits SweepFrequencyLimits{0, MaxFrequencyEditKHz, {}, KiloHertz};
inline constexpr NumericLimits SweepStepLimits{ReceiverStepKHz, MaxFrequencyEditKHz, {}, KiloHertz};

// The block "#<n><length><data>" around data.
std::string DefiniteLengthBlock(const std::string &data);
