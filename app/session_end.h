#pragma once
// The backups at the end of the Windows session: the answer to the system's question whether the
// session may end, and the pass that runs the marked jobs five seconds after the user agreed.

#include <cstdint>

// The answer to WM_QUERYENDSESSION with its end flags (its second parameter): 1 lets the session
// end, 0 holds it back to run the marked jobs first.
int32_t QueryEndSession(uint64_t end_flags);

// Runs every complete slot whose WinEnd is 1, then asks Windows to shut down and ends the
// message loop.
void SessionEndPass();

// Forgets that a pass has run (a new process starts that way; the tests begin each case so).
void ResetSessionEnd();
