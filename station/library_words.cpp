// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/library_words.h"

#include "bus/words.h"

// The Russian catalogue embedded in the program (po/ru.po) is read by app/'s translator once it
// is there; until then the libraries speak their English msgids here.
void UseRussianLibraryTexts() {}
