#pragma once
// The resident program's course: the entry sequence, and what MainWindowProc does with the
// messages it handles. The Windows procedure only translates its messages into these calls.

#include <cstdint>

// The whole program from the settings file to the exit code.
int RunProgram();

// Everything after the message loop: the timers go, and an agreed session end is asked for once
// more, as a log-off.
void FinishProgram();

// WM_TIMER with its timer id.
void OnMainTimer(uint32_t id);

// WM_QUERYOPEN: opens the settings dialog unless it is open already or the archiver is at work.
// MainWindow stays minimised either way.
void OnQueryOpen();

// WM_DESTROY.
void OnMainDestroy();

// WM_POWERBROADCAST events (its first parameter) that mean the computer has woken up.
constexpr uint32_t kPowerResumeCritical = 0x6;    // PBT_APMRESUMECRITICAL
constexpr uint32_t kPowerResumeSuspend = 0x7;     // PBT_APMRESUMESUSPEND
constexpr uint32_t kPowerResumeAutomatic = 0x12;  // PBT_APMRESUMEAUTOMATIC

// WM_POWERBROADCAST with its event: a resume tells the schedule that the time since its previous
// check went by asleep.
void OnPowerBroadcast(uint32_t event);
