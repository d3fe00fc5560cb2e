// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the TOML reader lands.
#include "testrun/plan_file.h"

std::string PlanError::Text() const
{
    return place.line > 0 ? path + ":" + std::to_string(place.line) + ":" +
                                std::to_string(place.column) + ": " + message
                          : path + ": " + message;
}

PlanReading ReadPlanText(const std::string &, const std::string &path)
{
    return {std::nullopt, {path, {}, "not implemented"}};
}

PlanReading ReadPlanFile(const std::string &path) { return ReadPlanText({}, path); }

std::string CheckSerial(const TestPlan &, const std::string &serial)
{
    return serial.empty() ? "empty" : "";
}
