// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/tda6508_model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Faults the simulated selector can be given, for tests and for training without hardware
// (docs/simulated-selector.md). Each is written as a short fault description such as
// "unlock=400000-450000" or "absent"; none given: the selector works as it always has.
struct SelectorFaults
{
    using KHzRange = Tda6508Model::KHzRange; // both ends included

    std::vector<KHzRange> unlock;       // oscillator frequencies where the loop never locks
    double settlingFactor = 1.0;        // slow=K: the settling time times K
    std::optional<int> adc;             // adc=N: this ADC value instead of the default
    bool absent = false;                // the chip never acknowledges
    std::optional<int> writeAddress;    // address=AB: the chip's AS address, so not 0xC2
    std::optional<long long> muteAfter; // the chip stops acknowledging after N of its transactions
    std::optional<long long> loseAfter; // the port goes away after N transactions...
    std::optional<long long> backAfterMs; // ...and comes back after this many ms
    std::optional<long long> stallMs;     // stall=MS@N: every Nth transaction ends MS ms late...
    long long stallEvery = 1;             // ...N, 1 (every one) unless given
    std::optional<long long> repowerMs;   // the chip powers up again after this long idle

    // The descriptions as given, in order: how the connection is described to the user.
    std::vector<std::string> given;

    bool any() const { return !given.empty(); }
};

// Adds one fault description to faults. Empty when it is one; otherwise a usage error (UTF-8,
// in the program's language: text/words.h) that quotes it and says what is allowed.
std::string AddSelectorFault(SelectorFaults &faults, std::string_view description);

// What the faults say together that none says alone (back-after needs lose-after); empty when
// they are good.
std::string CheckSelectorFaults(const SelectorFaults &faults);

// The descriptions as given, comma-separated: "unlock=400000-450000, adc=5".
std::string SelectorFaultsText(const SelectorFaults &faults);
