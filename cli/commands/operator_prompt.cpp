// SPDX-License-Identifier: GPL-3.0-or-later
// A plan's prompt at the terminal. A barcode scanner is a keyboard that types a whole code and
// an Enter within a few milliseconds, and an operator scanning the next unit must never answer
// the question on the screen for them. So the answer is a single key, no Enter: Y for yes, N
// for no, by their place on the keyboard (the Russian layout puts н on Y and т on N; н is also
// the first letter of "нет", so д/н would give opposite answers for one key in two layouts),
// pressed a second time to confirm. Keys that come in a burst, as a scanner or a held key
// sends them, are thrown away whole.
#include "cli/commands/operator_prompt.h"

#include "cli/i18n.h"
#include "cli/interrupt.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Two keys closer than this are one burst: a scanner types a character every few
// milliseconds, a person's two presses with a look at the screen between are far apart.
constexpr std::chrono::milliseconds BurstGap{100};

enum class Key
{
    Yes,
    No,
    Other
};

Key KeyOf(char32_t c)
{
    switch (c) {
    case U'y':
    case U'Y':
    case U'н': // the Y key on the Russian layout
    case U'Н':
        return Key::Yes;
    case U'n':
    case U'N':
    case U'т': // the N key on the Russian layout
    case U'Т':
        return Key::No;
    default:
        return Key::Other;
    }
}

// Bytes from the terminal as keys: a UTF-8 character is one key (a sequence cut between two
// reads is kept for the next), an escape sequence (a function or arrow key) one key.
class KeyDecoder
{
public:
    void Feed(const unsigned char *bytes, std::size_t n, std::vector<Key> *keys)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char b = bytes[i];
            if (escape_ != Escape::None) {
                if (escape_ == Escape::Start)
                    escape_ = b == '[' ? Escape::Csi : b == 'O' ? Escape::Ss3 : Escape::None;
                else if (escape_ == Escape::Ss3 || (b >= 0x40 && b <= 0x7E))
                    escape_ = Escape::None;
                continue;
            }
            if (pending_ > 0 && (b & 0xC0) == 0x80) {
                code_ = (code_ << 6) | (b & 0x3F);
                if (--pending_ == 0)
                    keys->push_back(KeyOf(code_));
                continue;
            }
            pending_ = 0;
            if (b == 0x1B) {
                escape_ = Escape::Start;
                keys->push_back(Key::Other);
            } else if (b < 0x80) {
                keys->push_back(KeyOf(b));
            } else if ((b & 0xE0) == 0xC0) {
                code_ = b & 0x1F, pending_ = 1;
            } else if ((b & 0xF0) == 0xE0) {
                code_ = b & 0x0F, pending_ = 2;
            } else if ((b & 0xF8) == 0xF0) {
                code_ = b & 0x07, pending_ = 3;
            } else {
                keys->push_back(Key::Other); // not UTF-8
            }
        }
    }

private:
    enum class Escape
    {
        None,
        Start,
        Csi,
        Ss3
    };
    Escape escape_ = Escape::None;
    char32_t code_ = 0;
    int pending_ = 0;
};

// The terminal takes single keys without echo while the question is open; Ctrl+C still
// signals. Restored as it was on every way out.
class SingleKeys
{
public:
    SingleKeys()
    {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        // TCSAFLUSH throws away what was typed before the question (an Enter or a scan during
        // the sweep): the operator answers what they see now.
        ok_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
    }
    ~SingleKeys()
    {
        if (ok_)
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    SingleKeys(const SingleKeys &) = delete;
    SingleKeys &operator=(const SingleKeys &) = delete;
    bool ok() const { return ok_; }

private:
    termios saved_{};
    bool ok_ = false;
};

void Say(const char *text)
{
    std::fprintf(stderr, "%s", text);
    std::fflush(stderr);
}

// The next burst of keys: those that came less than BurstGap apart. Empty when the run is to
// stop: Ctrl+C (the handler has no SA_RESTART, so poll returns), the terminal gone.
std::vector<Key> NextBurst(KeyDecoder &decoder)
{
    std::vector<Key> keys;
    while (!Interrupted()) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&p, 1, keys.empty() ? -1 : static_cast<int>(BurstGap.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return {};
        if (ready == 0)
            return keys; // quiet again: the burst is whole
        unsigned char bytes[256];
        const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        decoder.Feed(bytes, static_cast<std::size_t>(n), &keys);
    }
    return {};
}

} // namespace

OperatorAnswer AskAtTerminal(const std::string &prompt)
{
    SingleKeys terminal;
    std::fprintf(stderr, "\n%s\n%s", prompt.c_str(),
                 _("Y: yes, N: no (a key, no Enter), then the same key again to confirm; "
                   "Ctrl+C: stop the test. "));
    std::fflush(stderr);
    if (!terminal.ok()) {
        Say(_("\nThe terminal does not take single keys: the test is stopped.\n"));
        return OperatorAnswer::Stop;
    }
    KeyDecoder decoder;
    Key chosen = Key::Other; // none yet
    for (;;) {
        const std::vector<Key> burst = NextBurst(decoder);
        if (burst.empty()) {
            Say("\n");
            return OperatorAnswer::Stop;
        }
        if (burst.size() > 1) {
            chosen = Key::Other;
            Say(_("\nSeveral keys at once (a scan?) are not an answer: press Y or N. "));
            continue;
        }
        const Key key = burst.front();
        if (key == Key::Other) {
            Say(_("\nNot an answer: press Y for yes or N for no. "));
            continue;
        }
        if (chosen == key) {
            Say(key == Key::Yes ? _("\nAnswered: yes.\n") : _("\nAnswered: no.\n"));
            return key == Key::Yes ? OperatorAnswer::Yes : OperatorAnswer::No;
        }
        chosen = key;
        Say(key == Key::Yes ? _("\nAnswer YES: press Y again to confirm (N: answer no). ")
                            : _("\nAnswer NO: press N again to confirm (Y: answer yes). "));
    }
}
