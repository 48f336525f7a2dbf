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

// The caps keep the run fast enough to explore: a small archive can claim megabytes of output,
// and every decoded byte goes through the traced decoder and CRC (the decoders fill a chunk of
// 256 KiB before a sink can refuse it). A member that claims more than what is left of the output
// budget, which all members of one input share, is not decoded; its header and raw copy still are.
constexpr size_t kInputLimit = 8 << 10;     // every seed fits
constexpr size_t kOutputBudget = 24 << 10;  // the largest seed member is 18,092 bytes
// -lh1-'s adaptive tree is updated at every symbol and costs twenty times what a block method
// does a byte, traced; its seed member is 2,500 bytes.
constexpr size_t kLh1Budget = 4 << 10;
// Members decoded from one input at most: setting up a decoder (an -lh1- tree above all) costs as
// much as a few kilobytes of output, and an input of tiny members repeats it a thousand times.
constexpr int kMaxDecoded = 16;
constexpr int kMaxMembers = 1000;

void Walk(const uint8_t* data, size_t size, bool extract) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file)
    return;
  lzh::ArchiveReader reader(file);
  size_t budget = kOutputBudget;
  int decoded = 0;
  for (int i = 0; i < kMaxMembers; ++i) {
    lzh::MemberHeader member;
    bool end = false;
    lzh::Result r = reader.Next(member, end);
    if (r != lzh::kOk || end)
      break;
    if (!extract || member.original_size > budget || decoded >= kMaxDecoded ||
        (member.method == lzh::Method::kLh1 && member.original_size > kLh1Budget)) {
      continue;
    }
    ++decoded;
    lzh::MemorySink out(budget);
    // A Mac archiver's member goes through the MacBinary filter, as extraction sends it.
    lzh::MacBinarySink unwrapped(out, member.original_size);
    bool mac = member.os_id == 'm';
    r = reader.Extract(member, mac ? static_cast<lzh::ByteSink&>(unwrapped) : out);
    if (r == lzh::kOk && !member.is_directory && !member.is_symlink &&
        (mac ? out.bytes.size() > member.original_size
             : out.bytes.size() != member.original_size)) {
      __builtin_trap();  // a member reported good must have its full size (a data fork, less)
    }
    budget -= out.bytes.size();
    lzh::MemorySink raw(budget);
    (void)reader.CopyRaw(member, raw);  // only that it neither crashes nor leaks
    budget -= raw.bytes.size();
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
