// Archive bytes in: list every member, then extract each into a bounded memory sink (through the
// MacBinary filter for a Mac archiver's member) and copy it raw. Nothing may crash, hang or
// allocate beyond the reader's fixed bounds.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "archiver/codec/byte_stream.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/macbinary.h"
#include "archiver/format/result.h"

namespace {

// Both caps keep the run fast enough to explore: a small archive can claim megabytes of output,
// and every decoded byte goes through the traced CRC. A member larger than the cap stops with an
// error at the cap, which is the same path any refusing sink takes.
constexpr size_t kInputLimit = 64 << 10;
constexpr size_t kOutputLimit = 256 << 10;
constexpr int kMaxMembers = 1000;

void Walk(const uint8_t* data, size_t size, bool extract) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file)
    return;
  lzh::ArchiveReader reader(file);
  for (int i = 0; i < kMaxMembers; ++i) {
    lzh::MemberHeader member;
    bool end = false;
    lzh::Result r = reader.Next(member, end);
    if (r != lzh::kOk || end)
      break;
    if (!extract)
      continue;
    lzh::MemorySink out(kOutputLimit);
    // A Mac archiver's member goes through the MacBinary filter, as extraction sends it.
    lzh::MacBinarySink unwrapped(out, member.original_size);
    bool mac = member.os_id == 'm';
    r = reader.Extract(member, mac ? static_cast<lzh::ByteSink&>(unwrapped) : out);
    if (r == lzh::kOk && !member.is_directory && !member.is_symlink &&
        (mac ? out.bytes.size() > member.original_size
             : out.bytes.size() != member.original_size)) {
      __builtin_trap();  // a member reported good must have its full size (a data fork, less)
    }
    lzh::MemorySink raw(kOutputLimit);
    (void)reader.CopyRaw(member, raw);  // only that it neither crashes nor leaks
  }
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kInputLimit)
    return 0;  // fmemopen refuses an empty buffer
  Walk(data, size, false);
  Walk(data, size, true);
  return 0;
}
