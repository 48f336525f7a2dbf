/*
 * Strips the MacBinary wrapping from a member's byte stream. The sink holds back the first 128
 * bytes, has them judged against the member's size, then forwards either everything, held bytes
 * first, or just the data fork. That verdict is reached once and governs the rest of the stream,
 * so a sink serves a single member.
 */
#include "archiver/format/macbinary.h"

#include <cstring>

namespace lzh {
namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// CRC-16/XMODEM: polynomial 0x1021, start 0, not reflected.
uint16_t XmodemCrc(const uint8_t* data, size_t size) {
  uint16_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc = static_cast<uint16_t>(crc ^ (data[i] << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Rounds up to a multiple of 128: 0 stays 0, 1 gives 128, 129 gives 256.
uint64_t Padded(uint64_t length) {
  return (length + kMacBinaryHeader - 1) / kMacBinaryHeader * kMacBinaryHeader;
}

bool AllZero(const uint8_t* p, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (p[i] != 0)
      return false;
  }
  return true;
}

}  // namespace

bool IsMacBinaryHeader(const uint8_t* h, uint64_t member_size, uint64_t& data_length) {
  if (h[0] != 0 || h[74] != 0 || h[82] != 0 || h[1] < 1 || h[1] > 63)
    return false;
  // Held in 64 bits so that the padded sum below cannot wrap.
  uint64_t data = BigEndian32(h + 83), resource = BigEndian32(h + 87);
  if (kMacBinaryHeader + Padded(data) + Padded(resource) != member_size)
    return false;
  bool version_one = AllZero(h + 99, 29);
  bool version_two = (h[122] == 129 || h[122] == 130) && h[123] == 129 && h[120] == 0 &&
                     h[121] == 0 && h[126] == 0 && h[127] == 0 &&
                     XmodemCrc(h, 124) == (h[124] << 8 | h[125]);
  if (!version_one && !version_two)
    return false;
  data_length = data;
  return true;
}

MacBinarySink::MacBinarySink(ByteSink& inner, uint64_t member_size)
    : inner_(inner), member_size_(member_size) {
  decided_ = member_size < kMacBinaryHeader;  // too short to be wrapped: passed on as it is
}

bool MacBinarySink::Write(const uint8_t* data, size_t size) {
  if (!decided_) {
    // With 100 bytes held, a write of 50 gives 28 to the header; the other 22 fall through to the
    // code below.
    size_t n = size < kMacBinaryHeader - held_ ? size : kMacBinaryHeader - held_;
    std::memcpy(header_ + held_, data, n);
    held_ += n;
    data += n;
    size -= n;
    if (held_ < kMacBinaryHeader)
      return true;
    decided_ = true;
    unwrap_ = IsMacBinaryHeader(header_, member_size_, left_);
    if (!unwrap_ && !inner_.Write(header_, held_))
      return false;
  }
  if (!unwrap_)
    return inner_.Write(data, size);
  size_t pass = size < left_ ? size : static_cast<size_t>(left_);
  left_ -= pass;
  // Bytes past the fork still report success, since false would signal a failed write.
  return pass == 0 || inner_.Write(data, pass);  // the padding and the resource fork stay behind
}

}  // namespace lzh
