// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/line_assembler.h"

#include <algorithm>

void LineAssembler::Feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, lf);
        // A CR may be the last byte before a LF still to come, so the bound allows one more.
        if (!overlong_ && partial_.size() + piece.size() <= maxLine_ + 1)
            partial_.append(piece);
        else
            overlong_ = true;
        if (overlong_)
            partial_.clear(); // never kept: a client cannot make the server hold more
        if (lf == std::string_view::npos)
            return;
        EndLine();
        bytes.remove_prefix(lf + 1);
    }
}

void LineAssembler::EndLine()
{
    Line line;
    if (!partial_.empty() && partial_.back() == '\r')
        partial_.pop_back();
    if (overlong_ || partial_.size() > maxLine_) {
        line.refused = ScpiError{TooMuchData, "line longer than " + std::to_string(maxLine_) +
                                                  " bytes"};
    } else if (std::any_of(partial_.begin(), partial_.end(), [](char c) {
                   const auto b = static_cast<unsigned char>(c);
                   return !(b == '\t' || (b >= 0x20 && b < 0x7F));
               })) {
        line.refused = ScpiError{SyntaxError, "invalid character"};
    } else {
        line.text = std::move(partial_);
    }
    partial_.clear();
    overlong_ = false;
    lines_.push_back(std::move(line));
}

std::optional<LineAssembler::Line> LineAssembler::Next()
{
    if (lines_.empty())
        return std::nullopt;
    Line l = std::move(lines_.front());
    lines_.pop_front();
    return l;
}
