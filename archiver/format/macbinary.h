#pragma once
// MacBinary, as Mac LZH archivers wrap each file (OS id 'm'): a 128-byte header, the data fork and
// the resource fork, each padded with zeros to a multiple of 128 bytes. Other systems keep the data
// fork alone. Only a header that passes every check is taken for one; anything else is data.

#include <cstddef>
#include <cstdint>

#include "archiver/codec/byte_stream.h"

namespace lzh {

constexpr size_t kMacBinaryHeader = 128;

// True when header (the first 128 bytes of a member of member_size bytes) is a MacBinary header:
// bytes 0, 74 and 82 zero, a name of 1 to 63 bytes, forks whose padded lengths and the header add
// up to member_size, no secondary header, and either a version-I header (bytes 99 to 127 zero) or
// a version II/III one whose CRC-16 (XMODEM) over bytes 0 to 123 matches bytes 124 and 125.
// data_length receives the data fork's length.
bool IsMacBinaryHeader(const uint8_t* header, uint64_t member_size, uint64_t& data_length);

// Passes on the data fork of a MacBinary member, or every byte when the member does not start
// with a MacBinary header. The member's bytes come in order, member_size of them in all.
class MacBinarySink : public ByteSink {
 public:
  MacBinarySink(ByteSink& inner, uint64_t member_size);
  bool Write(const uint8_t* data, size_t size) override;

 private:
  ByteSink& inner_;
  uint64_t member_size_;
  uint8_t header_[kMacBinaryHeader];
  size_t held_ = 0;       // header bytes gathered so far
  bool decided_ = false;  // whether the header has been judged
  bool unwrap_ = false;   // true: only the data fork goes on
  uint64_t left_ = 0;     // data fork bytes still to pass on, when unwrapping
};

}  // namespace lzh
