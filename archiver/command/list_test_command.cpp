// "l" and "t": reading an archive without writing anything.

#include <cinttypes>
#include <deque>
#include <memory>

#include "archiver/codec/byte_stream.h"
#include "archiver/command/command_internal.h"
#include "archiver/command/decode_pool.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

// A member's path as listed; a folder ends in one '/', whether or not its stored path ends in a
// separator.
std::string ListedName(FileSystem& fs, const MemberHeader& m) {
  std::string shown = DisplayPath(fs, m);
  if (!m.is_directory)
    return shown;
  while (!shown.empty() && shown.back() == '/')
    shown.pop_back();
  return shown + "/";
}

void AppendTime(std::string& output, int64_t t) {
  // Civil date from days since 1970-01-01 (proleptic Gregorian), in UTC.
  int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  int64_t secs = t - days * 86400;
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t day = doy - (153 * mp + 2) / 5 + 1;
  int64_t month = mp < 10 ? mp + 3 : mp - 9;
  int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  if (year < 0 || year > 9999)
    year = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day), static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  output += text;
}

}  // namespace

Result RunListCommand(const ParsedCommand& cmd, FileSystem& fs, const CommandOptions& options,
                      std::string& output) {
  FILE* file = OpenArchive(fs, cmd.archive, nullptr);
  if (file == nullptr)
    return ArchiveOpenFailure(fs, cmd.archive, output);
  output += "Method   Original     Packed  Ratio  Modified (UTC)       Name\n";
  ArchiveReader reader(file);
  unsigned count = 0;
  uint64_t original = 0, packed = 0;
  Result code = ForEachMember(reader, [&](const MemberHeader& m) {
    char line[96];
    double ratio = m.original_size == 0 ? 0.0 : 100.0 * m.compressed_size / m.original_size;
    std::snprintf(line, sizeof line, "%.5s %10" PRIu64 " %10" PRIu64 " %5.1f%%  ",
                  reinterpret_cast<const char*>(m.method_id), m.original_size, m.compressed_size,
                  ratio);
    output += line;
    AppendTime(output, m.mtime);
    output += "  " + ListedName(fs, m) + "\n";
    ++count;
    original += m.original_size;
    packed += m.compressed_size;
    if (options.on_output && output.size() >= kOutputPiece) {
      options.on_output(output);
      output.clear();
    }
    return true;
  });
  std::fclose(file);
  char total[96];
  std::snprintf(total, sizeof total, "%u members, %" PRIu64 " bytes, %" PRIu64 " packed\n", count,
                original, packed);
  output += total;
  if (code != kOk)
    AppendError(output, cmd.archive, code);
  return code;
}

namespace {

// Whether a member's code ends the test: a broken member does not, the archive failing does.
bool EndsTest(Result code) {
  return code != kOk && code != kErrorChecksum && code != kErrorHuffman;
}

// What one member (or the archive itself) leaves to report; filled on the reading thread or by
// the worker that decodes the member, read only once the workers are done with it.
struct TestOutcome {
  std::string name;     // what an error is reported under
  bool member = false;  // a tested member, not an error of the archive
  Result code = kOk;
};

struct Testing {
  FileSystem& fs;
  std::string& output;
  DecodePool& pool;
  Result first_error = kOk;
  unsigned tested = 0;
  bool ended = false;  // an outcome that ends the test was reported: the later ones are dropped
  std::deque<TestOutcome> outcomes;  // not reported yet, in archive order

  // Workers may still write into outcomes when a throw leaves the loop early.
  ~Testing() { pool.Wait(); }
  TestOutcome& Add() {
    if (outcomes.size() >= kOutcomesHeld)
      Report();
    outcomes.emplace_back();
    return outcomes.back();
  }
  // Reports as the test on one thread would have: in order, up to the first ending error.
  void Report() {
    pool.Wait();
    for (const TestOutcome& o : outcomes) {
      if (ended)
        break;
      tested += o.member ? 1 : 0;
      if (o.code != kOk) {
        AppendError(output, o.name, o.code);
        if (first_error == kOk)
          first_error = o.code;
      }
      ended = EndsTest(o.code);
    }
    outcomes.clear();
  }
};

// Checks one member's CRC: on a worker when it is small enough, or here, streamed. Returns
// false when the member's outcome is known now and ends the test.
bool TestMember(Testing& t, ArchiveReader& reader, const MemberHeader& m) {
  TestOutcome& o = t.Add();
  o.name = DisplayPath(t.fs, m);
  o.member = true;
  if (t.pool.Streams(m)) {
    NullSink sink;
    o.code = reader.Extract(m, sink);
    return !EndsTest(o.code);
  }
  auto packed = std::make_shared<PackedMember>();
  o.code = ReadPackedMember(reader, m, *packed);
  if (o.code != kOk)
    return !EndsTest(o.code);
  TestOutcome* outcome = &o;
  t.pool.Submit(packed->raw.size(), [packed, outcome]() {
    try {
      NullSink sink;
      outcome->code = DecodePackedMember(*packed, sink);
    } catch (...) {
      outcome->code = kErrorMemory;
    }
  });
  return true;
}

}  // namespace

Result RunTestCommand(const ParsedCommand& cmd, FileSystem& fs, const CommandOptions& options,
                      std::string& output) {
  FILE* file = OpenArchive(fs, cmd.archive, options.progress);
  if (file == nullptr)
    return ArchiveOpenFailure(fs, cmd.archive, output);
  ArchiveReader reader(file);
  Result first_error = kOk;
  unsigned tested = 0;
  {
    DecodePool pool(options.threads);
    Testing t{fs, output, pool, kOk, 0, false, {}};
    Result code = ForEachMember(reader, [&](const MemberHeader& m) {
      if (Cancelled(options.progress)) {
        t.Report();
        if (t.first_error == kOk)
          t.first_error = kErrorCancelled;
        return false;
      }
      if (m.is_directory || m.is_symlink)
        return true;
      bool go_on = TestMember(t, reader, m);
      Advance(options.progress, fs, m);
      return go_on && !t.ended;
    });
    if (code != kOk) {  // the archive itself fails here: no member after it can be reached
      TestOutcome& o = t.Add();
      o.name = cmd.archive;
      o.code = code;
    }
    t.Report();
    first_error = t.first_error;
    tested = t.tested;
  }
  std::fclose(file);
  char summary[64];
  std::snprintf(summary, sizeof summary, "%u files tested, %s\n", tested,
                first_error == kOk ? "all correct" : "errors found");
  output += summary;
  return first_error;
}

}  // namespace lzh
