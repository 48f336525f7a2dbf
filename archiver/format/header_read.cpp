// Member headers of levels 0 to 3 (layouts in the format notes). Every size read from a header is
// checked against the bytes actually present before anything is read through it, and no buffer
// grows past the fixed bounds of header_read.h.

#include "archiver/format/header_read.h"

#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "archiver/codec/crc16.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/header_ids.h"
#include "archiver/format/result.h"
#include "platform/shift_jis.h"

namespace lzh {
namespace {

constexpr uint16_t kModeTypeMask = 0xF000;
constexpr uint16_t kModeSymlink = 0xA000;

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(U16(p)) | uint32_t{U16(p + 2)} << 16;
}
uint64_t U64(const uint8_t* p) {
  return U32(p) | uint64_t{U32(p + 4)} << 32;
}

// Appends exactly n bytes of in to h.
bool Append(ByteSource& in, std::vector<uint8_t>& h, size_t n) {
  size_t old = h.size();
  h.resize(old + n);
  size_t got = 0;
  while (got < n) {
    size_t r = in.Read(h.data() + old + got, n - got);
    if (r == 0)
      return false;
    got += r;
  }
  return true;
}

// What the extended headers and the base header say, before it is turned into a MemberHeader.
struct Fields {
  std::string name, dir;
  std::u16string unicode_name, unicode_dir;
  bool has_dir = false, has_unicode_name = false, has_unicode_dir = false;
  bool has_filetime = false;
  bool has_unix_mtime = false;  // ext 0x54 or the level-0 Unix area
  uint32_t unix_mtime = 0;
  bool has_mode = false;
  uint16_t mode = 0;
  bool has_header_crc = false;
  size_t header_crc_offset = 0;
  bool has_sizes64 = false;
  uint64_t compressed64 = 0, original64 = 0;
};

// A name field: NULs at its end are padding and go, but a NUL inside stays, so that the name is
// refused as one with a control character instead of being cut short to another name ("ab\0cd"
// is not "ab").
std::string Bytes(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  while (!s.empty() && s.back() == '\0')
    s.pop_back();
  return s;
}

std::u16string Utf16(const uint8_t* p, size_t n) {
  std::u16string s;
  for (size_t i = 0; i + 1 < n; i += 2)
    s.push_back(static_cast<char16_t>(U16(p + i)));
  while (!s.empty() && s.back() == 0)
    s.pop_back();
  return s;
}

// One extended header: type, data[0..size) at offset data_offset of the whole header.
void ParseExtended(uint8_t type, const uint8_t* data, size_t size, size_t data_offset,
                   MemberHeader& m, Fields& f) {
  switch (type) {
    case kExtHeaderCrc:
      if (size >= 2) {
        f.has_header_crc = true;
        f.header_crc_offset = data_offset;
      }
      break;
    case kExtFileName:
      f.name = Bytes(data, size);
      break;
    case kExtDirectory:
      f.dir = Bytes(data, size);
      f.has_dir = true;
      break;
    case kExtAttributes:
      if (size >= 2)
        m.attributes = U16(data);
      break;
    case kExtFiletimes:
      if (size >= 24) {
        m.creation_filetime = U64(data);
        m.write_filetime = U64(data + 8);
        m.access_filetime = U64(data + 16);
        f.has_filetime = m.write_filetime != 0;
      }
      break;
    case kExtSizes64:
      if (size >= 16) {
        f.has_sizes64 = true;
        f.compressed64 = U64(data);
        f.original64 = U64(data + 8);
      }
      break;
    case kExtUnicodeName:
      f.unicode_name = Utf16(data, size);
      f.has_unicode_name = true;
      break;
    case kExtUnicodeFolder:
      f.unicode_dir = Utf16(data, size);
      f.has_unicode_dir = true;
      break;
    case kExtCodePage:
      if (size >= 4)
        m.code_page = U32(data);
      break;
    case kExtUnixMode:
      if (size >= 2) {
        f.has_mode = true;
        f.mode = U16(data);
      }
      break;
    case kExtUnixMtime:
      if (size >= 4) {
        f.has_unix_mtime = true;
        f.unix_mtime = U32(data);
      }
      break;
    default:
      break;  // comments, Unix ids and names, OS/2 data: not needed
  }
}

// Walks a chain of extended headers inside h from offset pos (the first size already read),
// with size fields of width bytes, ending by limit.
bool ParseChain(const std::vector<uint8_t>& h, size_t pos, size_t limit, uint64_t next,
                unsigned width, MemberHeader& m, Fields& f) {
  while (next != 0) {
    if (next < 1 + width || next > limit - pos)
      return false;
    size_t size = static_cast<size_t>(next);
    ParseExtended(h[pos], h.data() + pos + 1, size - 1 - width, pos + 1, m, f);
    const uint8_t* n = h.data() + pos + size - width;
    next = width == 2 ? U16(n) : U32(n);
    pos += size;
  }
  return true;
}

int64_t DosTimeToUnix(uint32_t stamp) {
  unsigned time = stamp & 0xFFFF, date = stamp >> 16;
  std::tm tm{};
  tm.tm_year = static_cast<int>(date >> 9) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
  tm.tm_mday = static_cast<int>(date & 31);
  tm.tm_hour = static_cast<int>(time >> 11);
  tm.tm_min = static_cast<int>((time >> 5) & 63);
  tm.tm_sec = static_cast<int>(time & 31) * 2;
  tm.tm_isdst = -1;  // the stamp is local time; let the C library decide on daylight saving
  std::time_t t = std::mktime(&tm);
  return t == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

[[nodiscard]] Result ReadLevel01(ByteSource& in, std::vector<uint8_t>& h, MemberHeader& m,
                                 Fields& f, uint32_t& dos_time) {
  size_t total = size_t{h[0]} + 2;
  if (total < 22)
    return kErrorHeaderBroken;
  if (!Append(in, h, total - 22))
    return kErrorArchiveRead;
  unsigned sum = 0;
  for (size_t i = 2; i < total; ++i)
    sum += h[i];
  if ((sum & 0xFF) != h[1])
    return kErrorHeaderChecksum;
  m.compressed_size = U32(&h[7]);
  m.original_size = U32(&h[11]);
  dos_time = U32(&h[15]);
  size_t n = h[21];
  size_t after_name = 22 + n;
  if (after_name > total)
    return kErrorHeaderBroken;
  f.name = Bytes(&h[22], n);
  if (m.level == 0) {
    m.attributes = h[19];
    size_t rest = total - after_name;
    if (rest == 0) {
      m.has_crc = false;  // the oldest headers end with the name
      return kOk;
    }
    if (rest < 2)
      return kErrorHeaderBroken;
    m.crc = U16(&h[after_name]);
    const uint8_t* area = h.data() + after_name + 2;
    size_t area_size = rest - 2;
    if (area_size >= 1 && area[0] == 'U') {
      m.os_id = 'U';
      if (area_size >= 12) {
        f.has_unix_mtime = true;
        f.unix_mtime = U32(area + 2);
        f.has_mode = true;
        f.mode = U16(area + 6);
      }
    }
    return kOk;
  }
  if (after_name + 5 > total)
    return kErrorHeaderBroken;
  m.crc = U16(&h[after_name]);
  m.os_id = h[after_name + 2];
  // Level 1: the extended headers follow the base header and count in the skip size.
  uint64_t extended = 0;
  for (uint16_t next = U16(&h[total - 2]); next != 0; next = U16(&h[h.size() - 2])) {
    if (next < 3)
      return kErrorHeaderBroken;
    extended += next;
    if (extended > kMaxLevel1Extended)
      return kErrorHeaderBroken;
    size_t pos = h.size();
    if (!Append(in, h, next))
      return kErrorArchiveRead;
    ParseExtended(h[pos], &h[pos + 1], next - 3u, pos + 1, m, f);
  }
  uint64_t skip = f.has_sizes64 ? f.compressed64 : m.compressed_size;
  if (extended > skip)
    return kErrorHeaderBroken;
  m.compressed_size = skip - extended;
  if (f.has_sizes64) {
    m.original_size = f.original64;
    f.has_sizes64 = false;
  }
  return kOk;
}

[[nodiscard]] Result ReadLevel2(ByteSource& in, std::vector<uint8_t>& h, MemberHeader& m,
                                Fields& f) {
  size_t total = U16(&h[0]);
  if (total < 26)
    return kErrorHeaderBroken;
  if (!Append(in, h, total - 22))
    return kErrorArchiveRead;
  if (!ParseChain(h, 26, total, U16(&h[24]), 2, m, f))
    return kErrorHeaderBroken;
  return kOk;
}

[[nodiscard]] Result ReadLevel3(ByteSource& in, std::vector<uint8_t>& h, MemberHeader& m,
                                Fields& f) {
  if (U16(&h[0]) != 4)
    return kErrorHeaderBroken;
  if (!Append(in, h, 32 - 22))
    return kErrorArchiveRead;
  uint32_t total = U32(&h[24]);
  if (total < 32 || total > kMaxLevel3Header)
    return kErrorHeaderBroken;
  if (!Append(in, h, total - 32))
    return kErrorArchiveRead;
  if (!ParseChain(h, 32, total, U32(&h[28]), 4, m, f))
    return kErrorHeaderBroken;
  return kOk;
}

// Splits stored path bytes into components on 0xFF, '\' and '/'. With dbcs a Shift_JIS lead byte
// takes the next byte with it, so a 0x5C trail byte stays inside its character.
void SplitNarrow(const std::string& s, bool dbcs, std::vector<std::string>& parts, bool& rooted) {
  std::string part;
  bool first = parts.empty();
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    if (dbcs && platform::IsShiftJisLeadByte(b) && i + 1 < s.size()) {
      part.push_back(s[i]);
      part.push_back(s[++i]);
    } else if (b == 0xFF || b == '\\' || b == '/') {
      if (i == 0 && first)
        rooted = true;
      if (!part.empty())
        parts.push_back(part);
      part.clear();
    } else {
      part.push_back(s[i]);
    }
  }
  if (!part.empty())
    parts.push_back(part);
}

void SplitWide(const std::u16string& s, std::vector<std::u16string>& parts, bool& rooted) {
  std::u16string part;
  bool first = parts.empty();
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == 0xFFFF || c == u'\\' || c == u'/') {
      if (i == 0 && first)
        rooted = true;
      if (!part.empty())
        parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty())
    parts.push_back(part);
}

