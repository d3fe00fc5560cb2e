// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/test_records.h"

#include "cli/commands/operator_prompt.h"
#include "report/report_text.h"

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

ordered_json StepRecord(std::size_t index, const StepResult &s)
{
    ordered_json j;
    j["record"] = "step";
    j["index"] = index + 1;
    j["name"] = s.name;
    j["kind"] = s.kind;
    j["verdict"] = VerdictId(s.verdict);
    j["value"] = s.value ? ordered_json(*s.value) : ordered_json(nullptr);
    j["measured"] = s.measured;
    j["limit"] = s.limit;
    j["message"] = s.message;
    const bool ran = s.verdict != Verdict::NotRun;
    j["start"] = ran ? ordered_json(UtcIso(s.start)) : ordered_json(nullptr);
    j["end"] = ran ? ordered_json(UtcIso(s.end)) : ordered_json(nullptr);
    j["points"] = s.points.size();
    return j;
}

} // namespace

void TestRecords::Put(const std::string &line)
{
    if (!ok_)
        return;
    ok_ = std::fputs((line + "\n").c_str(), out_) >= 0 && std::fflush(out_) == 0;
}

void TestRecords::StepFinished(std::size_t index, const StepResult &result)
{
    Put(StepRecord(index, result).dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

bool TestRecords::AskOperator(const std::string &prompt) { return AskAtTerminal(prompt); }

void TestRecords::NotRunSteps(const UnitResult &u)
{
    for (std::size_t i = 0; i < u.steps.size(); ++i)
        if (u.steps[i].verdict == Verdict::NotRun)
            StepFinished(i, u.steps[i]);
}

void TestRecords::Unit(const UnitResult &u, int exitCode, const std::vector<std::string> &reports,
                       const std::string &reportError)
{
    ordered_json j;
    j["record"] = "unit";
    j["serial"] = u.serial;
    j["operator"] = u.operatorName;
    j["plan"] = u.planName;
    j["plan_path"] = u.planPath;
    j["plan_sha256"] = u.planSha256;
    j["program"] = u.program;
    j["connection"] = u.connection;
    char ab[8];
    std::snprintf(ab, sizeof ab, "0x%02X", u.ab);
    j["ab"] = ab;
    j["start"] = UtcIso(u.start);
    j["end"] = UtcIso(u.end);
    j["verdict"] = VerdictId(u.verdict);
    ordered_json failed = ordered_json::array();
    for (const StepResult &s : u.steps)
        if (s.verdict == Verdict::Fail)
            failed.push_back(s.name);
    j["failed_steps"] = failed;
    j["chip_silent"] = u.chipSilent;
    j["stopped"] = u.stopped;
    j["stop_reason"] = u.stopReason;
    j["reports"] = reports;
    j["report_error"] = reportError;
    j["exit_code"] = exitCode;
    Put(j.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}
