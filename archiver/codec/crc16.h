#pragma once
// CRC-16/ARC (reflected 0x8005, initial 0, no final xor), as every LZH member carries it.

#include <cstddef>
#include <cstdint>

namespace lzh {

uint16_t UpdateCrc16(uint16_t crc, const uint8_t* data, size_t size);

inline uint16_t Crc16(const uint8_t* data, size_t size) {
  return UpdateCrc16(0, data, size);
}

}  // namespace lzh
