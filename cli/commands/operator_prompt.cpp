// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/operator_prompt.h"

#include "cli/i18n.h"
#include "cli/interrupt.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

OperatorAnswer AskAtTerminal(const std::string &prompt)
{
    // Keys pressed before the question (an Enter during the sweep) must not answer it: the
    // operator confirms what they see now.
    tcflush(STDIN_FILENO, TCIFLUSH);
    std::fprintf(stderr, "\n%s\n%s", prompt.c_str(), _("Enter: go on; Ctrl+C: stop the test. "));
    std::fflush(stderr);
    // Ctrl+C cuts the read short (the handler has no SA_RESTART) and leaves the flag set.
    char line[256];
    bool goOn = false;
    while (!Interrupted()) {
        if (std::fgets(line, sizeof line, stdin) == nullptr)
            break;
        const std::string got = line;
        if (!got.empty() && got.back() == '\n') {
            goOn = true;
            break;
        }
    }
    std::clearerr(stdin);
    std::fputc('\n', stderr);
    return goOn && !Interrupted() ? OperatorAnswer::Yes : OperatorAnswer::Stop;
}
