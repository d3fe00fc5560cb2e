// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/program_message.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t'; }
bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsMnemonicChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '_'; }
// The cast to unsigned char is needed because std::toupper is undefined for negative char values.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Printable ASCII, what a detail may quote of the client's text.
std::string Printable(std::string_view text)
{
    std::string out;
    // Detail text is capped at 40 characters, and bytes outside 0x20..0x7E show as '?'.
    for (const char c : text.substr(0, 40))
        out += c >= 0x20 && c < 0x7F ? c : '?';
    return out;
}

// A cursor over one line. Each Read* method starts at pos_, leaves pos_ just past what it took,
// fills the struct it is given, and returns an error or nothing. Read drives the units, and
// ReadUnit drives the header and data.
class Reader
{
public:
    explicit Reader(std::string_view line) : s_(line) {}

    // Units are split on ';'. An error stops the loop but keeps the units already pushed. White
    // space may surround each ';'.
    ProgramMessage Read()
    {
        ProgramMessage m;
        for (;;) {
            SkipWhite();
            if (AtEnd())
                return m;
            // For example, ";;*RST" skips two empty units and reads one.
            if (Peek() == ';') { // an empty unit
                ++pos_;
                continue;
            }
            ProgramUnit unit;
            if (auto error = ReadUnit(unit)) {
                m.error = std::move(error);
                return m;
            }
            m.units.push_back(std::move(unit));
            SkipWhite();
            if (AtEnd())
                return m;
            // Data must end at ';' or at the end of the line. For "FREQ 1 2", the unit ends after
            // 1 and this check rejects '2'.
            if (Peek() != ';') {
                m.error =
                    ScpiError{SyntaxError, "unexpected '" + Printable(s_.substr(pos_, 1)) + "'"};
                return m;
            }
            ++pos_;
        }
    }

private:
    using Error = std::optional<ScpiError>;

