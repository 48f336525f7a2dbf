/*
 * Turns a run's result code into a short report, stores it as a .rst file beside the archive and
 * shows it on demand. WriteResult composes the text straight into the slot's entry of
 * UnstoredReports, writes it to the file and marks the entry held when that fails; ShowResult
 * prefers a held entry to the file. ComposeResult reads LockedCount and LockedList, so the run's
 * scan must come before it. Text past the append limit is left out without an error.
 */
#include "backup/result_report.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "backup/archiver_binding.h"
#include "backup/locked_scan.h"
#include "jobs/job_table.h"
#include "jobs/program_texts.h"
#include "jobs/text_fields.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/shift_jis.h"
#include "platform/user.h"

namespace {

const ProgramResultEntry* FindProgramResult(int32_t code) {
  for (const ProgramResultEntry& entry : kProgramResults) {
    if (entry.code == code)
      return &entry;
  }
  return nullptr;
}

// The first line of a report by code; every code not the program's own is an archiver error.
const char* FirstLineFormat(int32_t code) {
  const ProgramResultEntry* entry = FindProgramResult(code);
  return entry != nullptr ? entry->first_line : kArchiverErrorFirstLine;
}

bool IsArchiverCode(int32_t code) {
  return FindProgramResult(code) == nullptr;
}

// Appends piece whole while the text is shorter than the append limit; the buffer holds any piece.
void AppendPiece(char* text, int capacity, const char* piece) {
  // The length is tested before the append, so the text may end past the limit by up to one piece;
  // the buffer needs that much room beyond it.
  if (static_cast<int>(std::strlen(text)) < kReportAppendLimit)
    AppendText(text, capacity, piece);
}

void ShowReport(const char* text) {
  platform::CurrentUser().ShowMessage(nullptr, text, kResultCaption, platform::kButtonsOk);
}

}  // namespace

const char* ArchiverErrorText(int32_t code) {
  const lzh::ResultEntry* entry = lzh::FindResult(code);
  return entry != nullptr && entry->report != nullptr ? entry->report : lzh::kUnknownReportText;
}

void AppendDetails(char* text, int capacity, const char* details) {
  constexpr const char* kLeftOutNote = "（これ以降のメッセージは省略しました）\n";
  if (details == nullptr || details[0] == 0)
    return;
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] != '\n')
    AppendText(text, capacity, "\n");
  const char* at = details;
  while (*at != 0) {
    const char* end = std::strchr(at, '\n');
    size_t line_length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
    char line[kReportPieceCapacity];
    // One byte is held back from the copy so that the line feed and the final zero still fit when
    // a long line is cut.
    size_t kept = platform::CopyShiftJis(std::string_view(at, line_length), line, sizeof line - 1);
    line[kept] = '\n';
    line[kept + 1] = 0;
    at += line_length + (end != nullptr ? 1 : 0);
    // at has already moved past the line, so skipping an empty one cannot stall the loop.
    if (kept == 0)
      continue;
    // Unlike AppendPiece, this counts the new line itself, so no detail line carries the text past
    // the limit, though the note that ends them may.
    if (std::strlen(text) + kept + 1 > static_cast<size_t>(kReportAppendLimit)) {
      AppendText(text, capacity, kLeftOutNote);
      return;
    }
    AppendText(text, capacity, line);
  }
}

bool ComposeJobPath(int slot, const char* extension, char* path, int capacity) {
  path[0] = 0;
  if (slot < 0 || slot >= SLOT_COUNT)
    return false;
  const JobSlot& job = JobTable[slot];
  // The smaller size decides: with TEXT_CAPACITY at 260, a path of 259 bytes passes and one of 260
  // is refused even in a larger buffer.
  int limit = capacity < TEXT_CAPACITY ? capacity : TEXT_CAPACITY;
  int needed = std::snprintf(path, static_cast<size_t>(capacity), "%s\\%s%s", job.Store, job.Title,
                             extension);
  if (needed < 0 || needed >= limit) {
    path[0] = 0;
    return false;
  }
  return true;
}

// slot indexes JobTable unchecked, so the caller has to check it first, as WriteResult does.
void ComposeResult(int32_t code, int slot, char* text, int capacity, const char* details) {
  const JobSlot& job = JobTable[slot];
  std::tm now = platform::CurrentClock().LocalNow();
  int month = now.tm_mon + 1;
  const char* format = FirstLineFormat(code);
  // The first line for kResultDone takes the Title ahead of the date, the others start with the
  // month. The arguments must match the conversions in the catalogue's text, or snprintf reads the
  // wrong ones.
  if (code == kResultDone) {
    std::snprintf(text, static_cast<size_t>(capacity), format, job.Title, month, now.tm_mday,
                  now.tm_hour, now.tm_min);
  } else {
    std::snprintf(text, static_cast<size_t>(capacity), format, month, now.tm_mday, now.tm_hour,
                  now.tm_min);
  }
  if (code == kResultArchiverMissing)
    AppendPiece(text, capacity, ArchiverUnboundText());
  if (IsArchiverCode(code))
    AppendPiece(text, capacity, ArchiverErrorText(code));
  if (code == kResultDoneWithLocked && LockedCount > 0) {
    AppendPiece(text, capacity, "次のファイルは使用中（ロック）でした\n");
    int count = LockedCount < kLockedLimit ? LockedCount : kLockedLimit;
    for (int entry = 1; entry <= count; ++entry) {
      char line[kReportPieceCapacity];
      std::snprintf(line, sizeof line, "%s\\%s\n", job.Backup, LockedList[entry]);
      AppendPiece(text, capacity, line);
    }
  }
  AppendDetails(text, capacity, details);
}

