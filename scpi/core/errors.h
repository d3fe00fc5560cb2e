// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The SCPI error numbers this server reports, with their standard texts (SCPI 1999, chapter
// 21). Negative numbers are the standard's; the class (hundreds) says which bit of the
// standard event status register an error sets.
enum ScpiErrorCode
{
    NoError = 0,
    CommandError = -100,
    SyntaxError = -102,
    DataTypeError = -104,
    ParameterNotAllowed = -108,
    MissingParameter = -109,
    ProgramMnemonicTooLong = -112,
    UndefinedHeader = -113,
    HeaderSuffixOutOfRange = -114,
    InvalidSuffix = -131,
    SuffixTooLong = -134,
    CharacterDataTooLong = -144,
    SettingsConflict = -221,
    DataOutOfRange = -222,
    TooMuchData = -223,
    IllegalParameterValue = -224,
    HardwareError = -240,
    HardwareMissing = -241,
    DeviceSpecificError = -300,
    QueueOverflow = -350,
};

// The texts, one row a number, as libscpi keeps its error list.
struct ScpiErrorEntry
{
    int code;
    std::string_view text;
};
inline constexpr ScpiErrorEntry ScpiErrorList[] = {
    {NoError, "No error"},
    {CommandError, "Command error"},
    {SyntaxError, "Syntax error"},
    {DataTypeError, "Data type error"},
    {ParameterNotAllowed, "Parameter not allowed"},
    {MissingParameter, "Missing parameter"},
    {ProgramMnemonicTooLong, "Program mnemonic too long"},
    {UndefinedHeader, "Undefined header"},
    {HeaderSuffixOutOfRange, "Header suffix out of range"},
    {InvalidSuffix, "Invalid suffix"},
    {SuffixTooLong, "Suffix too long"},
    {CharacterDataTooLong, "Character data too long"},
    {SettingsConflict, "Settings conflict"},
    {DataOutOfRange, "Data out of range"},
    {TooMuchData, "Too much data"},
    {IllegalParameterValue, "Illegal parameter value"},
    {HardwareError, "Hardware error"},
    {HardwareMissing, "Hardware missing"},
    {DeviceSpecificError, "Device-specific error"},
    {QueueOverflow, "Queue overflow"},
};

struct ScpiError
{
    int code = NoError;
    std::string detail; // ASCII; after the text and a ';' in SYSTem:ERRor?, empty: none
};

// "Undefined header"; empty for a number not in the list.
std::string_view ScpiErrorText(int code);

// The error as SYSTem:ERRor? answers it: -113,"Undefined header;FOO".
std::string ScpiErrorResponse(const ScpiError &error);
