// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/unit_result.h"

#include <string>

// The run as JUnit XML (docs/test-reports.md): the unit a <testsuite>, each step a <testcase>.
std::string UnitJUnitXml(const UnitResult &result);
