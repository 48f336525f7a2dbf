#pragma once
// The locked-file scan: before the archiver runs, every file of the source folder that matches a
// pattern and cannot be opened for reading is recorded, so that the run can leave it out.

#include <cstddef>
#include <cstdint>

#include "jobs/job_table.h"

constexpr int kLockedLimit = 10;       // LockedCount 10 stands for ten or more
constexpr size_t kListingLimit = 512;  // entries looked at per folder

// The locked files of the current run: entries 1 to LockedCount (entry 0 is not used), each the
// file's path below the source folder (name, or sub\name).
extern int32_t LockedCount;
extern char LockedList[kLockedLimit + 1][TEXT_CAPACITY];

// Lists folder\pattern, tests every listed file and enters every listed folder whose name does
// not begin with "." (depth first, in listing order), recording the files that cannot be opened.
// A pattern with a folder part (sub\*.txt) lists that folder below folder. Paths that would pass
// 259 bytes are neither tested nor entered.
void ScanLockedFiles(const char* folder, const char* pattern);
