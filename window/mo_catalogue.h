// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A compiled gettext catalogue (a GNU .mo file, as msgfmt writes it) read without gettext:
// glibc's gettext translates nothing in the C locale and only through a catalogue installed
// for the user's language, while the windows show their Russian whatever the locale. The
// format: a magic number (which also gives the byte order), the number of strings, and two
// tables of (length, offset) pairs, the originals sorted by their bytes and their
// translations in the same order; every string ends with a NUL.
class MoCatalogue
{
public:
    // The catalogue in these bytes; nothing when they are not a whole, sound .mo file.
    static std::optional<MoCatalogue> Read(std::string bytes);

    // The translation of msgid; nullptr when the catalogue has none. A plural entry gives its
    // first form. Entries with a context (msgctxt) are not looked at. The pointer lives as long
    // as the catalogue.
    const char *Find(const char *msgid) const;
    // A plural entry's form for n by the Russian rule (the same as po/ru.po's Plural-Forms:
    // 1, 21 -> 0; 2-4, 22-24 -> 1; 0, 5-20, 25 -> 2); nullptr when there is none.
    const char *FindPlural(const char *msgid, unsigned long n) const;

private:
    explicit MoCatalogue(std::string bytes, bool swapped, std::uint32_t count,
                         std::uint32_t originals, std::uint32_t translations);
    std::uint32_t Word(std::uint32_t offset) const;
    // The index of msgid's entry among the originals, or count_.
    std::uint32_t Index(const char *msgid) const;
    // The translation of entry i, all of it (plural forms joined by NULs).
    std::string_view Translation(std::uint32_t i) const;

    std::string bytes_;
    bool swapped_;
    std::uint32_t count_, originals_, translations_;
};
