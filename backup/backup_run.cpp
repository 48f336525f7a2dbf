#include "backup/backup_run.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "backup/archiver.h"
#include "backup/archiver_binding.h"
#include "backup/command_lines.h"
#include "backup/locked_scan.h"
#include "jobs/job_files.h"
#include "jobs/program_texts.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "platform/file_system.h"
#include "platform/shift_jis.h"
#include "platform/user.h"

namespace {

constexpr int kWorkCapacity = 256;     // the rest of WildName still to be split
constexpr int kDamagedNameLimit = 99;  // Title（破損99）.lzh is the last name tried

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
  platform::CurrentUser().ShowMessage(owner, text, kMessageCaption,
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

// The archiver's codes for an existing archive it cannot read through: broken or cut headers, a
// read error, a file that is no LZH archive. An a or u then leaves it as it is, every run.
bool IsDamagedArchiveCode(int32_t code) {
  return code == 0x8016 || code == 0x8017 || code == 0x801A || code == 0x801B;
}

bool IsExistingFile(const char* path) {
  uint32_t attributes = platform::CurrentFileSystem().GetAttributes(path);
  return attributes != platform::kInvalidAttributes &&
         (attributes & platform::kAttributeDirectory) == 0;
}

void AppendDetail(std::string& details, const char* line) {
  details += line;
  if (!details.empty() && details.back() != '\n')
    details += '\n';
}

// Gives the damaged archive a name of its own beside it, "Title（破損）.lzh", then
// "Title（破損2）.lzh" and on: never over a file that is there, so a copy kept by an earlier run
// stays. The archive may hold the only copy of files deleted since, so it is kept byte for byte.
bool KeepDamagedArchive(const JobSlot& job, const char* archive, std::string& details) {
  char kept[TEXT_CAPACITY];
  for (int number = 1; number <= kDamagedNameLimit; ++number) {
    char suffix[16] = "";
    if (number > 1)
      std::snprintf(suffix, sizeof suffix, "%d", number);
    int needed =
        std::snprintf(kept, sizeof kept, "%s\\%s（破損%s）.lzh", job.Store, job.Title, suffix);
    if (needed < 0 || needed >= TEXT_CAPACITY)
      break;
    if (platform::CurrentFileSystem().GetAttributes(kept) != platform::kInvalidAttributes)
      continue;
    if (!platform::CurrentFileSystem().RenameFile(archive, kept))
      break;
    char line[2 * TEXT_CAPACITY + 128];
    std::snprintf(
        line, sizeof line,
        "書庫 %s は壊れていて読めないため、%s の名前でそのまま残し、新しい書庫を作りました",
        archive, kept);
    AppendDetail(details, line);
    return true;
  }
  char line[TEXT_CAPACITY + 128];
  std::snprintf(
      line, sizeof line,
      "書庫 %s は壊れていて読めません。別の名前で残せなかったため、そのままにしてあります",
      archive);
  AppendDetail(details, line);
  return false;
}

// One pattern's call; the archiver's messages go into details when it did not simply succeed
// (a call that worked says only how much it stored). A damaged archive is kept aside once and the
// call made again, which then makes a new archive.
int32_t CallOnce(WindowHandle owner, const JobSlot& job, const char* archive, const char* line,
                 bool& kept_damaged, std::string& details, std::string& unmatched) {
  // On the stack, not static: a run started from a message handled inside the archiver must not
  // touch the buffers of the run that is waiting for it.
  char output[kArchiverOutputSize];
  int32_t result = ArchiverCommand(owner, line, output, kArchiverOutputSize);
  output[kArchiverOutputSize - 1] = 0;
  if (IsDamagedArchiveCode(result) && !kept_damaged && IsExistingFile(archive)) {
    kept_damaged = true;
    if (KeepDamagedArchive(job, archive, details))
      result = ArchiverCommand(owner, line, output, kArchiverOutputSize);
    output[kArchiverOutputSize - 1] = 0;
  }
  if (output[0] != 0 && result == kResultNothingMatched)
    AppendDetail(unmatched, output);
  else if (output[0] != 0 && result != 0)
    AppendDetail(details, output);
  return result;
}

// One call per pattern, in order. The run's result is the first failing result: a later success
// never hides an earlier failure. A busy archiver (Busy reads exactly 1) is never waited for; any
// other value lets the call go ahead. A file the archiver had to leave out (0x8025) fails nothing
// while the archive is there afterwards: the run is done with files left out, and the archiver's
// messages name them.
int32_t CallArchiver(WindowHandle owner, const JobSlot& job, const char* archive,
                     const PatternList& patterns, bool& called, std::string& details) {
  char exclusion[kExclusionCapacity];
  char line[kCommandLineCapacity];
  called = false;
  if (!BuildExclusionText(job.Backup, exclusion, sizeof exclusion))
    return kResultBadCommand;
  int32_t first_failure = 0;
  bool archived = false;
  bool left_out = false;
  bool kept_damaged = false;
  std::string unmatched;  // said only when no pattern made the archive
  for (int i = 0; i < patterns.count; ++i) {
    if (ArchiverBusy() == 1)
      return first_failure != 0 ? first_failure : kResultArchiverBusy;
    if (!FormatBackupLine(job.Update, job.Store, job.Title, job.Backup, patterns.entries[i],
                          exclusion, line, sizeof line))
      return first_failure != 0 ? first_failure : kResultBadCommand;
    int32_t result = CallOnce(owner, job, archive, line, kept_damaged, details, unmatched);
    called = true;
    if (result == kResultFilesLeftOut && IsExistingFile(archive)) {
      left_out = true;
      archived = true;
    } else if (result == 0) {
      archived = true;
    } else if (result != kResultNothingMatched && first_failure == 0) {
      first_failure = result;
    }
  }
  if (first_failure != 0)
    return first_failure;
  // The archiver refuses a pattern that matched no file while there is no archive yet; when
  // another pattern of the run made the archive, that pattern simply had nothing to add.
  if (!archived) {
    details += unmatched;
    return kResultNothingMatched;
  }
  return LockedCount > 0 || left_out ? kResultDoneWithLocked : kResultDone;
}

// value as a report line can show it: a control character becomes "?".
std::string Printable(const char* value) {
  std::string text = value;
  for (size_t at = 0; at < text.size(); at += platform::ShiftJisCharLength(text, at)) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (platform::ShiftJisCharLength(text, at) == 1 && (c < 0x20 || c == 0x7F))
      text[at] = '?';
  }
  return text;
}

// The checks of the values that make the archive's path, for a job that came from the settings
// file as it was typed elsewhere: each refusal names its field in details.
int32_t CheckJobPaths(int slot, const JobSlot& job, char (&archive)[TEXT_CAPACITY],
                      std::string& details) {
  char line[2 * TEXT_CAPACITY + 160];
  // The dialog's rules; an empty Title, which the dialog lets stand in an unfinished slot, names
  // no file either.
  if (job.Title[0] == 0 || FindFileNameFault(job.Title) != FileNameFault::kNone) {
    std::snprintf(line, sizeof line,
                  "タイトル「%s」はファイル名にできません（\\ / : * ? \" < > | や制御文字、末尾の"
                  "ピリオドや空白、CON・NUL などの予約名は使えません）",
                  Printable(job.Title).c_str());
    AppendDetail(details, line);
    return kResultBadCommand;
  }
  if (!IsFolderPathNameable(job.Store)) {
    std::snprintf(line, sizeof line,
                  "保存先「%s」はフォルダ名にできません（* ? \" < > | や制御文字は使えません）",
                  Printable(job.Store).c_str());
    AppendDetail(details, line);
    return kResultBadCommand;
  }
  if (!JobFilePathsFit(job.Store, job.Title) ||
      !ComposeJobPath(slot, ".lzh", archive, sizeof archive)) {
    std::snprintf(line, sizeof line, "保存するファイル %s\\%s.lzh が259バイトを超えます", job.Store,
                  job.Title);
    AppendDetail(details, line);
    return kResultPathTooLong;
  }
  return kResultDone;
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
  // The archive's own fields first: their refusal names the field.
  std::string details;
  char archive[TEXT_CAPACITY];
  int32_t checked = CheckJobPaths(slot, job, archive, details);
  if (checked != kResultDone) {
    WriteResult(checked, slot, quiet, details.c_str());
    return;
  }
  if (!AreFieldsSafe(job, patterns)) {
    WriteResult(kResultBadCommand, slot, quiet);
    return;
  }
  bool called = false;
  int32_t code = CallArchiver(owner, job, archive, patterns, called, details);
  WriteResult(code, slot, quiet, details.c_str());
  char record[TEXT_CAPACITY];
  if (called && ComposeJobPath(slot, ".kvl", record, sizeof record))
    WriteJobRecord(record, slot);
}
