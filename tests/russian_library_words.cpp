// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the tests of the libraries under the programs: their texts are checked as the
// panel shows them, in Russian from the catalogue the panel embeds (window/panel_words.h), set
// before main. Without it a library speaks its English msgids.
#include "window/panel_words.h"

namespace {
const bool russian = (UsePanelWords(), true);
}
