// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/errors.h"

// Returns the fixed text for each listed code; any other code falls through the switch to an empty
// view.
std::string_view ScpiErrorText(int code)
{
    switch (code) {
    case NoError: return "No error";
    case CommandError: return "Command error";
    case SyntaxError: return "Syntax error";
    case DataTypeError: return "Data type error";
    case ParameterNotAllowed: return "Parameter not allowed";
    case MissingParameter: return "Missing parameter";
    case ProgramMnemonicTooLong: return "Program mnemonic too long";
    case UndefinedHeader: return "Undefined header";
    case HeaderSuffixOutOfRange: return "Header suffix out of range";
    case CharacterDataTooLong: return "Character data too long";
    case SettingsConflict: return "Settings conflict";
    case DataOutOfRange: return "Data out of range";
    case TooMuchData: return "Too much data";
    case HardwareError: return "Hardware error";
    case HardwareMissing: return "Hardware missing";
    case QueueOverflow: return "Queue overflow";
    }
    // An unlisted code ends up here, so ScpiErrorResponse then quotes only the detail after its
    // ";", or nothing when there is no detail.
    return {};
}

// Builds the error query's answer as the code, a comma and the quoted text. For example, "Data out
// of range" with detail `say "hi"` becomes `<code>,"Data out of range;say ""hi"""`.
std::string ScpiErrorResponse(const ScpiError &error)
{
    std::string text(ScpiErrorText(error.code));
    // The ";" is added only when there is a detail, so an error without one has no trailing
    // separator.
    if (!error.detail.empty())
        text += ";" + error.detail;
    // A string response doubles its quotes; details are ours, but a header echoed in one
    // is the client's.
    std::string quoted;
    // Every quote is doubled, so only the closing quote added below ends the string.
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return std::to_string(error.code) + ",\"" + quoted + "\"";
}
