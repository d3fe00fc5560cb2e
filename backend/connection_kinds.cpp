// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/connection_kinds.h"

#include <algorithm>

namespace {

using Kind = BackendRequest::Kind;

constexpr ConnectionKind Rows[] = {
    {Kind::ParallelPort, "port", "/dev/parportN",
     "параллельный порт /dev/parportN (по умолчанию порт с адресом 378h)"},
    {Kind::I2c, "i2c", "BUS",
     "шина I2C: номер N (/dev/i2c-N), имя адаптера или путь к устройству"},
    {Kind::Simulated, "simulate", "", "модель селектора вместо оборудования"},
};

} // namespace

std::span<const ConnectionKind> ConnectionKinds() { return Rows; }

const ConnectionKind &KindRow(BackendRequest::Kind kind)
{
    return *std::find_if(std::begin(Rows), std::end(Rows),
                         [kind](const ConnectionKind &row) { return row.kind == kind; });
}

const ConnectionKind *KindRowByWord(std::string_view word)
{
    const auto row = std::find_if(std::begin(Rows), std::end(Rows),
                                  [word](const ConnectionKind &r) { return r.word == word; });
    return row == std::end(Rows) ? nullptr : row;
}
