#pragma once
// Small archives made byte by byte: level-0 and level-1 members stored with -lh0-, the way old and
// Mac archivers write them, with the checksums and CRCs right unless a test breaks them.

#include <cstdint>
#include <string>
#include <vector>

#include "archiver/codec/crc16.h"
#include "archiver/tests/test_support.h"

namespace lzh::test {

using Bytes = std::vector<uint8_t>;

struct ExtendedHeader {
  uint8_t type;
  Bytes data;
};

struct StoredFile {
  int level = 1;
  std::string name;  // the name field as stored (a level-0 path keeps its backslashes)
  std::string data;
  uint8_t os_id = 'M';                   // level 1 only
  std::vector<ExtendedHeader> extended;  // level 1 only
};

inline void FixBaseChecksum(Bytes& h, size_t start) {
  unsigned sum = 0;
  for (size_t i = start + 2; i < start + size_t{h[start]} + 2; ++i)
    sum += h[i];
  h[start + 1] = static_cast<uint8_t>(sum);
}

// Appends one member, header and data.
inline void AppendMember(Bytes& out, const StoredFile& f) {
  size_t start = out.size();
  uint32_t extended = 0;
  for (const ExtendedHeader& e : f.extended)
    extended += static_cast<uint32_t>(e.data.size() + 3);
  out.push_back(0);
  out.push_back(0);
  const char* method = "-lh0-";
  out.insert(out.end(), method, method + 5);
  uint32_t size = static_cast<uint32_t>(f.data.size());
  Put32(out, f.level == 1 ? size + extended : size);
  Put32(out, size);
  Put32(out, 0x50210000);  // 2020-01-01 00:00:00 local
  out.push_back(0x20);
  out.push_back(static_cast<uint8_t>(f.level));
  out.push_back(static_cast<uint8_t>(f.name.size()));
  out.insert(out.end(), f.name.begin(), f.name.end());
  Put16(out, Crc16(reinterpret_cast<const uint8_t*>(f.data.data()), f.data.size()));
  if (f.level == 1) {
    out.push_back(f.os_id);
    Put16(out, f.extended.empty() ? 0 : static_cast<uint32_t>(f.extended[0].data.size() + 3));
  }
  out[start] = static_cast<uint8_t>(out.size() - start - 2);
  FixBaseChecksum(out, start);
  for (size_t i = 0; i < f.extended.size(); ++i) {
    out.push_back(f.extended[i].type);
    out.insert(out.end(), f.extended[i].data.begin(), f.extended[i].data.end());
    Put16(out,
          i + 1 < f.extended.size() ? static_cast<uint32_t>(f.extended[i + 1].data.size() + 3) : 0);
  }
  out.insert(out.end(), f.data.begin(), f.data.end());
}

// The members and the end mark.
inline Bytes MakeArchive(const std::vector<StoredFile>& files) {
  Bytes out;
  for (const StoredFile& f : files)
    AppendMember(out, f);
  out.push_back(0);
  return out;
}

}  // namespace lzh::test
