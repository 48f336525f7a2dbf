#pragma once
// Every result code that UNLHA32.dll and the program that calls it can give, with its Japanese
// texts: the one catalogue both sides read. The archiver's codes are lzh::Result (0x8000 and
// above); the program's own codes are small numbers and -1, so the two spaces never meet.
//
// An archiver code has two Japanese columns, for two readers:
// - report: the line under the first line of a backup report. These are the long-standing texts
//   of the archiver's error list, kept word for word because users know them and stored reports
//   carry them ("解凍中に書き込みエラーが生じました。" is said for every write error; the
//   archiver's own message lines under it name the real cause). Codes that this archiver never
//   returns keep their text too, for a report read back from an older archiver's run.
// - description: what the DLL itself says in its output lines, in plain present-day words that
//   fit after a file name; null for the codes it never returns.
// Both texts are plain literals in the report column (the program's execution character set,
// Shift_JIS) and UTF-8 in the description column (the DLL converts its output itself).

#include <cstdint>

#include "archiver/format/result.h"

namespace lzh {

struct ResultEntry {
  int32_t code;
  const char* report;
  const char8_t* description;
};

inline constexpr ResultEntry kResultCatalogue[] = {
    {kOk, nullptr, u8"正常に終わりました"},
    {kErrorDiskFullExtract, "解凍する為のディスクの空きが足りません。",
     u8"解凍先のディスクの空きが足りません"},
    {kErrorReadOnlyTarget, "解凍先のファイルはリードオンリーです。",
     u8"解凍先のファイルが読み取り専用です"},
    {0x8007, "ユーザーによって解凍をスキップされました。", nullptr},
    {kErrorChecksum, "格納ファイルのチェックサムが合っていません。",
     u8"格納されたファイルのデータが壊れています（CRC が合いません）"},
    {kErrorOpenForExtract, "解凍時にファイルを開けませんでした。",
     u8"解凍するファイルを作れません"},
    {kErrorNewerExists, "より新しいファイルが解凍先に存在しています。",
     u8"より新しいファイルが解凍先にあります"},
    {0x800F, "ファイルは解凍先に存在していません。", nullptr},
    {kErrorMakeFolder, "ディレクトリが作成できません。", u8"フォルダを作れません"},
    {kErrorWrite, "解凍中に書き込みエラーが生じました。", u8"書き込みに失敗しました"},
    {kErrorHuffman, "LZH ファイルのハフマンコードが壊れています。",
     u8"圧縮されたデータが壊れています"},
    {0x8015, "LZH ファイルのコメントヘッダが壊れています。", nullptr},
    {kErrorHeaderChecksum, "LZH ファイルのヘッダのチェックサムが合っていません。",
     u8"書庫のヘッダのチェックサムが合いません（書庫が壊れています）"},
    {kErrorHeaderBroken, "LZH ファイルのヘッダが壊れています。",
     u8"書庫のヘッダが壊れているか、途中で切れています"},
    {kErrorArchiveOpen, "LZH ファイルを開く事が出来ません。", u8"書庫を開けないか、作れません"},
    {kErrorNoArchiveName, "LZH ファイル名の指定がされていません。", u8"書庫の名前がありません"},
    {kErrorArchiveRead, "LZH ファイルの読み込み時に読み込みエラーが出ました。",
     u8"書庫を読めません（途中で切れているかもしれません）"},
    {kErrorNotArchive, "指定されたファイルは LZH ファイルではありません。",
     u8"LZH 書庫ではありません"},
    {kErrorCommand, "コマンド指定が間違っています。", u8"コマンドの指定が間違っています"},
    {kErrorMemory, "作業用のためのヒープメモリが不足しています。", u8"メモリが足りません"},
    {0x801E, "グローバルメモリが不足しています。", nullptr},
    {kErrorCancelled, "ユーザーによって解凍を中断されました。", u8"ユーザーが中止しました"},
    {kErrorWorkFile, "作業ファイルがオープンできません。", u8"ファイルを開けないか、読めません"},
    {kErrorPathTooLong, "ディレクトリのパスが長すぎます。", u8"パスが長すぎます"},
    {0x8027, "書き込み専用属性の書庫ファイルに対する操作はできません。", nullptr},
    {0x8028, "すでに同じ名前のファイルが書庫に格納されています。", nullptr},
    {0x8029, "指定されたディレクトリには LZH ファイルがありませんでした。", nullptr},
    {0x802A, "レスポンスファイルの読み込み時にエラーが発生しました。", nullptr},
    {kErrorFileNameRequired, "ファイル名の指定が必要です。", u8"ファイル名の指定が必要です"},
    {kErrorBusy, "UNLHA32.DLLは他の処理中です。", u8"ほかのコマンドを実行中です"},
};

// The texts of a code without an entry, or without the column asked for.
inline constexpr const char* kUnknownReportText = "不明なエラーです";
inline constexpr const char8_t* kUnknownDescription = u8"不明なエラーです";

constexpr const ResultEntry* FindResult(int32_t code) {
  for (const ResultEntry& entry : kResultCatalogue) {
    if (entry.code == code)
      return &entry;
  }
  return nullptr;
}

}  // namespace lzh

