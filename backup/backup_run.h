#pragma once
// One backup run of a job: checks, the patterns of WildName, the locked-file scan, one archiver
// call per pattern, the report and the job record.

#include <cstdint>

#include "backup/result_report.h"
#include "jobs/job_table.h"
#include "platform/window_handle.h"

constexpr int kPatternLimit = 10;

struct PatternList {
  int count = 0;
  char entries[kPatternLimit][WILDNAME_CAPACITY];  // a pattern is kept whole, never cut
};

// Runs the job of slot (0 to 8). owner is handed to the archiver; quiet 1 stores the report
// only, 0 also shows it. A held slot does nothing at all; every other run leaves a result (see
// WriteResult), with the archiver's lines of every call that did not simply succeed under it.
// Files the archiver left out (0x8025) make the run done with files left out while the archive
// is there afterwards. An archive the archiver cannot read (0x8016, 0x8017, 0x801A, 0x801B) is
// renamed Title（破損）.lzh, or Title（破損2）.lzh and on, never over a file that is there, and
// the call is made again once.
void RunBackup(WindowHandle owner, int slot, int32_t quiet);

// Drops leading spaces of wild_name (in place) and puts "*.*" in place of a text shorter than 3.
void NormaliseWildName(char* wild_name);

// Splits wild_name into patterns (space separated, words of one or two bytes dropped, at most
// ten) and scans backup for locked files with each pattern as it is accepted.
void SplitPatterns(const char* wild_name, const char* backup, PatternList& list);
