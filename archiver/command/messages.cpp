/*
 * Turns message and result codes into finished lines of output, in English or Japanese according
 * to a language kept per thread. A MessageLanguageScope sets that language and restores the former
 * one when it ends, so the Append functions take no language argument and read it at each call.
 * AppendMessage finds the message's row in one table, fills in its paths and then adds the result
 * code, which in English is left to AppendError. Text is added at the end of the caller's string;
 * what is already there stays untouched.
 */
#include "archiver/command/messages.h"

#include <cstdio>

#include "archiver/command/command_internal.h"
#include "archiver/format/result_catalogue.h"

namespace lzh {
namespace {

// A thread started inside a scope begins in English again, so lines have to be written on the
// thread that holds the scope. The test command fits this: its workers store result codes only,
// and the calling thread reports them.
thread_local MessageLanguage current_language = MessageLanguage::kEnglish;

// The Japanese texts are UTF-8 here, as every text inside the interpreter; the DLL converts its
// output to Shift_JIS for its caller.
const char* Utf8(const char8_t* text) {
  // char8_t is a type of its own, so its literals do not convert to const char* by themselves. The
  // cast changes no byte and copies nothing; the pointer lives as long as the literal.
  return reinterpret_cast<const char*>(text);
}

struct MessageText {
  Message message;
  const char* english;  // null: the English output is the code's line alone
  // Must not be null: unlike the English text, it goes to Fill unchecked.
  const char8_t* japanese;
};

// "{}" stands for the path.
constexpr MessageText kMessages[] = {
    {Message::kSourceMissing, nullptr, u8"{}: バックアップするフォルダがありません"},
    {Message::kFolderUnreadable, nullptr,
     u8"{}: フォルダを読めないため、その中のファイルを格納しませんでした"},
    {Message::kStoreFolderMissing, nullptr, u8"{}: 保存先のフォルダがありません"},
    {Message::kArchiveIsFolder, nullptr,
     u8"{}: 書庫と同じ名前のフォルダがあるため、書庫を作れません"},
    {Message::kArchiveDamaged, nullptr, u8"{}: 書庫が壊れているか途中で切れているため、読めません"},
    {Message::kArchiveHeld, "the archive is held open by another program: {}",
     u8"{}: ほかのプログラムが書庫を開いているため、使えません"},
    {Message::kAnotherRunChanging,
     "{}: another run is changing this archive; try again when it is done",
     u8"{}: ほかの処理がこの書庫を書き換えています。終わってからやり直してください"},
    {Message::kLockFileNotMade, "{}: the archive's lock file cannot be made",
     u8"{}: 保存先のフォルダに書き込めません（書庫のロックファイルを作れません）"},
    {Message::kTempFileNotMade, "{}: no temporary file can be made beside it",
     u8"{}: 保存先のフォルダに書き込めません（一時ファイルを作れません）"},
    {Message::kChangedLeftOut, "changed while it was being archived, left out: {}",
     u8"{}: 読み込み中に変更されたため、格納しませんでした"},
    {Message::kVanishedLeftOut, nullptr, u8"{}: 読み込む前に消えたため、格納しませんでした"},
    {Message::kUnreadableLeftOut, nullptr,
     u8"{}: ほかのプログラムが使用中か、読む権限がないため、格納しませんでした"},
    {Message::kSameNameButCase, "{}: another file has the same name but for letter case; left out",
     u8"{}: 大文字と小文字だけが違う名前のファイルがほかにあるため、格納しませんでした"},
    {Message::kCancelledKept, "cancelled; the archive was left as it was",
     u8"中止しました。書庫は元のままです"},
    {Message::kDiskFull, "{}: the disk is full",
     u8"{}: "
     u8"保存先のディスクがいっぱいです。新しい書庫を書けませんでした（元の書庫はそのままです）"},
    {Message::kArchiveWriteFailed, nullptr,
     u8"{}: 新しい書庫を書き込めませんでした（元の書庫はそのままです）"},
    {Message::kReadBackFailed,
     "{}: the new archive did not read back correctly; the old one is kept",
     u8"{}: 新しい書庫を読み直すと正しくなかったため、元の書庫を残しました"},
    {Message::kArchiveNotReplaced, nullptr,
     u8"{}: 新しい書庫を元の書庫と置き換えられませんでした（元の書庫はそのままです）"},
    {Message::kNothingAddedUnchanged, "nothing to add; the archive is unchanged",
     u8"新しく格納するファイルがないため、書庫は元のままです"},
    {Message::kNothingAddedNoArchive, "nothing to add; no archive was written",
     u8"格納できるファイルがなかったため、書庫を作りませんでした"},
    {Message::kNoFileMatches, "no file matches '{}'; no archive was written",
     u8"「{}」に合うファイルがないため、書庫を作りませんでした"},
    {Message::kLockNameTaken,
     "{}: a link or folder has the name of the archive's lock file; remove it and try again: {}",
     u8"{}: 書庫のロックファイルの名前をリンクかフォルダが使っています。"
     u8"{}を取り除いてからやり直してください"},
    {Message::kArchiveIsLink,
     "{}: the archive's path is a link; give the path of the file it leads to",
     u8"{}: 書庫の名前がリンクです。リンク先のファイルの名前を指定してください"},
    {Message::kWriterConflictKept,
     "{}: another writer changed the archive while this run was writing it; its archive is left "
     "as it is, and this run's new archive is kept as {}",
     u8"{}: 書き込みの間にほかのプログラムが書庫を書き換えました。その書庫はそのままにし、"
     u8"今回の新しい書庫は{}として残しました"},
    {Message::kWriterConflictLost,
     "{}: another writer changed the archive while this run was writing it; its archive is left "
     "as it is, and this run's new archive could not be kept",
     u8"{}: 書き込みの間にほかのプログラムが書庫を書き換えました。その書庫はそのままにしましたが、"
     u8"今回の新しい書庫は残せませんでした"},
    {Message::kRefusedUnsafePath, "refused ('..' or a drive in the path): {}",
     u8"名前に「..」かドライブ名が含まれ、解凍先の外に書かれるおそれがあるため、"
     u8"解凍しませんでした: {}"},
    {Message::kRefusedControlCharacter, "refused (control character in the name): {}",
     u8"名前に制御文字が含まれているため、解凍しませんでした: {}"},
    {Message::kRefusedUnrepresentable, "refused (name cannot be represented here): {}",
     u8"名前をこのシステムのファイル名にできないため、解凍しませんでした: {}"},
    {Message::kRefusedEmptyName, "refused (empty name): {}",
     u8"名前が空のため、解凍しませんでした: {}"},
    {Message::kRefusedAbsolutePath, "refused (absolute path): {}",
     u8"名前が解凍先の外を指す絶対パスのため、解凍しませんでした: {}"},
    {Message::kRefusedThroughLink, "refused (a link in the target path): {}",
     u8"解凍先までの途中のフォルダがリンクで、別の場所に書かれるおそれがあるため、"
     u8"解凍しませんでした: {}"},
    {Message::kRefusedTempName, "{}: refused (the archiver's temporary file name)",
     u8"{}: 書庫プログラムの一時ファイルと同じ名前のため、解凍しませんでした"},
    {Message::kRefusedPathTooLong, "{}: refused (path too long for this system)",
     u8"{}: パスが長すぎてこのシステムでは作れないため、解凍しませんでした"},
    {Message::kSymlinkSkipped, "{}: symbolic link, skipped",
     u8"{}: シンボリックリンクは解凍しないため、飛ばしました"},
};

// Matches by value, so rows need not follow the order of the enum. A message without a row
// compiles and silently gets the first row's text, so a new enumerator needs a row as well.
const MessageText& TextOf(Message message) {
  for (const MessageText& text : kMessages) {
    if (text.message == message)
      return text;
  }
  return kMessages[0];
}

// format with its first "{}" replaced by path and its second, if any, by second.
std::string Fill(const char* format, const std::string& path, const std::string& second = {}) {
  std::string line = format;
  size_t at = line.find("{}");
  // A format without a placeholder, such as the one for a cancelled run, comes back unchanged and
  // the path is dropped.
  if (at != std::string::npos) {
    line.replace(at, 2, path);
    // The search resumes behind the inserted path, so a "{}" inside a file name is not taken for
    // the second placeholder. With the format "{}: {}" and the path "a{}b", it starts at index 4
    // and finds the one after the colon.
    at = line.find("{}", at + path.size());
    if (at != std::string::npos)
      line.replace(at, 2, second);
  }
  return line;
}

// The description column of the result catalogue (the program's reports use its other column).
const char8_t* JapaneseResultText(Result code) {
  const ResultEntry* entry = FindResult(code);
  // Both a code without an entry and an entry without a description end in the fallback text, so
  // the result is not null for either.
  return entry != nullptr && entry->description != nullptr ? entry->description
                                                           : kUnknownDescription;
}

std::string CodeSuffix(Result code) {
  char text[32];
  // Pads to four digits but does not cut longer values: 0x25 gives "0025", 0x12345 gives "12345".
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
  // The first piece has to be a std::string, since two character pointers cannot be joined with +.
  return std::string(Utf8(u8"（エラー 0x")) + text + Utf8(u8"）");
}

}  // namespace

MessageLanguage CurrentMessageLanguage() {
  return current_language;
}

// The initialiser saves the old language before the body overwrites it. Nested scopes therefore
// have to end in reverse order, and on the thread that began them, as they do when they are local
// variables.
MessageLanguageScope::MessageLanguageScope(MessageLanguage language) : previous_(current_language) {
  current_language = language;
}

MessageLanguageScope::~MessageLanguageScope() {
  current_language = previous_;
}

const char* ResultDescription(Result code) {
  return current_language == MessageLanguage::kJapanese ? Utf8(JapaneseResultText(code))
                                                        : ResultText(code);
}

// Does not test for kOk, so callers check first. For "a.lzh" and the value 0x25, English gives
// "a.lzh: error 0x0025: " and the text, while Japanese puts the number last.
void AppendError(std::string& output, const std::string& what, Result code) {
  if (current_language == MessageLanguage::kJapanese) {
    output += what + ": " + ResultDescription(code) + CodeSuffix(code) + "\n";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "error 0x%04X", static_cast<unsigned>(code));
  output += what + ": " + text + ": " + ResultText(code) + "\n";
}

void AppendMessage(std::string& output, Message message, const std::string& path,
                   const std::string& second, Result code) {
  const MessageText& text = TextOf(message);
  if (current_language == MessageLanguage::kJapanese) {
    output += Fill(Utf8(text.japanese), path, second);
    // The code joins the message's own line here, before the newline, whereas English spends a
    // second line on it.
    if (code != kOk)
      output += CodeSuffix(code);
    output += '\n';
    return;
  }
  // A message without English text and with kOk as its code writes nothing at all in English, so
  // such a message needs a real code to be seen.
  if (text.english != nullptr)
    output += Fill(text.english, path, second) + "\n";
  // The error line names the first path, never the second: for a taken lock name that is the
  // archive, not the lock file.
  if (code != kOk)
    AppendError(output, path, code);
}

void AppendMessage(std::string& output, Message message, const std::string& path, Result code) {
  // The second path is empty here, so a format with two placeholders would lose its second one
  // without a trace; such messages need the longer form.
  AppendMessage(output, message, path, std::string(), code);
}

void AppendAddSummary(std::string& output, size_t stored, size_t members) {
  if (current_language == MessageLanguage::kJapanese) {
    // Starting with a std::string makes the whole chain string concatenation; the newline is
    // inside the last literal.
    output += std::to_string(stored) + Utf8(u8" 個を格納しました（書庫には全部で ") +
              std::to_string(members) + Utf8(u8" 個あります）\n");
    return;
  }
  output +=
      std::to_string(stored) + " stored, " + std::to_string(members) + " members in the archive\n";
}

void AppendExtractSummary(std::string& output, size_t extracted, size_t skipped) {
  if (current_language == MessageLanguage::kJapanese) {
    output += std::to_string(extracted) + Utf8(u8" 個を解凍しました（") + std::to_string(skipped) +
              Utf8(u8" 個は飛ばしました）\n");
    return;
  }
  // With 5 and 2 this gives "5 extracted, 2 skipped"; zero counts are written too.
  output += std::to_string(extracted) + " extracted, " + std::to_string(skipped) + " skipped\n";
}

}  // namespace lzh
