#pragma once
// The backups at the end of the Windows session: the answer to the system's question whether the
// session may end, and the pass that runs the marked jobs five seconds after the user agreed.

#include <cstdint>

// The answer to WM_QUERYENDSESSION with its end flags (its second parameter): 1 lets the session
// end, 0 holds it back to run the marked jobs first. With the settings dialog open, its edits
// are written to the settings file first; when that write fails the answer is 0 whatever the
// flags, the user is told that the end was stopped so the edits are kept, and the next query
// writes again.
int32_t QueryEndSession(uint64_t end_flags);

// Runs every complete slot whose WinEnd is 1, then asks Windows to shut down and ends the
// message loop. With the settings dialog open, its edits are written first, and the slot it
// shows is left out while one of its fields holds a text the slot could not take.
void SessionEndPass();
