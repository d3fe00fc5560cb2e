// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/errors.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

// Bytes from a client into program messages: each ends with LF (a CR before it is dropped).
// What a client sends is untrusted, so a line is refused whole, before anything of it is read,
// when it is longer than the bound (-223, the rest up to its LF thrown away as it comes, never
// stored) or holds a byte that is neither printable ASCII nor a tab (-102).
class LineAssembler
{
public:
    static constexpr std::size_t DefaultMaxLine = 4096;

    struct Line
    {
        std::string text;               // without LF and CR; empty when refused
        std::optional<ScpiError> refused;
    };

    explicit LineAssembler(std::size_t maxLine = DefaultMaxLine) : maxLine_(maxLine) {}

    void Feed(std::string_view bytes);
    // The next complete line, oldest first.
    std::optional<Line> Next();
    // Bytes of an unfinished line held (never more than the bound).
    std::size_t Pending() const { return partial_.size(); }

private:
    void EndLine();

    std::size_t maxLine_;
    std::string partial_;
    bool overlong_ = false;
    std::deque<Line> lines_;
};
