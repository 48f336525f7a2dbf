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
void ScheduleTick();
