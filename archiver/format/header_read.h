#pragma once
// Member header parsing, shared by ReadMemberHeader and the scan for an archive inside a
// self-extracting program.

#include <cstdint>
#include <vector>

#include "archiver/codec/byte_stream.h"
#include "archiver/format/member.h"
#include "archiver/format/result.h"

namespace lzh {

// The largest header read: level 2 cannot say more than 64 KiB; level-1 extended headers and
// level-3 headers are held to these bounds whatever their size fields claim. Level-1 extended
// headers are up to 64 KiB each, and other readers take more than one of that size.
constexpr size_t kMaxLevel1Extended = 1024 * 1024;
constexpr size_t kMaxLevel3Header = 256 * 1024;

// As ReadMemberHeader; verified tells whether a checksum or a header CRC vouched for the header
// (level 0/1 always have a checksum; level 2/3 only when they carry ext 0x00).
[[nodiscard]] Result ReadMemberHeaderVerified(ByteSource& in, MemberHeader& member, bool& end,
                                              std::vector<uint8_t>& raw, bool& verified);

}  // namespace lzh
