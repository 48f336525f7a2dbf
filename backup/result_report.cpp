#include "backup/result_report.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "backup/archiver_binding.h"
#include "backup/locked_scan.h"
#include "jobs/job_table.h"
#include "jobs/text_fields.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/shift_jis.h"
#include "platform/user.h"

namespace {

constexpr const char* kResultCaption = "Kelvane 実行結果";

struct ErrorText {
  int32_t code;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {0x8005, "解凍する為のディスクの空きが足りません。"},
    {0x8006, "解凍先のファイルはリードオンリーです。"},
    {0x8007, "ユーザーによって解凍をスキップされました。"},
    {0x800C, "格納ファイルのチェックサムが合っていません。"},
    {0x800D, "解凍時にファイルを開けませんでした。"},
    {0x800E, "より新しいファイルが解凍先に存在しています。"},
    {0x800F, "ファイルは解凍先に存在していません。"},
    {0x8012, "ディレクトリが作成できません。"},
    {0x8013, "解凍中に書き込みエラーが生じました。"},
    {0x8014, "LZH ファイルのハフマンコードが壊れています。"},
    {0x8015, "LZH ファイルのコメントヘッダが壊れています。"},
    {0x8016, "LZH ファイルのヘッダのチェックサムが合っていません。"},
    {0x8017, "LZH ファイルのヘッダが壊れています。"},
    {0x8018, "LZH ファイルを開く事が出来ません。"},
    {0x8019, "LZH ファイル名の指定がされていません。"},
    {0x801A, "LZH ファイルの読み込み時に読み込みエラーが出ました。"},
    {0x801B, "指定されたファイルは LZH ファイルではありません。"},
    {0x801C, "コマンド指定が間違っています。"},
    {0x801D, "作業用のためのヒープメモリが不足しています。"},
    {0x801E, "グローバルメモリが不足しています。"},
    {0x8020, "ユーザーによって解凍を中断されました。"},
    {0x8025, "作業ファイルがオープンできません。"},
    {0x8026, "ディレクトリのパスが長すぎます。"},
    {0x8027, "書き込み専用属性の書庫ファイルに対する操作はできません。"},
    {0x8028, "すでに同じ名前のファイルが書庫に格納されています。"},
    {0x8029, "指定されたディレクトリには LZH ファイルがありませんでした。"},
    {0x802A, "レスポンスファイルの読み込み時にエラーが発生しました。"},
    {0x802B, "ファイル名の指定が必要です。"},
};

// The first line of a report by code; every code not named here is an archiver error.
const char* FirstLineFormat(int32_t code) {
  switch (code) {
    case kResultDone:
      return "%s.LZH は%2d月%2d日 %2d時%2d分 正常にバックアップを終了しました";
    case kResultSourceMissing:
      return "[失敗]%2d月%2d日 %2d時%2d分 バックアップ先が存在しませんでした";
    case kResultDoneWithLocked:
      return "%2d月%2d日 %2d時%2d分 一部バックアップできませんでした\n";
    case kResultTooManyLocked:
      return "[失敗]%2d月%2d日 %2d時%2d分 "
             "ロック中のファイルが１０個以上あります、バックアップできま"
             "せんでした\n";
    case kResultNoPattern:
      return "[失敗]%2d月%2d日 %2d時%2d分 "
             "３文字以上のファイル指定がないため、バックアップしませんで"
             "した";
    case kResultArchiverBusy:
      return "[失敗]%2d月%2d日 %2d時%2d分 UNLHA32.DLLが他の処理中のため、バックアップできませんでし"
             "た";
    case kResultArchiverMissing:
      return "[失敗]%2d月%2d日 %2d時%2d分 "
             "UNLHA32.DLLが使えないため、バックアップできませんでした\n";
    default:
      return "[失敗]%2d月%2d日 %2d時%2d分 UNLHAエラーでバックアップができませんでした\n";
  }
}

bool IsArchiverCode(int32_t code) {
  return code != kResultDone && code != kResultSourceMissing && code != kResultDoneWithLocked &&
         code != kResultTooManyLocked && code != kResultNoPattern && code != kResultArchiverBusy &&
         code != kResultArchiverMissing;
}

// Appends piece whole while the text is shorter than the append limit; the buffer holds any piece.
void AppendPiece(char* text, int capacity, const char* piece) {
  if (static_cast<int>(std::strlen(text)) < kReportAppendLimit)
    AppendText(text, capacity, piece);
}

// The details under the report, line by line, each whole while the text stays within the append
// limit; the first line that would pass it gives way to a note that the rest is left out. A line
// longer than a piece is cut at a character.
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
    size_t kept = platform::CopyShiftJis(std::string_view(at, line_length), line, sizeof line - 1);
    line[kept] = '\n';
    line[kept + 1] = 0;
    at += line_length + (end != nullptr ? 1 : 0);
    if (kept == 0)
      continue;
    if (std::strlen(text) + kept + 1 > static_cast<size_t>(kReportAppendLimit)) {
      AppendText(text, capacity, kLeftOutNote);
      return;
    }
    AppendText(text, capacity, line);
  }
}

void ShowReport(const char* text) {
  platform::CurrentUser().ShowMessage(nullptr, text, kResultCaption, platform::kButtonsOk);
}

}  // namespace

const char* ArchiverErrorText(int32_t code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code)
      return entry.text;
  }
  return "不明なエラーです";
}

bool ComposeJobPath(int slot, const char* extension, char* path, int capacity) {
  path[0] = 0;
  if (slot < 0 || slot >= SLOT_COUNT)
    return false;
  const JobSlot& job = JobTable[slot];
  int limit = capacity < TEXT_CAPACITY ? capacity : TEXT_CAPACITY;
  int needed = std::snprintf(path, static_cast<size_t>(capacity), "%s\\%s%s", job.Store, job.Title,
                             extension);
  if (needed < 0 || needed >= limit) {
    path[0] = 0;
    return false;
  }
  return true;
}

void ComposeResult(int32_t code, int slot, char* text, int capacity, const char* details) {
  const JobSlot& job = JobTable[slot];
  std::tm now = platform::CurrentClock().LocalNow();
  int month = now.tm_mon + 1;
  const char* format = FirstLineFormat(code);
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

namespace {

// The latest report of each slot that could not be stored, until one of a later run is.
struct UnstoredReport {
  bool held = false;
  char text[kReportCapacity + TEXT_CAPACITY + 64];
};
UnstoredReport unstored_reports[SLOT_COUNT];

}  // namespace

bool WriteResult(int32_t code, int slot, int32_t quiet, const char* details) {
  ResultCode = code;
  ResultStored = false;
  if (slot < 0 || slot >= SLOT_COUNT)
    return false;
  UnstoredReport& unstored = unstored_reports[slot];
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
  unstored.held = !ResultStored;
  if (!ResultStored) {
    // The note goes below whatever the report holds: the buffer has room for it past the report.
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] != '\n')
      AppendText(text, sizeof unstored.text, "\n");
    char note[TEXT_CAPACITY + 64];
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
  for (UnstoredReport& unstored : unstored_reports)
    unstored.held = false;
}

void ShowResult(int slot) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  if (unstored_reports[slot].held) {
    ShowReport(unstored_reports[slot].text);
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
