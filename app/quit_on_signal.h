#pragma once

// SIGINT (Ctrl+C in the terminal) and SIGTERM close the program the way closing its window
// does: the event loop ends, the window and the port are released.
void QuitOnTerminationSignals();
