#include "backup/restore.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "backup/archiver.h"
#include "backup/archiver_binding.h"
#include "backup/command_lines.h"
#include "backup/result_report.h"
#include "jobs/job_table.h"
#include "jobs/program_texts.h"
#include "jobs/text_fields.h"
#include "platform/file_system.h"
#include "platform/shift_jis.h"
#include "platform/user.h"

namespace {

void Tell(WindowHandle owner, const char* text) {
  platform::CurrentUser().ShowMessage(owner, text, kMessageCaption,
                                      platform::kButtonsOk | platform::kIconWarning);
}

// The code's text, and under it the archiver's own lines (which name the file and the cause), as
// many as a backup report takes.
void TellRestoreFailed(WindowHandle owner, int32_t code, const char* archiver_lines = nullptr) {
  char text[kReportCapacity] = "リストアに失敗しました\n";
  AppendText(text, ArchiverErrorText(code));
  AppendDetails(text, kReportCapacity, archiver_lines);
  Tell(owner, text);
}

}  // namespace

bool CreateFolderPath(WindowHandle owner, const char* path) {
  if (platform::IsExistingFolder(path))
    return true;
  // Every folder on the way, shortest first: each separator ends one. The separators are found
  // from the end, since the helpers tell the last one of a text.
  std::string_view whole(path);
  size_t ends[TEXT_CAPACITY];
  size_t count = 0;
  for (int at = platform::LastShiftJisSeparator(whole); at >= 0 && count < TEXT_CAPACITY;
       at = platform::LastShiftJisSeparator(whole.substr(0, static_cast<size_t>(at))))
    ends[count++] = static_cast<size_t>(at);
  char prefix[TEXT_CAPACITY];
  while (count > 0) {
    size_t length = ends[--count];
    CopyText(prefix, static_cast<int>(length < TEXT_CAPACITY ? length + 1 : TEXT_CAPACITY), path);
    platform::CurrentFileSystem().CreateFolder(prefix);
  }
  // A path typed with a trailing backslash was made by the loop; it counts as made.
  if (platform::CurrentFileSystem().CreateFolder(path) || platform::IsExistingFolder(path))
    return true;
  char text[TEXT_CAPACITY + 64];
  std::snprintf(text, sizeof text, "%sは存在しないか、または作れません", path);
  platform::CurrentUser().ShowMessage(owner, text, kMessageCaption, platform::kButtonsOk);
  return false;
}

void RunRestore(WindowHandle owner, int slot) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  const JobSlot& job = JobTable[slot];
  if (job.Stop > 0)
    return;
  if (!CurrentArchiver().IsBound()) {
    char text[TEXT_CAPACITY + 64] = "UNLHA32.DLLが使えないため、リストアできません。\n";
    AppendText(text, ArchiverUnboundText());
    Tell(owner, text);
    return;
  }
  if (ArchiverBusy() != 0) {
    Tell(owner,
         "UNLHA32.DLLが他の処理中のため、リストアできません。しばらくしてからやり直してください。");
    return;
  }
  if (!IsCommandSafe(job.Title, false) || !IsCommandSafe(job.Store, false) ||
      !IsCommandSafe(job.Backup, true)) {
    TellRestoreFailed(owner, kResultBadCommand);
    return;
  }
  char archive[TEXT_CAPACITY];
  if (!ComposeJobPath(slot, ".lzh", archive, sizeof archive)) {
    TellRestoreFailed(owner, kResultPathTooLong);
    return;
  }
  if (!CreateFolderPath(owner, job.Backup))
    return;
  char line[kCommandLineCapacity];
  if (!FormatRestoreLine(job.Update, job.Store, job.Title, job.Backup, line, sizeof line)) {
    TellRestoreFailed(owner, kResultBadCommand);
    return;
  }
  // On the stack, as a backup run's: a run started inside the archiver's call has its own.
  char output[kArchiverOutputSize];
  output[0] = 0;
  int32_t result = ArchiverCommand(owner, line, output, kArchiverOutputSize);
  output[kArchiverOutputSize - 1] = 0;
  if (result != 0)
    TellRestoreFailed(owner, result, output);
}

bool EnsureStoreFolder(WindowHandle owner, int slot) {
  if (!IsSlotComplete(slot))
    return true;
  return CreateFolderPath(owner, JobTable[slot].Store);
}
