#pragma once
// The program's window timers, named once. All are plain window timers whose messages arrive as
// WM_TIMER on the one user-interface thread.

constexpr unsigned kStartupTimer = 200;     // MainWindow: the first schedule check
constexpr unsigned kScheduleTimer = 201;    // MainWindow: every later schedule check
constexpr unsigned kSessionEndTimer = 202;  // MainWindow: the backups at the end of the session
constexpr unsigned kSplashTimer = 203;      // the splash window: closes it

constexpr unsigned kStartupPeriod = 1000;  // milliseconds
constexpr unsigned kSchedulePeriod = 10000;
constexpr unsigned kSessionEndPeriod = 5000;
constexpr unsigned kSplashPeriod = 2000;
