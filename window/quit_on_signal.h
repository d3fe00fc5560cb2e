// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SIGINT (Ctrl+C in the terminal) and SIGTERM close the program the way closing its window
// does: the event loop ends, the window and the port are released.
//
// Two steps, because starting Qt takes a noticeable time (the display connection, fonts):
// CatchTerminationSignals() comes first thing in main and only notes a signal; once the
// application object exists, QuitOnTerminationSignals() turns a noted or later signal into
// the end of the event loop.
void CatchTerminationSignals();
void QuitOnTerminationSignals();
