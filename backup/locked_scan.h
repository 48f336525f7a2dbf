#pragma once
// The locked-file scan: before the archiver runs, every file of the source folder that matches a
// pattern and cannot be opened for reading is recorded, so that the run can leave it out.

#include <cstddef>
#include <cstdint>

#include "jobs/job_table.h"

constexpr int kLockedLimit = 10;       // LockedCount 10 stands for ten or more
constexpr size_t kListingLimit = 512;  // entries looked at per folder (matching files, folders)
// Entries read from one folder's listing, of which the matching files and the folders are looked
// at: the listing takes every name, since the pattern picks files, never folders.
constexpr size_t kFolderListingLimit = 65536;

// The locked files of the current run: entries 1 to LockedCount (entry 0 is not used), each the
// file's path below the source folder (name, or sub\name).
extern int32_t LockedCount;
extern char LockedList[kLockedLimit + 1][TEXT_CAPACITY];

// Lists folder\*, tests every file whose name matches pattern and enters every folder (depth first,
// in listing order; not links to folders elsewhere), recording the files that cannot be opened:
// the folders the archiver enters with -r1. A pattern with a folder part (sub\*.txt) starts in that
// folder below folder. Paths that would pass 259 bytes are neither tested nor entered.
void ScanLockedFiles(const char* folder, const char* pattern);
