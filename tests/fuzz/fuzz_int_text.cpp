// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/int_text_reference.h"
#include "tuner/int_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

void PrintResult(const char *label, std::optional<std::int32_t> value)
{
    if (value)
        std::fprintf(stderr, "  %s: %d\n", label, static_cast<int>(*value));
    else
        std::fprintf(stderr, "  %s: not a number\n", label);
}

// Inputs are arbitrary bytes, so print them escaped.
[[noreturn]] void Fail(std::string_view text, const char *what, std::optional<std::int32_t> got,
                       std::optional<std::int32_t> want)
{
    std::fprintf(stderr, "int_text mismatch: %s\n  input (%zu bytes): \"", what, text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')
            std::fputc(byte, stderr);
        else
            std::fprintf(stderr, "\\x%02X", byte);
    }
    std::fprintf(stderr, "\"\n");
    PrintResult("parser", got);
    PrintResult("reference", want);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<std::int32_t> want = ReferenceIntText(text);

    const std::optional<std::int32_t> got = TryStrToInt(text);
    if (got != want)
        Fail(text, "TryStrToInt disagrees with the reference", got, want);

    std::optional<std::int32_t> strict;
    try {
        strict = StrToInt(text);
    } catch (const ConvertError &error) {
        const std::string expected = "'" + std::string(text) + "' is not a valid integer value";
        // what() is a C string, so a text holding a NUL byte can only show up to that byte.
        if (std::strcmp(error.what(), expected.c_str()) != 0)
            Fail(text, "StrToInt threw the wrong message", got, want);
    }
    if (strict != want)
        Fail(text, "StrToInt disagrees with the reference", strict, want);

    // Two different fallbacks, so a valid value that happens to equal one is still checked.
    constexpr std::int32_t fallbackA = 0x5A5A5A5A;
    constexpr std::int32_t fallbackB = -7;
    const std::int32_t defA = StrToIntDef(text, fallbackA);
    const std::int32_t defB = StrToIntDef(text, fallbackB);
    if (defA != want.value_or(fallbackA))
        Fail(text, "StrToIntDef with fallback A disagrees with the reference", defA, want);
    if (defB != want.value_or(fallbackB))
        Fail(text, "StrToIntDef with fallback B disagrees with the reference", defB, want);
    return 0;
}
