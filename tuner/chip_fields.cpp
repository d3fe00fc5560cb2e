// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/chip_fields.h"

#include "tuner/receiver.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int ChargePumpUA[] = {20, 100};
constexpr ReferenceStepChoice ReferenceSteps[] = {{62.5, "62.5"}, {50, "50"}, {31.25, "31.25"}};
constexpr std::string_view TestBits[] = {"T0", "T1", "T2"};
constexpr std::string_view Ports[] = {"P0", "P1", "P2", "P3", "P4"};
constexpr std::string_view Bands[] = {"LOW", "MID", "HIGH"};

constexpr ChipFieldTable Tda6508{"TDA6508/TDA6509", ChargePumpUA, ReferenceSteps, 1,
                                 TestBits,          Ports,        Bands,          0xC2};

bool SameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

const ChipFieldTable &ChipFields() { return Tda6508; }

std::optional<int> WordIndex(std::span<const std::string_view> words, std::string_view text)
{
    for (std::size_t i = 0; i < words.size(); ++i)
        if (SameWord(words[i], text))
            return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> ChargePumpIndex(const ChipFieldTable &t, long uA)
{
    for (std::size_t i = 0; i < t.chargePumpUA.size(); ++i)
        if (t.chargePumpUA[i] == uA)
            return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> ReferenceStepIndex(const ChipFieldTable &t, double kHz)
{
    for (std::size_t i = 0; i < t.referenceSteps.size(); ++i)
        if (t.referenceSteps[i].kHz == kHz)
            return static_cast<int>(i);
    return std::nullopt;
}

std::string_view BandWord(int band) { return ChipFields().bands[static_cast<std::size_t>(band)]; }

std::uint32_t DividerOfBytes(std::uint8_t db1, std::uint8_t db2)
{
    return (static_cast<std::uint32_t>(db1 & 0x7F) << 8) | db2;
}

int ReferenceStepOfCB(const ChipFieldTable &t, std::uint8_t cb)
{
    // The reference bits are those in which the choices' control bytes differ.
    const std::uint8_t none = MakeCB(0, false, false, false, -1, false).CB;
    std::uint8_t bits = 0;
    for (std::size_t rs = 0; rs < t.referenceSteps.size(); ++rs)
        bits |= MakeCB(0, false, false, false, static_cast<int>(rs), false).CB ^ none;
    for (std::size_t rs = 0; rs < t.referenceSteps.size(); ++rs)
        if ((MakeCB(0, false, false, false, static_cast<int>(rs), false).CB & bits) == (cb & bits))
            return static_cast<int>(rs);
    return t.defaultReferenceStep;
}
