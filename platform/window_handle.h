#pragma once
// A window as portable code sees it: the same layout as Windows' STRICT HWND, so Windows code
// assigns an HWND directly; portable code only passes it on.

struct HWND__;
using WindowHandle = HWND__*;
