// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/test_records.h"

#include "cli/commands/operator_prompt.h"
#include "report/report_text.h"
#include "report/unit_jsonl.h"
#include "text/hex_text.h"

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

void TestRecords::Put(const std::string &line)
{
    if (!ok_)
        return;
    ok_ = std::fputs((line + "\n").c_str(), out_) >= 0 && std::fflush(out_) == 0;
}

void TestRecords::StepFinished(std::size_t index, const StepResult &result)
{
    std::string line = StepJsonLine(result, index); // as the report file has it
    line.pop_back();                                // Put ends the line
    Put(line);
}

OperatorAnswer TestRecords::AskOperator(const std::string &prompt) { return AskAtTerminal(prompt); }

void TestRecords::NotRunSteps(const UnitResult &u)
{
    for (std::size_t i = 0; i < u.steps.size(); ++i)
        if (u.steps[i].verdict == Verdict::NotRun)
            StepFinished(i, u.steps[i]);
}

void TestRecords::Unit(const UnitResult &u, std::optional<int> attempt, int exitCode,
                       const std::vector<std::string> &reports, const std::string &reportError)
{
    ordered_json j;
    j["record"] = "unit";
    j["run_id"] = u.runId;
    j["serial"] = u.serial;
    j["operator"] = u.operatorName;
    j["plan"] = u.planName;
    j["plan_path"] = u.planPath;
    j["plan_sha256"] = u.planSha256;
    j["program"] = u.program;
    j["connection"] = u.connection;
    j["ab"] = HexByte(u.ab);
    j["start_time"] = UtcIso(u.start);
    j["end_time"] = UtcIso(u.end);
    j["verdict"] = VerdictId(u.verdict);
    j["attempt"] = attempt ? ordered_json(*attempt) : ordered_json(nullptr);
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
