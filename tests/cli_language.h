// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/i18n.h"

#include <clocale>
#include <cstdlib>

// tuner-cli's words inside a test program, in one language for the lifetime of the object:
// the catalogue the build compiled (build/share/locale, beside build/tests as beside
// build/cli), chosen as tests/cli_run.h chooses it for the built program: Russian through
// LANGUAGE under C.UTF-8, English under C. The C locale comes back after.
class CliLanguage
{
public:
    enum Language
    {
        English,
        Russian
    };
    explicit CliLanguage(Language language)
    {
        setenv("LC_ALL", language == Russian ? "C.UTF-8" : "C", 1);
        if (language == Russian)
            setenv("LANGUAGE", "ru", 1);
        else
            unsetenv("LANGUAGE");
        SetUpTranslation();
    }
    ~CliLanguage()
    {
        setenv("LC_ALL", "C", 1);
        unsetenv("LANGUAGE");
        std::setlocale(LC_ALL, "C");
    }
    CliLanguage(const CliLanguage &) = delete;
    CliLanguage &operator=(const CliLanguage &) = delete;
};
