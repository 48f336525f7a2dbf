#pragma once
// The locked-file scan: before the archiver runs, every file of the source folder that matches a
// pattern and cannot be opened for reading is recorded, so that the run can leave it out.

#include <cstddef>
#include <cstdint>

#include "jobs/job_table.h"
#include "jobs/run_state.h"

constexpr size_t kListingLimit = 512;  // entries looked at per folder (matching files, folders)
// Entries read from one folder's listing, of which the matching files and the folders are looked
// at: the listing takes every name, since the pattern picks files, never folders.
constexpr size_t kFolderListingLimit = 65536;

// The locked files of the current run, LockedCount and LockedList, are run state
// (jobs/run_state.h).

// Lists folder\*, tests every file whose name matches pattern and enters every folder (depth first,
// in listing order; not links to folders elsewhere), recording the files that cannot be opened:
// the folders the archiver enters with -r1. A pattern with a folder part (sub\*.txt) starts in that
// folder below folder. Paths that would pass 259 bytes are neither tested nor entered.
void ScanLockedFiles(const char* folder, const char* pattern);
