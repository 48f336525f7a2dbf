#pragma once
// The rules a job's three files in Store (Title + ".lzh", ".rst", ".kvl") must meet on Windows:
// Title is a file name Windows can make, and the whole path fits the 259 bytes of a path field.
// Portable; the settings dialog refuses a slot that breaks them, and a run can ask the same.

// What makes a text no Windows file name.
enum class FileNameFault {
  kNone,
  kCharacter,     // \ / : * ? " < > | or a control character
  kEnding,        // a dot or a space at the end
  kReservedName,  // CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an extension
};

// The fault of name (Shift_JIS) as the base of a file name; kNone for a name Windows can make.
// The second byte of a double-byte character is never taken for a character of its own, so 表
// (0x95 0x5C) and ポ (0x83 0x7C) are fine. An empty name has no fault: it is no name at all.
FileNameFault FindFileNameFault(const char* name);

// The length of Store + "\" + Title + ".lzh", as the job's files are named; the same for ".rst"
// and ".kvl".
int JobFilePathLength(const char* store, const char* title);

// True when the job's three file paths fit in 259 bytes.
bool JobFilePathsFit(const char* store, const char* title);

// True when path (Shift_JIS) can name a folder: no * ? " < > | and no control character (by
// characters, as for a name), and a colon only as a drive's ("D:\backup").
bool IsFolderPathNameable(const char* path);