// A leading "X:" is a drive: the path is absolute, and the drive goes.
template <typename String>
void DropDrive(std::vector<String>& parts, bool& rooted) {
  if (parts.empty() || parts[0].size() < 2 || parts[0][1] != ':')
    return;
  auto c = parts[0][0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
    return;
  rooted = true;
  parts[0].erase(0, 2);
  if (parts[0].empty())
    parts.erase(parts.begin());
}

template <typename String, typename Char>
String Join(const std::vector<String>& parts, Char separator) {
  String out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      out.push_back(separator);
    out += parts[i];
  }
  return out;
}

std::u16string Widen(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

void BuildPaths(MemberHeader& m, Fields& f) {
  std::string name = f.name;
  if (m.method == Method::kLhd && f.has_mode && (f.mode & kModeTypeMask) == kModeSymlink) {
    // "link|target" may span the folder and the name fields, as the writer split it at a '/'.
    std::string whole = f.dir;
    if (!whole.empty() && whole.back() != kPathSeparator)
      whole.push_back(kPathSeparator);
    whole += name;
    size_t bar = whole.find('|');
    if (bar != std::string::npos) {
      m.symlink_target = whole.substr(bar + 1);
      for (char& c : m.symlink_target) {
        if (c == kPathSeparator)
          c = '/';
      }
      whole.resize(bar);
    }
    f.dir.clear();
    name = whole;
    m.is_symlink = true;
  }
  m.is_directory = m.method == Method::kLhd && !m.is_symlink;
  bool dbcs = m.os_id != 'U';
  bool rooted = false;
  std::vector<std::string> parts;
  SplitNarrow(f.dir, dbcs, parts, rooted);
  SplitNarrow(name, dbcs, parts, rooted);
  DropDrive(parts, rooted);
  m.path = Join(parts, kPathSeparator);
  m.absolute = rooted;
  if (!f.has_unicode_name && !f.has_unicode_dir)
    return;
  // A Unicode name without a Unicode folder (or the reverse) borrows the other part only when
  // it is plain ASCII, which reads the same in both.
  if ((!f.has_unicode_dir && !IsAscii(f.dir)) || (!f.has_unicode_name && !IsAscii(name)))
    return;
  std::u16string dir = f.has_unicode_dir ? f.unicode_dir : Widen(f.dir);
  std::u16string wide_name = f.has_unicode_name ? f.unicode_name : Widen(name);
  bool wide_rooted = false;
  std::vector<std::u16string> wide;
  SplitWide(dir, wide, wide_rooted);
  SplitWide(wide_name, wide, wide_rooted);
  DropDrive(wide, wide_rooted);
  m.unicode_path = Join(wide, kUnicodeSeparator);
  m.absolute = m.absolute || wide_rooted;
}

}  // namespace

