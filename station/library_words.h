// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the libraries under the window (plan errors, serial refusals, measured values
// and limits, report errors: bus/words.h) in Russian, whatever the user's locale, like every
// other word of the window. Called once at start by the program and by its tests, before any
// library text is made.
void UseRussianLibraryTexts();
