// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tuner/tuner_bytes.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The chip's fields once, as data, for every face (the panel, tuner-cli's options, the plan
// reader, the SCPI tree): which values each field takes and the word a user gives for each,
// how they make the control and band-switch bytes, and the bytes read back into fields. Each
// face keeps its own syntax and error words and reads the numbers from here, so a value that
// checks an input is the same value a help text lists. A related chip with another layout is
// another ChipFieldTable.

// The main page's fields of the control byte (CB) and the band-switch byte (BSB).
struct MainPageFields
{
    int cpIndex = 0; // the charge pump: an index into ChipFieldTable::chargePumpUA
    bool t2 = false, t1 = false, t0 = false;
    int rsIndex = 1; // the reference step: an index into ChipFieldTable::referenceSteps
    bool booster = false;
    std::array<bool, 5> ports{}; // P0..P4

    ControlByte MakeCB() const { return ::MakeCB(cpIndex, t2, t1, t0, rsIndex, booster); }
    std::uint8_t MakeBSB() const
    {
        return ::MakeBSB(ports[0], ports[1], ports[2], ports[3], ports[4]);
    }
};

// A reference divider's choice: the step in kHz and the word a user gives for it.
struct ReferenceStepChoice
{
    double kHz;
    std::string_view word;
};

struct ChipFieldTable
{
    std::string_view chip;
    std::span<const int> chargePumpUA;                   // by cpIndex
    std::span<const ReferenceStepChoice> referenceSteps; // by rsIndex
    int defaultReferenceStep;                            // rsIndex of a frame given none
    std::span<const std::string_view> testBits;          // "T0".. by number
    std::span<const std::string_view> ports;             // "P0".. by number
    std::span<const std::string_view> bands;             // the receiver's bands by ReceiverBand
    std::uint8_t defaultAddress;                         // the write address byte
};

// TDA6508/TDA6509: the chip this program drives.
const ChipFieldTable &ChipFields();

// The receiver page's edits and the waits' bounds: six digits for frequencies and band limits,
// five for the IF; a wait of at most a minute.
inline constexpr std::int32_t MaxFrequencyEditKHz = 999999;
inline constexpr std::int32_t MaxIfEditKHz = 99999;
inline constexpr std::int32_t MaxWaitMs = 60000;
// How long a tune waits for the lock when nothing else is said.
inline constexpr std::chrono::milliseconds DefaultLockTimeout{200};

// The index of a word in a list, any case ("mid" -> 1); nullopt when it is none of them.
std::optional<int> WordIndex(std::span<const std::string_view> words, std::string_view text);
// The charge pump index of a current in uA; the reference step index of a step in kHz.
std::optional<int> ChargePumpIndex(const ChipFieldTable &t, long uA);
std::optional<int> ReferenceStepIndex(const ChipFieldTable &t, double kHz);
// The word of a band (ReceiverBand).
std::string_view BandWord(int band);

// The inverses of the frame: the divider DB1 and DB2 carry (MakeDividerBytes), and the
// reference step a control byte's bits choose (MakeCB); a bit pattern no choice makes reads as
// the table's default step, which the chip divides by then too.
std::uint32_t DividerOfBytes(std::uint8_t db1, std::uint8_t db2);
int ReferenceStepOfCB(const ChipFieldTable &t, std::uint8_t cb);
