// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/words.h"

#include <atomic>

namespace {
std::atomic<Translator> translator{nullptr};
}

void SetTranslator(Translator translate) { translator = translate; }

const char *Tr(const char *msgid)
{
    const Translator t = translator.load();
    return t != nullptr ? t(msgid) : msgid;
}
