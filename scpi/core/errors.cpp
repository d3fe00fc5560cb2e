// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/errors.h"

std::string_view ScpiErrorText(int code)
{
    for (const ScpiErrorEntry &e : ScpiErrorList)
        if (e.code == code)
            return e.text;
    return {};
}

std::string ScpiErrorResponse(const ScpiError &error)
{
    std::string text(ScpiErrorText(error.code));
    if (!error.detail.empty())
        text += ";" + error.detail;
    // A string response doubles its quotes; details are ours, but a header echoed in one
    // is the client's.
    std::string quoted;
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return std::to_string(error.code) + ",\"" + quoted + "\"";
}
