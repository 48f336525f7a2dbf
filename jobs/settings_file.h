#pragma once
// The settings file Kelvane.ini in the start folder and the job record files (Title + ".kvl")
// beside each archive: one block of ten key lines per slot, CR LF line ends, Shift_JIS text.
// Trouble with either file is silent: a file that cannot be read leaves the table as it is, a file
// that cannot be written stays as it was.

#include <cstddef>
#include <string>

// Everything goes through platform::CurrentFileSystem(): the files are read whole and written
// whole, and it is the file system that writes beside the target and replaces it.

// Records the current directory in StartFolder and composes SettingsPath from it. When the path
// would not fit in 259 bytes SettingsPath stays empty, which reads as missing and writes nothing.
void InitSettingsPath();

// folder, one backslash unless it already ends in one, and "Kelvane.ini", into path (capacity
// bytes). False, with path empty, when that does not fit.
bool ComposeSettingsPath(const char* folder, char* path, int capacity);

// Reads a settings file or a job record file into the job table. Key index 1 to 9 picks that slot,
// anything else (0 in a job record) the slot on display, CurrentSlot.
void ReadSettings(const char* path);

// Writes every slot with a Title to SettingsPath, with the indices 1 to 9.
void WriteSettings();

// Writes one slot (0 to 8) to a job record file, with the index 0, Title or not.
void WriteJobRecord(const char* path, int slot);

// The line loop of ReadSettings over the bytes of a file, and the texts that WriteSettings and
// WriteJobRecord write: the same code paths, reachable by the fuzzer and the tests without files.
void ReadSettingsText(const char* data, size_t size);
std::string SettingsText();
// Empty for a slot outside 0 to 8.
std::string JobRecordText(int slot);
