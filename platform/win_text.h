#pragma once
// The former name of platform/window_text_win.h, kept so that code written against it still
// builds; include platform/window_text_win.h (window texts) or platform/text_win.h (conversions).

#include "platform/window_text_win.h"
