// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/unit_result.h"

#include <string>

// The unit's printable page (docs/test-reports.md): one A4 page of PDF drawn with cairo, in the
// program's language. fileName is printed in the footer, so a page on paper leads back to its
// files. False and *error (cairo's words) when cairo could not draw it.
bool UnitPagePdf(const UnitResult &result, const std::string &fileName, std::string *pdf,
                 std::string *error);
