/*
 * Checksums data eight bytes at a time through tables built at compile time, then bytewise;
 * passing a result back in continues it over the next piece.
 */
#include "archiver/codec/crc16.h"

#include <array>

namespace lzh {
namespace {

// Eight tables, so that the loop takes eight bytes a step ("slicing by eight").
constexpr std::array<std::array<uint16_t, 256>, 8> MakeTables() {
  std::array<std::array<uint16_t, 256>, 8> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    t[0][i] = static_cast<uint16_t>(crc);
  }
  for (unsigned i = 0; i < 256; ++i) {
    for (int k = 1; k < 8; ++k) {
      // t[k][i] is the CRC of byte i followed by k zero bytes.
      uint16_t prev = t[k - 1][i];
      t[k][i] = static_cast<uint16_t>((prev >> 8) ^ t[0][prev & 0xFF]);
    }
  }
  return t;
}

constexpr auto kTables = MakeTables();

}  // namespace

uint16_t UpdateCrc16(uint16_t crc, const uint8_t* data, size_t size) {
  unsigned c = crc;
  while (size >= 8) {
    // The 16-bit CRC overlaps just the first two bytes; data[0] has seven bytes after it, hence
    // table 7.
    c ^= static_cast<unsigned>(data[0]) | static_cast<unsigned>(data[1]) << 8;
    c = kTables[7][c & 0xFF] ^ kTables[6][c >> 8] ^ kTables[5][data[2]] ^ kTables[4][data[3]] ^
        kTables[3][data[4]] ^ kTables[2][data[5]] ^ kTables[1][data[6]] ^ kTables[0][data[7]];
    data += 8;
    size -= 8;
  }
  // The 0 to 7 bytes left over.
  while (size--)
    c = (c >> 8) ^ kTables[0][(c ^ *data++) & 0xFF];
  return static_cast<uint16_t>(c);
}

}  // namespace lzh
