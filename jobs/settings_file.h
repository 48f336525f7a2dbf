#pragma once
// The settings file Kelvane.ini in the start folder and the job record files (Title + ".kvl")
// beside each archive: one block of ten key lines per slot, CR LF line ends, Shift_JIS text.
// Lines may end in CR LF, LF or CR alike. A Title, Backup or Store value too long for its field
// is never cut into another name: its line is refused and the field keeps what it held.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window_handle.h"

// Everything goes through platform::CurrentFileSystem(): the files are read whole and written
// whole, and it is the file system that writes beside the target and replaces it.

// Records the current directory in StartFolder and composes SettingsPath from it. When the path
// would not fit in 259 bytes SettingsPath stays empty, which reads as missing and writes nothing.
void InitSettingsPath();

// folder, one backslash unless it already ends in one, and "Kelvane.ini", into path (capacity
// bytes). False, with path empty, when that does not fit.
bool ComposeSettingsPath(const char* folder, char* path, int capacity);

// Reads the settings file into the job table. Key index 1 to 9 picks that slot, anything else the
// slot on display, CurrentSlot. A file missing or locked leaves the table as it is. When path is
// SettingsPath and the file is not empty but gives no line Kelvane can read (UTF-16, binary), its
// bytes are held for KeepUnreadableSettings, and WriteSettings writes nothing over the file before
// they are kept.
void ReadSettings(const char* path);

// Keeps the bytes of an unreadable settings file, as they were read, in a new file beside it
// ("Kelvane.kept.ini", or "Kelvane.kept2.ini" and on when that exists). 1, with its path in
// kept_path, when kept; 0 when there is nothing to keep; -1 when it could not be kept (the
// settings file is then never written over).
int KeepUnreadableSettings(char* kept_path, int capacity);

// A job record dropped on the dialog: it fills the slot on display only, whatever index its keys
// carry (keys with an index 1 to 9 are ignored), and only when every value fits its field.
enum class JobRecordLoad {
  kLoaded,   // CurrentSlot holds the record's values
  kNotRead,  // the file could not be read; nothing changed
  kTooLong,  // a Title, Backup or Store too long for its field (its key word in refused_key);
             // nothing changed
};
JobRecordLoad ReadJobRecord(const char* path, const char** refused_key);

// Writes every slot with a Title to SettingsPath, with the indices 1 to 9. False when the file
// could not be written (read-only, a full disk, held open by another program, or an unreadable
// file there whose bytes could not be kept): the file is then as it was, and the table too.
bool WriteSettings();

// Tells the user, in a box owned by owner with a warning icon, that SettingsPath could not be
// written and its likely causes, and then outcome: what becomes of the edits. Returns the answer.
int TellSettingsWriteFailed(WindowHandle owner, const char* outcome, uint32_t buttons);

// Writes one slot (0 to 8) to a job record file, with the index 0, Title or not.
void WriteJobRecord(const char* path, int slot);

// The line loop of ReadSettings over the bytes of a file, and the texts that WriteSettings and
// WriteJobRecord write: the same code paths, reachable by the fuzzer and the tests without files.
void ReadSettingsText(const char* data, size_t size);
std::string SettingsText();
// Empty for a slot outside 0 to 8.
std::string JobRecordText(int slot);

// At start-up, once the program knows it is the only copy: keeps an unreadable settings file (see
// KeepUnreadableSettings) and tells the user, in a message box without owner, what was kept and
// where, or that it could not be kept. Nothing is shown when the file was read.
void TellKeptSettings();
