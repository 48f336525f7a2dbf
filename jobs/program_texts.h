#pragma once
// The titles of the program's windows and message boxes, each written once: MainWindow's caption
// (the scheduler's only status display) and the captions of the boxes every part shows.

constexpr const char* kSchedulingCaption = "Kelvane作動中";  // the scheduler is running
constexpr const char* kStoppedCaption = "Kelvane停止中";     // the settings dialog is open
constexpr const char* kRunningSuffix = "を実行中！";
constexpr const char* kWaitingSuffix = "を実行待ち";
// Every message box but a backup report.
constexpr const char* kMessageCaption = "Kelvane Message";
// A backup report shown after a run.
constexpr const char* kResultCaption = "Kelvane 実行結果";
