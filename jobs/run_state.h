#pragma once
// The run state of the resident scheduler: the globals that every part of the program reads and
// sets beside the job table, on the one user-interface thread. None of them is ever stored.
// Portable: the window and the module are handles that Windows code assigns directly.

#include <cstdint>

#include "jobs/capacities.h"
#include "platform/window_handle.h"

// The program's module as portable code sees it: the same layout as Windows' STRICT HINSTANCE.
struct HINSTANCE__;
using ModuleHandle = HINSTANCE__*;

extern int32_t CurrentSlot;  // the slot the settings dialog shows, 0 to 8
extern int32_t ShutdownAfterOnce;
extern int32_t DialogOpen;
extern int32_t TickPaused;
extern int32_t ScheduleStarted;
extern int32_t EndSessionPending;
extern char StartFolder[TEXT_CAPACITY];
extern char SettingsPath[TEXT_CAPACITY];
extern WindowHandle MainWindow;
// Set once by the entry function; passed to every resource and dialog call.
extern ModuleHandle Instance;

// What the schedule check remembers from one check to the next. Times are the local clock's
// fields counted as seconds or minutes from 1970-01-01 00:00, so a clock change shows as a jump.
constexpr int64_t kNoTime = -1;
extern int64_t LastCheckTime;      // local seconds of the previous check that was not paused
extern int64_t LastCheckAwake;     // the computer's running seconds at that check
extern int32_t ResumedSinceCheck;  // the computer has come back from sleep since that check
// Per slot: the start time (local minutes) and mode that its last scheduled start was for, and a
// due start time that found the archiver busy and waits for the next check.
extern int64_t StartedFor[SLOT_COUNT];
extern int32_t StartedEvery[SLOT_COUNT];
extern int64_t WaitingFor[SLOT_COUNT];
// 1 while a field of the open settings dialog shows a text that the slot on display could not take
// as typed (too long, a character without a Shift_JIS form, a time that is no number): the slot
// then holds the field's last accepted text, which is not what the user sees.
extern int32_t ShownTextRefused;
