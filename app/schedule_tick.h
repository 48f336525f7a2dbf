#pragma once
// The ten-second schedule check of the resident scheduler.

#include <ctime>

constexpr int TIME_TEXT_CAPACITY = 26;  // "Www Mmm dd hh:mm:ss yyyy", a line feed and the NUL

// The standard 24-character text of a broken-down local time, as asctime writes it (with its
// closing line feed). Fields outside their ranges cannot index past the name tables.
void FormatTimeText(const std::tm& time, char (&text)[TIME_TEXT_CAPACITY]);

// One check: compares the clock with every active slot, starts the due backups in slot order,
// re-arms the daily and weekday jobs, and ends Windows once every once-job has run when the user
// asked for that. Does nothing while TickPaused is 1.
//
// A start time that no check could act on (the archiver was busy, a backup or the dialog held
// the checks back, the computer slept, the clock was set forward) is started late by the first
// check that can, as long as it is the same calendar day: due is today's start time in the
// current minute, one that found the archiver busy, and one after the previous check that was
// not paused and not after now. A once-job is started late only when the gap was the program's
// own; after a sleep or a clock change it waits for its next start time. Each slot starts once
// for one start time and mode, whatever the clock or the dialog does in between.
void ScheduleTick();

// The computer has come back from sleep or hibernation (WM_POWERBROADCAST): the next check
// treats the time since the previous one as a gap from outside.
void NoteResume();
