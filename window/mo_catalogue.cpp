// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mo_catalogue.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::uint32_t Magic = 0x950412de;
constexpr std::uint32_t MagicSwapped = 0xde120495;
constexpr std::size_t HeaderSize =
    28; // magic, revision, count, two table offsets, hash size and offset

std::uint32_t Load(const std::string &bytes, std::size_t at, bool swapped)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return swapped ? __builtin_bswap32(v) : v;
}

// Whether [offset, offset + length] (the NUL included) lies in the file and ends with a NUL.
bool SoundString(const std::string &bytes, std::uint32_t length, std::uint32_t offset)
{
    return std::uint64_t{offset} + length < bytes.size() && bytes[offset + length] == '\0';
}

// The Russian plural forms (po/ru.po's header).
unsigned long RussianForm(unsigned long n)
{
    if (n % 10 == 1 && n % 100 != 11)
        return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20))
        return 1;
    return 2;
}

} // namespace

std::optional<MoCatalogue> MoCatalogue::Read(std::string bytes)
{
    if (bytes.size() < HeaderSize)
        return std::nullopt;
    std::uint32_t magic = 0;
    std::memcpy(&magic, bytes.data(), sizeof magic);
    if (magic != Magic && magic != MagicSwapped)
        return std::nullopt;
    const bool swapped = magic == MagicSwapped;
    // Revision 0 is the format every msgfmt writes; 1 adds system-dependent strings, which a
    // C++ program's catalogue does not have and this reader would not understand.
    if (Load(bytes, 4, swapped) >> 16 != 0)
        return std::nullopt;
    const std::uint32_t count = Load(bytes, 8, swapped);
    const std::uint32_t originals = Load(bytes, 12, swapped);
    const std::uint32_t translations = Load(bytes, 16, swapped);
    for (const std::uint32_t table : {originals, translations})
        if (table % 4 != 0 || std::uint64_t{table} + std::uint64_t{count} * 8 > bytes.size())
            return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i)
        for (const std::uint32_t table : {originals, translations})
            if (!SoundString(bytes, Load(bytes, table + 8 * i, swapped),
                             Load(bytes, table + 8 * i + 4, swapped)))
                return std::nullopt;
    return MoCatalogue(std::move(bytes), swapped, count, originals, translations);
}

MoCatalogue::MoCatalogue(std::string bytes, bool swapped, std::uint32_t count,
                         std::uint32_t originals, std::uint32_t translations)
    : bytes_(std::move(bytes)), swapped_(swapped), count_(count), originals_(originals),
      translations_(translations)
{
}

std::uint32_t MoCatalogue::Word(std::uint32_t offset) const
{
    return Load(bytes_, offset, swapped_);
}

std::uint32_t MoCatalogue::Index(const char *msgid) const
{
    if (msgid == nullptr || *msgid == '\0')
        return count_; // the header, not a text
    // The originals are sorted by their bytes, as strcmp orders them. A plural entry's original
    // is "msgid\0msgid_plural": compared as a C string, it is its msgid.
    std::uint32_t low = 0, high = count_;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const char *original = bytes_.data() + Word(originals_ + 8 * middle + 4);
        const int order = std::strcmp(original, msgid);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return count_;
}

std::string_view MoCatalogue::Translation(std::uint32_t i) const
{
    return {bytes_.data() + Word(translations_ + 8 * i + 4), Word(translations_ + 8 * i)};
}

const char *MoCatalogue::Find(const char *msgid) const
{
    const std::uint32_t i = Index(msgid);
    return i < count_ ? Translation(i).data() : nullptr;
}

const char *MoCatalogue::FindPlural(const char *msgid, unsigned long n) const
{
    const std::uint32_t i = Index(msgid);
    if (i >= count_)
        return nullptr;
    std::string_view forms = Translation(i);
    for (unsigned long form = RussianForm(n); form > 0; --form) {
        const std::size_t end = forms.find('\0');
        if (end == std::string_view::npos)
            return Translation(i).data(); // fewer forms than the rule has: the first
        forms.remove_prefix(end + 1);
    }
    return forms.data();
}
