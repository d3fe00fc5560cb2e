// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/int_text_reference.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool AllOf(std::string_view text, std::string_view allowed)
{
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::optional<std::int32_t> ReferenceIntText(std::string_view text)
{
    const auto body = std::find_if(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) > 0x20; });
    std::string_view rest = text.substr(static_cast<std::size_t>(body - text.begin()));

    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (!StartsWith(rest, prefix))
            continue;
        const std::string digits(rest.substr(prefix.size()));
        if (digits.empty() || digits.size() > 8 || !AllOf(digits, "0123456789abcdefABCDEF"))
            return std::nullopt;
        const unsigned long bits = std::strtoul(digits.c_str(), nullptr, 16);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    }

    const std::string number(rest);
    const std::size_t signLength = (StartsWith(rest, "+") || StartsWith(rest, "-")) ? 1 : 0;
    if (number.size() == signLength || !AllOf(rest.substr(signLength), "0123456789"))
        return std::nullopt;
    errno = 0;
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}