Result ReadMemberHeaderVerified(ByteSource& in, MemberHeader& m, bool& end, std::vector<uint8_t>& h,
                                bool& verified) {
  m = MemberHeader{};
  h.clear();
  end = false;
  verified = false;
  uint8_t first = 0;
  if (in.Read(&first, 1) == 0) {
    if (in.failed())
      return kErrorArchiveRead;
    end = true;  // the end of the file at a member boundary
    return kOk;
  }
  if (first == 0) {
    end = true;
    return kOk;
  }
  h.push_back(first);
  if (!Append(in, h, 21))
    return kErrorArchiveRead;
  m.level = h[20];
  std::memcpy(m.method_id, &h[2], 5);
  m.method = MethodFromId(m.method_id);
  m.attributes = kAttributeArchive;
  Fields f;
  uint32_t dos_time = 0;
  Result r = kErrorHeaderBroken;
  switch (m.level) {
    case 0:
    case 1:
      r = ReadLevel01(in, h, m, f, dos_time);
      break;
    case 2:
      r = ReadLevel2(in, h, m, f);
      break;
    case 3:
      r = ReadLevel3(in, h, m, f);
      break;
    default:
      return kErrorHeaderBroken;
  }
  if (r != kOk)
    return r;
  if (m.level >= 2) {
    m.compressed_size = U32(&h[7]);
    m.original_size = U32(&h[11]);
    m.crc = U16(&h[21]);
    m.os_id = h[23];
  }
  if (f.has_sizes64) {
    m.compressed_size = f.compressed64;
    m.original_size = f.original64;
  }
  verified = m.level <= 1;
  if (f.has_header_crc) {
    uint16_t stored = U16(&h[f.header_crc_offset]);
    uint8_t zero[2] = {0, 0};
    uint16_t crc = UpdateCrc16(0, h.data(), f.header_crc_offset);
    crc = UpdateCrc16(crc, zero, 2);
    size_t after = f.header_crc_offset + 2;
    crc = UpdateCrc16(crc, h.data() + after, h.size() - after);
    if (crc != stored)
      return kErrorHeaderChecksum;
    verified = true;
  }
  if (f.has_filetime) {
    m.mtime = UnixFromFiletime(m.write_filetime);
  } else if (m.level >= 2) {
    m.mtime = U32(&h[15]);
  } else if (f.has_unix_mtime) {
    m.mtime = f.unix_mtime;
  } else {
    m.mtime = DosTimeToUnix(dos_time);
  }
  BuildPaths(m, f);
  m.header_size = h.size();
  return kOk;
}

Result ReadMemberHeader(ByteSource& in, MemberHeader& member, bool& end,
                        std::vector<uint8_t>* raw) {
  try {
    std::vector<uint8_t> local;
    bool verified = false;
    return ReadMemberHeaderVerified(in, member, end, raw ? *raw : local, verified);
  } catch (const std::bad_alloc&) {
    return kErrorMemory;
  }
}

}  // namespace lzh
