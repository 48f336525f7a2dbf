#include "backup/backup_run.h"

#include <cstring>

#include "backup/archiver.h"
#include "backup/archiver_binding.h"
#include "backup/command_lines.h"
#include "backup/locked_scan.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "platform/file_system.h"
#include "platform/user.h"

namespace {

constexpr int kWorkCapacity = 256;  // the rest of WildName still to be split
constexpr uint32_t kArchiverOutputSize = 64;

void AcceptPattern(const char* pattern, const char* backup, PatternList& list) {
  CopyText(list.entries[list.count], pattern);
  ++list.count;
  ScanLockedFiles(backup, pattern);
}

// A backup that cannot reach the archiver at all says so: in a box for a run that shows its
// report, in the report of a quiet one.
void TellArchiverMissing(WindowHandle owner, int slot, int32_t quiet) {
  if (quiet != 0) {
    WriteResult(kResultArchiverMissing, slot, quiet);
    return;
  }
  char text[TEXT_CAPACITY + 64] = "UNLHA32.DLLが使えないため、バックアップできません。\n";
  AppendText(text, ArchiverUnboundText());
  platform::CurrentUser().ShowMessage(owner, text, "Kelvane Message",
                                      platform::kButtonsOk | platform::kIconWarning);
}

// Fields go inside the quotes of the command line: a quote or a control byte would end or split
// them, and a wildcard in the archive's name would let the archiver pick other files.
bool AreFieldsSafe(const JobSlot& job, const PatternList& patterns) {
  if (!IsCommandSafe(job.Title, false) || !IsCommandSafe(job.Store, false) ||
      !IsCommandSafe(job.Backup, true))
    return false;
  for (int i = 0; i < patterns.count; ++i) {
    if (!IsCommandSafe(patterns.entries[i], true))
      return false;
  }
  return true;
}

// One call per pattern, in order. The run's result is the first failing result: a later success
// never hides an earlier failure. A busy archiver (Busy reads exactly 1) is never waited for; any
// other value lets the call go ahead.
int32_t CallArchiver(WindowHandle owner, const JobSlot& job, const PatternList& patterns,
                     bool& called) {
  // On the stack, not static: a run started from a message handled inside the archiver must not
  // touch the buffers of the run that is waiting for it.
  char exclusion[kExclusionCapacity];
  char line[kCommandLineCapacity];
  called = false;
  if (!BuildExclusionText(job.Backup, exclusion, sizeof exclusion))
    return kResultBadCommand;
  int32_t first_failure = 0;
  bool archived = false;
  for (int i = 0; i < patterns.count; ++i) {
    if (ArchiverBusy() == 1)
      return first_failure != 0 ? first_failure : kResultArchiverBusy;
    if (!FormatBackupLine(job.Update, job.Store, job.Title, job.Backup, patterns.entries[i],
                          exclusion, line, sizeof line))
      return first_failure != 0 ? first_failure : kResultBadCommand;
    char output[kArchiverOutputSize];
    int32_t result = ArchiverCommand(owner, line, output, kArchiverOutputSize);
    called = true;
    if (result == 0)
      archived = true;
    else if (result != kResultNothingMatched && first_failure == 0)
      first_failure = result;
  }
  if (first_failure != 0)
    return first_failure;
  // The archiver refuses a pattern that matched no file while there is no archive yet; when
  // another pattern of the run made the archive, that pattern simply had nothing to add.
  if (!archived)
    return kResultNothingMatched;
  return LockedCount > 0 ? kResultDoneWithLocked : kResultDone;
}

}  // namespace

void NormaliseWildName(char* wild_name) {
  char rest[WILDNAME_CAPACITY];
  while (FindText(wild_name, " ") == 1) {
    CopyField(wild_name, 2, WILDNAME_CAPACITY - 1, rest);
    CopyText(wild_name, WILDNAME_CAPACITY, rest);
  }
  if (std::strlen(wild_name) < 3)
    CopyText(wild_name, WILDNAME_CAPACITY, "*.*");
}

void SplitPatterns(const char* wild_name, const char* backup, PatternList& list) {
  list.count = 0;
  char work[kWorkCapacity];
  char rest[kWorkCapacity];
  char candidate[kWorkCapacity];
  CopyText(work, wild_name);
  while (std::strlen(work) >= 3) {
    int32_t space = FindText(work, " ");
    if (space == 0) {
      AcceptPattern(work, backup, list);
      return;
    }
    if (space == 1) {
      CopyField(work, 2, kWorkCapacity - 1, rest);
      CopyText(work, rest);
      continue;
    }
    CopyPrefix(work, space - 1, candidate);
    CopyField(work, space + 1, kWorkCapacity - 1, rest);
    CopyText(work, rest);
    if (std::strlen(candidate) < 3)
      continue;
    AcceptPattern(candidate, backup, list);
    if (list.count == kPatternLimit)
      return;
  }
}

void RunBackup(WindowHandle owner, int slot, int32_t quiet) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  JobSlot& job = JobTable[slot];
  if (job.Stop > 0)
    return;
  if (!CurrentArchiver().IsBound()) {
    TellArchiverMissing(owner, slot, quiet);
    return;
  }
  if (!platform::IsExistingFolder(job.Backup)) {
    WriteResult(kResultSourceMissing, slot, quiet);
    return;
  }
  // Checked before the scan, so a run started while another one is inside the archiver leaves that
  // run's locked-file list alone.
  if (ArchiverBusy() == 1) {
    WriteResult(kResultArchiverBusy, slot, quiet);
    return;
  }
  LockedCount = 0;
  NormaliseWildName(job.WildName);
  PatternList patterns;
  SplitPatterns(job.WildName, job.Backup, patterns);
  if (LockedCount >= kLockedLimit) {
    WriteResult(kResultTooManyLocked, slot, quiet);
    return;
  }
  if (patterns.count == 0) {
    WriteResult(kResultNoPattern, slot, quiet);
    return;
  }
  if (!AreFieldsSafe(job, patterns)) {
    WriteResult(kResultBadCommand, slot, quiet);
    return;
  }
  char archive[TEXT_CAPACITY];
  if (!ComposeJobPath(slot, ".lzh", archive, sizeof archive)) {
    WriteResult(kResultPathTooLong, slot, quiet);
    return;
  }
  bool called = false;
  int32_t code = CallArchiver(owner, job, patterns, called);
  WriteResult(code, slot, quiet);
  char record[TEXT_CAPACITY];
  if (called && ComposeJobPath(slot, ".kvl", record, sizeof record))
    WriteJobRecord(record, slot);
}
