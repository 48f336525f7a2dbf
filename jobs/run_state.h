#pragma once
// The run state of the resident scheduler: the globals that every part of the program reads and
// sets beside the job table, on the one user-interface thread. None of them is ever stored.
// Portable: the window and the module are handles that Windows code assigns directly.

#include <cstdint>
#include <string>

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
// The main window and the module are made and set by app/ (main_window_win.cpp, startup_win.cpp)
// and read only there, but they are declared here with the rest of the run state so that the one
// reset the tests of every layer call (jobs/ is the layer every one of them links) can clear
// MainWindow too.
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

// The locked files of the current run (backup/locked_scan.cpp fills them, backup/backup_run.cpp
// empties them before each run): entries 1 to LockedCount (entry 0 is not used), each the file's
// path below the source folder (name, or sub\name).
constexpr int kLockedLimit = 10;  // LockedCount 10 stands for ten or more
extern int32_t LockedCount;
extern char LockedList[kLockedLimit + 1][TEXT_CAPACITY];

// The outcome of the latest run that got past its hold check: the code its report gives
// (backup/result_report.h lists the codes; 0 is a run that worked).
extern int32_t ResultCode;
// False when that run's report could not be stored as its file: the user sees it only from memory.
extern bool ResultStored;

// Why no archiver is bound, in Japanese, for the user, as the binder set it when binding failed;
// empty until then (backup/archiver_binding.h reads it, with its own text for the empty case).
extern char ArchiverUnbound[TEXT_CAPACITY];

// 1 once the backups at the end of the session have run; the session may end from then on
// (app/session_end.cpp).
extern int32_t EndPassFinished;
// 1 while the end of the session is refused because the open dialog's edits could not be written
// to the settings file; the next question tries the write again (app/session_end.cpp).
extern int32_t EndHeldForSettings;

// The latest report of each slot that could not be stored as its file, kept until one of a later
// run is (backup/result_report.cpp; ShowResult shows it instead of an older file). The report grows
// piece by piece: a piece goes in only while the text is shorter than kReportAppendLimit, and then
// always whole. The longest piece is a locked file's line (Backup, a backslash, its path below
// Backup, a line feed).
constexpr int kReportAppendLimit = 768;
constexpr int kReportPieceCapacity = 260 + 1 + 260;
constexpr int kReportCapacity = kReportAppendLimit + kReportPieceCapacity + 1;
struct UnstoredReport {
  bool held = false;
  char text[kReportCapacity + TEXT_CAPACITY + 64];  // the report and the line that says why
  char title[TEXT_CAPACITY];                        // the job it is the result of
  char store[TEXT_CAPACITY];
};
extern UnstoredReport UnstoredReports[SLOT_COUNT];

// Why an edit field of the open settings dialog does not hold what the user sees: the slot keeps
// the field's last accepted text until the user mends the field (ui/settings_dialog.cpp, which
// forgets them each time the dialog opens and sums them up as ShownTextRefused).
enum class Refusal {
  kNone,
  kTooLong,   // Title, Backup or Store longer than 259 bytes: a cut would name another file
  kUnmapped,  // a character without a Shift_JIS form would be stored as "?"
  kNotATime,  // Hour or Minute that is not a number of up to two digits
};
constexpr int kEditFieldCount = 7;  // Backup, Store, Hour, Minute, Title, Comment, WildName
extern Refusal EditRefusals[kEditFieldCount];  // by the field's row in the dialog's table

// The bytes of a settings file that could not be read, from the read at start-up until they are
// kept under another name (jobs/settings_file.cpp: ReadSettings, KeepUnreadableSettings).
struct UnreadableSettingsFile {
  bool found = false;
  bool kept = false;
  std::string contents;
};
extern UnreadableSettingsFile UnreadableSettings;

// Not here: platform/user_win.cpp's caption window is MainWindow's handle, but platform/ is below
// jobs/ and cannot read MainWindow (app/ hands it down once, when the main window is made); the
// seams' installed parts (platform/seam.h; tests put them back with platform::Scoped); the bound
// archiver library in backup/archiver_win.cpp (a process resource, loaded once at start-up and
// freed at exit, which a reset must not unload); the defaults behind the seams, which hold no
// state.

// Puts every global above back to its start value (all but Instance, which belongs to the
// process). ResetJobTable calls it; the program starts out that way already.
void ResetRunState();
