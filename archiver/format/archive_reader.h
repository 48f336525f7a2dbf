#pragma once
// Walks the members of an LZH archive and decodes their data.

#include <cstdio>
#include <vector>

#include "archiver/codec/byte_stream.h"
#include "archiver/format/member.h"
#include "archiver/format/result.h"

namespace lzh {

// Parses one member header from bytes at the current position of in. Returns kOk with end set at
// the end mark (a 0 byte) or at the end of the file; otherwise the member is filled and the
// header's bytes are consumed. raw, when not null, receives the header bytes as stored.
[[nodiscard]] Result ReadMemberHeader(ByteSource& in, MemberHeader& member, bool& end,
                                      std::vector<uint8_t>* raw = nullptr);

// Decodes one member's data from data (its compressed bytes, in order) into out and checks its CRC,
// with the codes of ArchiveReader::Extract. For a member whose bytes are already at hand.
[[nodiscard]] Result DecodeMemberData(const MemberHeader& member, ByteSource& data, ByteSink& out);

class ArchiveReader {
 public:
  // in is an archive opened for binary reading, positioned at its start. Up to 64 KiB in front
  // of the first header (a self-extracting stub, or other bytes) are skipped.
  explicit ArchiveReader(FILE* in);

  // The next member. Skips the data of the previous member if it was not extracted. Returns kOk
  // and sets end after the last member; an error code for a broken or truncated header.
  [[nodiscard]] Result Next(MemberHeader& member, bool& end);

  // Decodes the data of the member that Next just returned into out and checks its CRC:
  // kErrorChecksum when it does not match, kErrorHuffman for broken data, kErrorWrite when out
  // refused, kErrorArchiveRead when the archive ends early, kErrorHeaderBroken for an unknown
  // method.
  [[nodiscard]] Result Extract(const MemberHeader& member, ByteSink& out);

  // Copies the member as stored (header and data, exactly) into out, without decoding it.
  [[nodiscard]] Result CopyRaw(const MemberHeader& member, ByteSink& out);

 private:
  static constexpr uint64_t kUnknown = UINT64_MAX;

  [[nodiscard]] Result Start();
  [[nodiscard]] bool SeekTo(uint64_t offset);

  FILE* in_;  // its position is this reader's: nothing else moves it while the reader is used
  uint64_t next_offset_ = 0;  // where the header after the current member starts
  uint64_t file_size_ = 0;
  bool started_ = false;
  // Where the stream stands when this reader's own reads put it there, else kUnknown. A seek
  // costs a system call, and the Windows C library drops its buffer at every one, so members read
  // in order (a copy right after its header, the next header right after that) are read on.
  uint64_t at_ = kUnknown;
  std::vector<uint8_t> header_;    // the stored header of the member Next returned last
  uint64_t header_at_ = kUnknown;  // and where it starts
};

// The member walk: calls visit(member) for each member in order until the end, an error of Next,
// or visit returning false. Returns kOk (at the end or when visit stopped) or Next's error.
template <typename Visit>
[[nodiscard]] Result ForEachMember(ArchiveReader& reader, Visit visit) {
  for (;;) {
    MemberHeader member;
    bool end = false;
    Result code = reader.Next(member, end);
    if (code != kOk || end)
      return code;
    if (!visit(member))
      return kOk;
  }
}

}  // namespace lzh