    bool AtEnd() const { return pos_ >= s_.size(); }
    // Returns '\0' at the end, which matches no character class here, so callers can test Peek()
    // without checking bounds first.
    char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }
    void SkipWhite()
    {
        while (!AtEnd() && IsWhite(s_[pos_]))
            ++pos_;
    }
    // Anything that is not a printable character or white space ends the message here.
    Error Unexpected() const
    {
        // Control and non-ASCII bytes get a generic message; other bytes are quoted in the detail.
        const unsigned char c = static_cast<unsigned char>(Peek());
        if (c < 0x20 || c >= 0x7F)
            return ScpiError{SyntaxError, "invalid character"};
        return ScpiError{SyntaxError, "unexpected '" + Printable(s_.substr(pos_, 1)) + "'"};
    }

    // A mnemonic starts with a letter, then takes letters, digits and '_'. The length limit counts
    // the suffix digits too: "MEASUREMENT12" (13 characters) is too long. For non-common headers,
    // trailing digits become the suffix ("PORT3": PORT, 3). Common headers keep their digits in
    // the name.
    Error ReadMnemonic(Mnemonic &m, bool common)
    {
        if (!IsAlpha(Peek()))
            return AtEnd() ? ScpiError{SyntaxError, "header expected"} : *Unexpected();
        const std::size_t start = pos_;
        while (!AtEnd() && IsMnemonicChar(s_[pos_]))
            ++pos_;
        std::string_view word = s_.substr(start, pos_ - start);
        if (word.size() > MaxMnemonicLength)
            return ScpiError{ProgramMnemonicTooLong, Printable(word)};
        std::size_t digits = word.size();
        while (!common && digits > 0 && IsDigit(word[digits - 1]))
            --digits;
        if (digits < word.size()) {
            long suffix = 0;
            const auto r = std::from_chars(word.data() + digits, word.data() + word.size(), suffix);
            // from_chars fails here only when the digits overflow a long.
            if (r.ec != std::errc())
                return ScpiError{HeaderSuffixOutOfRange, Printable(word)};
            m.suffix = suffix;
        }
        for (const char c : word.substr(0, digits))
            m.name += Upper(c);
        return std::nullopt;
    }

    // '*' makes a common header with exactly one mnemonic. Otherwise ':' separates mnemonics, and
    // a leading ':' marks the header absolute. A trailing ':' ("SYST:") reaches ReadMnemonic at
    // the end and gives "header expected". For ":SYST:ERR?", headerText is the whole ":SYST:ERR?".
    Error ReadHeader(ProgramUnit &u)
    {
        const std::size_t start = pos_;
        if (Peek() == '*') {
            ++pos_;
            u.common = true;
            Mnemonic m;
            if (auto e = ReadMnemonic(m, true))
                return e;
            u.header.push_back(std::move(m));
        } else {
            if (Peek() == ':') {
                u.absolute = true;
                ++pos_;
            }
            for (;;) {
                Mnemonic m;
                if (auto e = ReadMnemonic(m, false))
                    return e;
                u.header.push_back(std::move(m));
                if (Peek() != ':')
                    break;
                ++pos_;
            }
        }
        if (Peek() == '?') {
            u.query = true;
            ++pos_;
        }
        u.headerText = Printable(s_.substr(start, pos_ - start));
        return std::nullopt;
    }

    // Needs at least one mantissa digit, before or after the point: ".5" and "5." read, while "+"
    // and "." alone give "number expected".
    Error ReadNumber(ProgramData &d)
    {
        const std::size_t start = pos_;
        if (Peek() == '+' || Peek() == '-')
            ++pos_;
        std::size_t mantissaDigits = 0;
        while (IsDigit(Peek())) {
            ++pos_;
            ++mantissaDigits;
        }
        if (Peek() == '.') {
            ++pos_;
            while (IsDigit(Peek())) {
                ++pos_;
                ++mantissaDigits;
            }
        }
        if (mantissaDigits == 0)
            return ScpiError{SyntaxError, "number expected"};
        // C's "0x61" would read as 0 with a suffix "X61": say what it is instead.
        if (Upper(Peek()) == 'X' && s_.substr(start, pos_ - start).ends_with("0") &&
            pos_ - start <= 2)
            return ScpiError{SyntaxError, "malformed number"};
        // An 'E' right after the mantissa is always read as an exponent, so "1E" and "1E+" fail.
        // With white space, "1 EXHZ" goes to ReadSuffix instead.
        if (Peek() == 'E' || Peek() == 'e') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-')
                ++pos_;
            if (!IsDigit(Peek()))
                return ScpiError{SyntaxError, "exponent expected"};
            while (IsDigit(Peek()))
                ++pos_;
        }
        // Rejects numbers that run on, such as "1.2.3", "1E5.5" and "1_0".
        if (IsDigit(Peek()) || Peek() == '_' || Peek() == '.')
            return ScpiError{SyntaxError, "malformed number"};
        d.type = ProgramData::Type::Decimal;
        d.text = std::string(s_.substr(start, pos_ - start));
        std::string_view digits = d.text;
        if (digits.front() == '+')
            digits.remove_prefix(1); // from_chars takes no '+'
        // from_chars must consume the whole text. d.text keeps any '+' that was sent.
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), d.value);
        if (r.ec == std::errc::result_out_of_range)
            d.value = !TooLarge(digits) ? 0.0 : digits.front() == '-' ? -HUGE_VAL : HUGE_VAL;
        else if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
            return ScpiError{SyntaxError, "malformed number"};
        return ReadSuffix(d);
    }

    // IEEE 488.2 7.7.3: a unit after a decimal number, with or without white space before
    // it ("100 MHZ", "5ms"). Letters, and any digits after them, for the command to judge.
    Error ReadSuffix(ProgramData &d)
    {
        // If no letter follows, pos_ goes back to the end of the number, so white space before ','
        // or ';' is left for ReadUnit and Read to skip.
        const std::size_t end = pos_;
        SkipWhite();
        if (!IsAlpha(Peek())) {
            pos_ = end;
            return std::nullopt;
        }
        const std::size_t start = pos_;
        while (!AtEnd() && IsMnemonicChar(s_[pos_]))
            ++pos_;
        const std::string_view suffix = s_.substr(start, pos_ - start);
        // The suffix limit, like the mnemonic limit, counts every letter, digit and '_'.
        if (suffix.size() > MaxMnemonicLength)
            return ScpiError{SuffixTooLong, Printable(suffix)};
        for (const char c : suffix)
            d.suffix += Upper(c);
        return std::nullopt;
    }

    // Whether a decimal number too large or too small for a double (from_chars says only
    // "out of range") is too large: its first significant digit stands at a positive power of
    // ten. "1E-999" is too small, and reads as 0.
    static bool TooLarge(std::string_view text)
    {
        // The sign does not affect magnitude, so it is dropped before counting digits.
        if (text.front() == '-')
            text.remove_prefix(1);
        const std::size_t e = text.find_first_of("Ee");
        const std::string_view mantissa = text.substr(0, e);
        long exponent = 0;
        if (e != std::string_view::npos) {
            std::string_view digits = text.substr(e + 1);
            const bool negative = digits.front() == '-';
            if (digits.front() == '+' || digits.front() == '-')
                digits.remove_prefix(1);
            for (const char c : digits)
                exponent = std::min(exponent * 10 + (c - '0'), 100000000L);
            if (negative)
                exponent = -exponent;
        }
        // With no point, the point is taken as just after the last digit.
        const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        const std::size_t first = mantissa.find_first_of("123456789");
        if (first == std::string_view::npos)
            return false; // all zeros: never out of range
        // The power of ten of the first significant digit.
        const long power = first < point ? static_cast<long>(point - first) - 1
                                         : -static_cast<long>(first - point);
        return power + exponent > 0;
    }

    // After '#': a non-decimal number or a block.
    Error ReadHash(ProgramData &d)
    {
        const std::size_t start = pos_;
        ++pos_; // '#'
        const char kind = Upper(Peek());
        if (IsDigit(kind)) {
            ++pos_;
            d.type = ProgramData::Type::Block;
            // An indefinite block swallows the rest of the line, ';' included, so no unit can
            // follow it.
            if (kind == '0') { // indefinite: the rest of the message
                d.text = std::string(s_.substr(pos_));
                pos_ = s_.size();
                return std::nullopt;
            }
            // '1'..'9' give the count of length digits. For "#15hello", n is 1, length is 5 and
            // text is "hello".
            const std::size_t n = static_cast<std::size_t>(kind - '0');
            // pos_ never passes s_.size(), so the subtraction cannot wrap.
            if (s_.size() - pos_ < n)
                return ScpiError{SyntaxError, "block length expected"};
            std::size_t length = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (!IsDigit(s_[pos_ + i]))
                    return ScpiError{SyntaxError, "block length expected"};
                length = length * 10 + static_cast<std::size_t>(s_[pos_ + i] - '0');
            }
            pos_ += n;
            if (s_.size() - pos_ < length)
                return ScpiError{SyntaxError, "block shorter than its length"};
            d.text = std::string(s_.substr(pos_, length));
            pos_ += length;
            return std::nullopt;
        }
        int base = 0;
        if (kind == 'H')
            base = 16;
        else if (kind == 'Q')
            base = 8;
        else if (kind == 'B')
            base = 2;
        else
            return ScpiError{SyntaxError, "malformed number"};
        ++pos_;
        const std::size_t digits = pos_;
        // Hex digits are scanned for every base and checked against the base below, so "#B102" and
        // "#B1B" fail on the digit rather than ending early.
        while (!AtEnd() && std::isxdigit(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
        std::string_view text = s_.substr(digits, pos_ - digits);
        // A letter, digit or '_' after the digits ("#HFFG") makes the number malformed instead of
        // starting a suffix.
        if (text.empty() || IsMnemonicChar(Peek()))
            return ScpiError{SyntaxError, "malformed number"};
        double value = 0;
        for (const char c : text) {
            const int v = IsDigit(c) ? c - '0' : Upper(c) - 'A' + 10;
            if (v >= base)
                return ScpiError{SyntaxError, "malformed number"};
            // Accumulated in a double: "#H1F" gives 1*16 + 15 = 31. d.text keeps "#H1F" with its
            // prefix.
            value = value * base + v;
        }
        d.type = ProgramData::Type::NonDecimal;
        d.text = std::string(s_.substr(start, pos_ - start));
        d.value = value;
        return std::nullopt;
    }

    Error ReadString(ProgramData &d)
    {
        // The opening quote decides the closing one, so the other kind is plain text inside: 'a"b'
        // reads a"b.
        const char quote = Peek();
        ++pos_;
        d.type = ProgramData::Type::String;
        for (;;) {
            if (AtEnd())
                return ScpiError{SyntaxError, "unterminated string"};
            const char c = s_[pos_++];
            // A doubled quote stands for one: 'it''s' reads it's. A single quote ends the string.
            if (c == quote) {
                if (Peek() != quote)
                    return std::nullopt;
                ++pos_;
            }
            d.text += c;
        }
    }

    // ReadData has already seen a letter, so the word is never empty. It is uppercased only after
    // the length check.
    Error ReadCharacter(ProgramData &d)
    {
        const std::size_t start = pos_;
        while (!AtEnd() && IsMnemonicChar(s_[pos_]))
            ++pos_;
        d.type = ProgramData::Type::Character;
        d.text = std::string(s_.substr(start, pos_ - start));
        if (d.text.size() > MaxMnemonicLength)
            return ScpiError{CharacterDataTooLong, Printable(d.text)};
        for (char &c : d.text)
            c = Upper(c);
        return std::nullopt;
    }

    Error ReadData(ProgramData &d)
    {
        // The first character picks the data type. A sign or '.' means a decimal number.
        const char c = Peek();
        if (IsDigit(c) || c == '+' || c == '-' || c == '.')
            return ReadNumber(d);
        if (c == '#')
            return ReadHash(d);
        if (c == '\'' || c == '"')
            return ReadString(d);
        if (IsAlpha(c))
            return ReadCharacter(d);
        // Catches an empty parameter, as in "FREQ 1,,2" or a trailing "FREQ 1,".
        if (AtEnd() || c == ',' || c == ';')
            return ScpiError{SyntaxError, "parameter expected"};
        return Unexpected();
    }

    Error ReadUnit(ProgramUnit &u)
    {
        if (auto e = ReadHeader(u))
            return e;
        // A header directly followed by the end or ';' has no data.
        if (AtEnd() || Peek() == ';')
            return std::nullopt;
        if (!IsWhite(Peek()))
            return Unexpected(); // "FREQ,1", "*IDN?X"
        // White space after the header with nothing following ("*RST  ;") still means no data.
        SkipWhite();
        if (AtEnd() || Peek() == ';')
            return std::nullopt;
        for (;;) {
            ProgramData d;
            if (auto e = ReadData(d))
                return e;
            u.data.push_back(std::move(d));
            SkipWhite();
            // Stopping here is not an error; Read then requires ';' or the end of the line.
            if (Peek() != ',')
                return std::nullopt;
            ++pos_;
            SkipWhite();
        }
    }

    // A view into the caller's line, valid only during ParseProgramMessage. Everything stored in
    // the result is copied into std::string, so the message does not depend on the line.
    std::string_view s_;
    std::size_t pos_ = 0;
};

} // namespace

ProgramMessage ParseProgramMessage(std::string_view line) { return Reader(line).Read(); }