static_assert(kResultDone == 0, "ResultCode starts out and is reset as a run that worked");

// Both run-state fields are set before the slot check, so a slot out of range still leaves its
// code, with ResultStored false.
bool WriteResult(int32_t code, int slot, int32_t quiet, const char* details) {
  ResultCode = code;
  ResultStored = false;
  if (slot < 0 || slot >= SLOT_COUNT)
    return false;
  UnstoredReport& unstored = UnstoredReports[slot];
  char* text = unstored.text;
  ComposeResult(code, slot, text, kReportCapacity, details);
  // Stored as a text-mode write stores it: every line feed as CR LF. Written whole before the box
  // opens, so the old report is never an empty file while the user reads the new one.
  char path[TEXT_CAPACITY];
  if (ComposeJobPath(slot, ".rst", path, sizeof path)) {
    std::string stored;
    for (const char* p = text; *p != 0; ++p) {
      if (*p == '\n')
        stored += '\r';
      stored += *p;
    }
    ResultStored = platform::CurrentFileSystem().ReplaceFile(path, stored.data(), stored.size());
  }
  // The text is already in the entry, and held alone decides whether ShowResult uses it. Title and
  // Store are kept with it so that ShowResult can notice that the slot now holds another job.
  unstored.held = !ResultStored;
  CopyText(unstored.title, JobTable[slot].Title);
  CopyText(unstored.store, JobTable[slot].Store);
  if (!ResultStored) {
    // The note goes below whatever the report holds: the buffer has room for it past the report.
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] != '\n')
      AppendText(text, sizeof unstored.text, "\n");
    char note[TEXT_CAPACITY + 64];
    // ComposeJobPath empties a path it refuses, so a path that is still there means the write
    // itself failed.
    if (path[0] != 0)
      std::snprintf(note, sizeof note, "この結果は %s に保存できませんでした", path);
    else
      std::snprintf(note, sizeof note,
                    "この結果はファイルに保存できませんでした（パスが259バイトを超えます）");
    AppendText(text, sizeof unstored.text, note);
  }
  if (quiet == 0)
    ShowReport(text);
  return ResultStored;
}

void ClearUnstoredResults() {
  for (UnstoredReport& unstored : UnstoredReports)
    unstored.held = false;
}

void ForgetUnstoredResult(int slot) {
  if (slot >= 0 && slot < SLOT_COUNT)
    UnstoredReports[slot].held = false;
}

void ShowResult(int slot) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  const UnstoredReport& kept = UnstoredReports[slot];
  // Forgetting only clears held and leaves the text in place, which is why held is read again
  // below.
  if (kept.held && (std::strcmp(kept.title, JobTable[slot].Title) != 0 ||
                    std::strcmp(kept.store, JobTable[slot].Store) != 0))
    ForgetUnstoredResult(slot);
  if (UnstoredReports[slot].held) {
    ShowReport(UnstoredReports[slot].text);
    return;
  }
  char path[TEXT_CAPACITY];
  std::string stored;
  if (!ComposeJobPath(slot, ".rst", path, sizeof path) ||
      !platform::CurrentFileSystem().ReadFile(path, stored)) {
    ShowReport("まだ実行していません");
    return;
  }
  // Read as text mode reads: CR LF becomes a line feed; then in pieces that end after a line feed
  // or after 254 bytes, each taken only while the text is shorter than the append limit.
  std::string lines;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
      continue;
    lines += stored[i];
  }
  char text[kReportCapacity] = "";
  size_t at = 0;
  while (at < lines.size()) {
    // Each turn takes at least one byte, so the loop ends. A line of 253 bytes takes its line feed
    // along as the 254th; a line of exactly 254 leaves it to the next piece, which then holds
    // nothing else.
    size_t end = at;
    while (end < lines.size() && end - at < 254 && lines[end] != '\n')
      ++end;
    if (end < lines.size() && lines[end] == '\n' && end - at < 254)
      ++end;
    std::string piece = lines.substr(at, end - at);
    AppendPiece(text, sizeof text, piece.c_str());
    at = end;
  }
  ShowReport(text);
}
