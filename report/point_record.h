// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A measured point's record: the keys tuner-cli's tune and sweep records, the unit's JSON Lines
// point record (report/unit_jsonl.cpp) and the reader of saved runs (tuner-cli plot) share, so
// a run written by one is read by the other. Each writer adds keys of its own around these.
namespace PointKey {
inline constexpr const char *Record = "record"; // JSON Lines: the record's kind
inline constexpr const char *RecordPoint = "point";
inline constexpr const char *FrequencyKHz = "frequency_khz";   // the receiver frequency tuned
inline constexpr const char *OscillatorKHz = "oscillator_khz"; // the oscillator tuned
inline constexpr const char *Band = "band";                    // the band word (BandWord)
inline constexpr const char *Answered = "answered";
inline constexpr const char *Locked = "locked";
inline constexpr const char *LockTimeMs = "lock_time_ms"; // upper bound; none unless locked
inline constexpr const char *LockResolutionMs = "lock_resolution_ms";
inline constexpr const char *Adc = "adc"; // 0..7; none unless answered
} // namespace PointKey

// The keys a saved run's point must have to be drawn again.
inline constexpr const char *PointKeysNeeded[] = {PointKey::FrequencyKHz, PointKey::Answered,
                                                  PointKey::Locked,       PointKey::LockTimeMs,
                                                  PointKey::Adc,          PointKey::Band};
