#pragma once
// The small window that shows a long command at work: what it does, the file at hand and how much
// is done. It reads the command's progress on a timer of its own. Its close box (WM_CLOSE, or
// SC_CLOSE from its menu) sets CommandProgress::cancel; the window stays until the command ends.

#include <windows.h>

#include "archiver/command/command.h"

namespace unlha32 {

// activity is the line naming the work ("圧縮中", ...). Returns null when the window cannot be
// made; the command goes on without it.
HWND CreateProgressWindow(HWND owner, const wchar_t* activity, lzh::CommandProgress* progress);

// Destroys the window if it still exists (its owner may have taken it along already).
void DestroyProgressWindow(HWND window);

// The progress window's class, for anyone who needs to find it.
constexpr const wchar_t* kProgressClass = L"UNLHA32ProgressWindow";

}  // namespace unlha32
