// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why the text cannot be taken as the operator's name (it goes into every report), or empty.
// Refused: an empty name, control characters (a report line must stay one line), and digits:
// no surname has them, and a serial scanned into the wrong field is not a name.
QString OperatorNameProblem(const QString &name);
