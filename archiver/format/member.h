#pragma once
// One member of an LZH archive, as read from or written into its header.

#include <cstdint>
#include <string>

#include "archiver/codec/method.h"
#include "archiver/format/header_ids.h"

namespace lzh {

// Member paths are kept as the bytes they are stored as (Shift_JIS in practice), with the
// components separated by 0xFF, the byte that level-2 headers use and that no Shift_JIS text
// contains. So a 0x5C trail byte (as in "表") is never taken for a folder separator.
constexpr char kPathSeparator = '\xFF';
// Unicode paths separate their components with a backslash, which UTF-16 text never hides.
constexpr char16_t kUnicodeSeparator = u'\\';

struct MemberHeader {
  int level = 2;
  uint8_t method_id[5] = {'-', 'l', 'h', '0', '-'};
  Method method = Method::kLh0;
  uint64_t compressed_size = 0;  // bytes of data following the header
  uint64_t original_size = 0;
  uint16_t crc = 0;  // CRC-16 of the original data
  uint8_t os_id = 'M';
  uint16_t attributes = kAttributeArchive;  // MS-DOS attribute bits
  bool is_directory = false;                // -lhd- (and not a Unix symlink)
  bool is_symlink = false;                  // a Unix symlink stored as -lhd-: never extracted
  std::string symlink_target;  // what a symlink points to (the part after '|'), as stored
  bool has_crc = true;         // false for the oldest level-0 headers, which carry no data CRC
  // Modification time as Unix seconds (UTC), from the best source the header has:
  // ext 0x41 > level-2/3 time > ext 0x54 > MS-DOS time.
  int64_t mtime = 0;
  // Windows FILETIMEs from ext 0x41 (0 when the header has none).
  uint64_t creation_filetime = 0;
  uint64_t write_filetime = 0;
  uint64_t access_filetime = 0;
  uint32_t code_page = 0;       // ext 0x46, 0 when absent
  std::string path;             // components separated by kPathSeparator; no leading separator
  std::u16string unicode_path;  // from ext 0x44/0x45, empty when absent
  bool absolute = false;        // the stored path began at a root (a leading separator or drive)

  // Where the member sits in its archive: header_offset + header_size is where the data starts,
  // and the whole member (header and data) is header_size + compressed_size bytes.
  uint64_t header_offset = 0;
  uint64_t header_size = 0;
};

// True when every byte of a stored name is ASCII: then every code page reads it the same.
inline bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<uint8_t>(c) >= 0x80)
      return false;
  }
  return true;
}

// Unix seconds <-> Windows FILETIME.
constexpr uint64_t kFiletimeUnixEpoch = 116444736000000000ull;
inline uint64_t FiletimeFromUnix(int64_t t) {
  return static_cast<uint64_t>(t * 10000000ll) + kFiletimeUnixEpoch;
}
inline int64_t UnixFromFiletime(uint64_t ft) {
  return (static_cast<int64_t>(ft) - static_cast<int64_t>(kFiletimeUnixEpoch)) / 10000000;
}

}  // namespace lzh
