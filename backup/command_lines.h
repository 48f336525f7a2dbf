#pragma once
// The four command lines the program hands the archiver, and the checks that keep a field's text
// from changing what a line does.

#include <cstdint>

#include "jobs/job_table.h"

// ExclusionText holds one piece " \"-jx" + Backup + "\\" + entry + "\"" per locked file, up to nine
// of them, each whole.
constexpr int kExclusionPieceCapacity = 5 + (TEXT_CAPACITY - 1) + 1 + (TEXT_CAPACITY - 1) + 1;
constexpr int kExclusionCapacity = 9 * kExclusionPieceCapacity + 1;
// The longest line: verb and switches, three quoted fields, the longest pattern and exclusion text.
constexpr int kCommandLineCapacity =
    16 + 3 * TEXT_CAPACITY + 8 + WILDNAME_CAPACITY + kExclusionCapacity;

// Builds ExclusionText for LockedList entries 1 to LockedCount (at most nine). False, with text
// empty, when it does not fit capacity.
bool BuildExclusionText(const char* backup, char* text, int capacity);

// "a -d1r1 ..." for Update 1 is "u -d1r1 ..."; every other Update value is taken as 0. False,
// with line empty, when the line does not fit capacity.
bool FormatBackupLine(int32_t update, const char* store, const char* title, const char* backup,
                      const char* pattern, const char* exclusion, char* line, int capacity);

// "x -c1 ..." (Update 0, and every value but 1) or "x -d1 ..." (Update 1).
bool FormatRestoreLine(int32_t update, const char* store, const char* title, const char* backup,
                       char* line, int capacity);

// A text that can stand inside the command line's quotes: no double quote and no control byte,
// and with wildcards false no "*" or "?" either. Byte by byte is safe for Shift_JIS: trail bytes
// are 0x40 and above.
bool IsCommandSafe(const char* text, bool wildcards);
