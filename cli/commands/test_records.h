// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/runner.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// `test --format jsonl`: a "step" record per step as it finishes (the steps not run at the
// end, so every step has one), then one "unit" record. Keys are identifiers; measured, limit
// and message are in the user's language; times are UTC, ISO 8601 (docs/test-runner.md).
class TestRecords : public RunObserver
{
public:
    explicit TestRecords(std::FILE *out) : out_(out) {}

    void StepFinished(std::size_t index, const StepResult &result) override;
    OperatorAnswer AskOperator(const std::string &prompt) override;

    void NotRunSteps(const UnitResult &result);
    // reports: the files written; reportError: why not all were (empty: none asked or all).
    // attempt: as the station's database counted it; none for an incomplete run or one that
    // was not stored.
    void Unit(const UnitResult &result, std::optional<int> attempt, int exitCode,
              const std::vector<std::string> &reports, const std::string &reportError);
    // False once a record could not be written whole.
    bool ok() const { return ok_; }

private:
    void Put(const std::string &line);

    std::FILE *out_;
    bool ok_ = true;
};

// "2026-12-14T07:24:19.123Z".
std::string UtcIso(std::chrono::system_clock::time_point t);
