// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// The receiver's rules: the selector tuned in kHz with a fixed 50 kHz divider step, stepped
// up and down within a fixed range, and its band chosen from the oscillator frequency.
// All frequencies are signed 32-bit kHz.

inline constexpr std::int32_t ReceiverStepKHz = 50; // the selector's step: one divider unit
inline constexpr std::int32_t MinReceiverKHz = 30000;
inline constexpr std::int32_t MaxReceiverKHz = 990000;

inline constexpr std::int32_t DefaultIfKHz = 38000;
inline constexpr std::int32_t DefaultLowMaxKHz = 184000;
inline constexpr std::int32_t DefaultMidMaxKHz = 478000;

enum ReceiverBand
{
    BandLow = 0, // P0
    BandMid = 1, // P1
    BandHigh = 2 // P2
};

// A tuning step must be a whole number of selector steps (0 and negative steps are).
constexpr bool IsValidReceiverStep(std::int32_t stepKHz) { return stepKHz % ReceiverStepKHz == 0; }

// f + direction x step when that lies within the range; nullopt (the frequency stays) when not.
// direction is 1 (up) or -1 (down).
std::optional<std::int32_t> SteppedFrequency(std::int32_t fKHz, int direction,
                                             std::int32_t stepKHz);

// Oscillator = reception + intermediate frequency, wrapping as 32-bit arithmetic does.
std::int32_t OscillatorKHz(std::int32_t fKHz, std::int32_t ifKHz);

// The automatic band choice: four tests in this order, each reading its limit when it runs,
// each setting the band when true; when none is true the band stays as it was.
//   LOW limit < Fosc: MID;  MID limit < Fosc: HIGH;  Fosc < MID limit: MID;  Fosc < LOW limit: LOW.
// With LOW limit < MID limit: LOW below the LOW limit, MID up to and including the MID limit,
// HIGH above. A limit is read once per test that uses it, so a limit that cannot be read fails at
// the same test as it would by hand; setBand sees every band set, in order.
template <typename ReadLow, typename ReadMid, typename SetBand>
void RunBandTests(std::int32_t foscKHz, ReadLow lowMax, ReadMid midMax, SetBand setBand)
{
    if (lowMax() < foscKHz)
        setBand(BandMid);
    if (midMax() < foscKHz)
        setBand(BandHigh);
    if (foscKHz < midMax())
        setBand(BandMid);
    if (foscKHz < lowMax())
        setBand(BandLow);
}

// The same on plain values: the band the tests leave, starting from previousBand.
int AutomaticBand(std::int32_t foscKHz, std::int32_t lowMaxKHz, std::int32_t midMaxKHz,
                  int previousBand);
