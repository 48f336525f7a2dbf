#pragma once
// The caption of MainWindow, the scheduler's only status display, and the texts it shows.

#include "jobs/program_texts.h"

constexpr int CAPTION_CAPACITY = 256;  // the running and waiting captions, with the NUL

// Sets the caption of MainWindow to text, and does nothing else.
void SetMainCaption(const char* text);

// title followed by suffix, in a caption buffer. A title too long for the buffer is cut at the
// last whole Shift_JIS character that still fits, so no half of a double-byte character is shown.
void FormatJobCaption(char (&caption)[CAPTION_CAPACITY], const char* title, const char* suffix);

// SetMainCaption with FormatJobCaption's text.
void SetJobCaption(const char* title, const char* suffix);
