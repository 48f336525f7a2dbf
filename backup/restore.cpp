#include "backup/restore.h"

#include <cstdio>
#include <cstring>

#include "backup/archiver.h"
#include "backup/archiver_binding.h"
#include "backup/command_lines.h"
#include "backup/result_report.h"
#include "jobs/job_table.h"
#include "jobs/text_fields.h"
#include "platform/file_system.h"
#include "platform/user.h"

namespace {

constexpr const char* kMessageCaption = "Kelvane Message";
constexpr uint32_t kArchiverOutputSize = 64;

bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

void Tell(WindowHandle owner, const char* text) {
  platform::CurrentUser().ShowMessage(owner, text, kMessageCaption,
                                      platform::kButtonsOk | platform::kIconWarning);
}

void TellRestoreFailed(WindowHandle owner, int32_t code) {
  char text[TEXT_CAPACITY] = "リストアに失敗しました\n";
  AppendText(text, ArchiverErrorText(code));
  Tell(owner, text);
}

}  // namespace

bool CreateFolderPath(WindowHandle owner, const char* path) {
  if (platform::IsExistingFolder(path))
    return true;
  char work[TEXT_CAPACITY];
  char prefix[TEXT_CAPACITY] = "";
  char tail[TEXT_CAPACITY];
  CopyText(work, path);
  size_t i = 0;
  while (i <= std::strlen(work)) {
    // A backslash that is the second byte of a Shift_JIS character (as in "ソ") is no separator.
    if (IsLeadByte(static_cast<unsigned char>(work[i])) && work[i + 1] != 0) {
      i += 2;
      continue;
    }
    if (work[i] == '\\') {
      CopyField(work, static_cast<int32_t>(i) + 1, TEXT_CAPACITY - 1, tail);
      work[i] = 0;
      AppendText(prefix, work);
      platform::CurrentFileSystem().CreateFolder(prefix);
      CopyText(work, tail);
      i = 0;
    }
    ++i;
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
  char output[kArchiverOutputSize];
  int32_t result = ArchiverCommand(owner, line, output, kArchiverOutputSize);
  if (result != 0)
    TellRestoreFailed(owner, result);
}

int32_t EnsureStoreFolder(WindowHandle owner, int slot) {
  if (!IsSlotComplete(slot))
    return 1;
  return CreateFolderPath(owner, JobTable[slot].Store) ? 1 : 0;
}