// The program's own result codes: what a backup run's report says when the archiver did not
// decide it. Every other code a report is given is the archiver's.
constexpr int32_t kResultDone = 0;
constexpr int32_t kResultSourceMissing = 2;    // Backup is not an existing folder
constexpr int32_t kResultDoneWithLocked = 3;   // archived, 1 to 9 locked files left out
constexpr int32_t kResultTooManyLocked = 4;    // ten or more locked files: nothing archived
constexpr int32_t kResultNoPattern = 5;        // no word of WildName was a pattern: no call made
constexpr int32_t kResultArchiverBusy = 6;     // the archiver was at work: no call made
constexpr int32_t kResultArchiverMissing = 7;  // UNLHA32.dll could not be bound: no call made
// What ArchiverCommand returns when no archiver is bound: nothing was sent.
constexpr int32_t kArchiverNotBound = -1;
// Archiver codes the program also gives itself before any call.
constexpr int32_t kResultBadCommand = lzh::kErrorCommand;  // a field would break the command line
constexpr int32_t kResultPathTooLong =
    lzh::kErrorPathTooLong;  // the archive path would pass 259 bytes
// The archiver's answer when it had to leave files out (they could not be read, or changed).
constexpr int32_t kResultFilesLeftOut = lzh::kErrorWorkFile;
// The archiver's answer to a pattern that matched no file while no archive exists.
constexpr int32_t kResultNothingMatched = lzh::kErrorFileNameRequired;

// The first line of a report of each of the program's own codes (printf formats: the month, day,
// hour and minute; kResultDone's starts with Title). Every other code's first line is
// kArchiverErrorFirstLine, with the archiver's report text under it.
struct ProgramResultEntry {
  int32_t code;
  const char* first_line;
};

inline constexpr ProgramResultEntry kProgramResults[] = {
    {kResultDone, "%s.LZH は%2d月%2d日 %2d時%2d分 正常にバックアップを終了しました"},
    {kResultSourceMissing, "[失敗]%2d月%2d日 %2d時%2d分 バックアップ先が存在しませんでした"},
    {kResultDoneWithLocked, "%2d月%2d日 %2d時%2d分 一部バックアップできませんでした\n"},
    {kResultTooManyLocked,
     "[失敗]%2d月%2d日 %2d時%2d分 "
     "ロック中のファイルが１０個以上あります、バックアップできませんでした\n"},
    {kResultNoPattern,
     "[失敗]%2d月%2d日 %2d時%2d分 ３文字以上のファイル指定がないため、バックアップしませんでした"},
    {kResultArchiverBusy,
     "[失敗]%2d月%2d日 %2d時%2d分 UNLHA32.DLLが他の処理中のため、バックアップできませんでした"},
    {kResultArchiverMissing,
     "[失敗]%2d月%2d日 %2d時%2d分 UNLHA32.DLLが使えないため、バックアップできませんでした\n"},
};

inline constexpr const char* kArchiverErrorFirstLine =
    "[失敗]%2d月%2d日 %2d時%2d分 UNLHAエラーでバックアップができませんでした\n";
