// Level-2 member headers, laid out as the Windows archivers write them: code page, names,
// attributes, FILETIMEs, the 64-bit sizes when needed, and the header CRC last.

#include <cstring>
#include <string>
#include <vector>

#include "archiver/codec/crc16.h"
#include "archiver/format/archive_writer.h"
#include "archiver/format/header_ids.h"

namespace lzh {
namespace {

constexpr size_t kBaseSize = 26;
constexpr size_t kMaxHeader = 0xFFFF;  // the total size is a 16-bit field
constexpr uint32_t kShiftJisCodePage = 932;
constexpr uint8_t kOsMsDos = 'M';

void Put16(std::vector<uint8_t>& h, size_t at, uint16_t v) {
  h[at] = static_cast<uint8_t>(v);
  h[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& h, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    h[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Append16(std::vector<uint8_t>& d, uint16_t v) {
  d.push_back(static_cast<uint8_t>(v));
  d.push_back(static_cast<uint8_t>(v >> 8));
}

void Append32(std::vector<uint8_t>& d, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Append64(std::vector<uint8_t>& d, uint64_t v) {
  for (int i = 0; i < 8; ++i)
    d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds the chain of extended headers. Each record is [type][data][size of the next record];
// the first record's size sits in the base header at offset 24.
class RecordChain {
 public:
  explicit RecordChain(std::vector<uint8_t>& header) : h_(header), size_field_(24) {}

  void Add(uint8_t type, const std::vector<uint8_t>& data) {
    size_t size = 3 + data.size();
    if (size > kMaxHeader) {
      overflow_ = true;
      return;
    }
    Put16(h_, size_field_, static_cast<uint16_t>(size));
    h_.push_back(type);
    h_.insert(h_.end(), data.begin(), data.end());
    size_field_ = h_.size();
    h_.push_back(0);  // next size: 0 until another record follows
    h_.push_back(0);
  }
  bool overflow() const { return overflow_ || h_.size() > kMaxHeader; }

 private:
  std::vector<uint8_t>& h_;
  size_t size_field_;
  bool overflow_ = false;
};

uint32_t UnixTime32(int64_t t) {
  if (t < 0)
    return 0;
  if (t > 0xFFFFFFFFll)
    return 0xFFFFFFFFu;
  return static_cast<uint32_t>(t);
}

// Splits "a<sep>b<sep>name" into the directory part ("a<sep>b", no trailing separator) and the
// name. A directory member is all directory part. Trailing separators are dropped first.
template <typename String>
void SplitPath(String path, typename String::value_type separator, bool is_directory,
               String& directory, String& name) {
  while (!path.empty() && path.back() == separator)
    path.pop_back();
  if (is_directory) {
    directory = path;
    name.clear();
    return;
  }
  size_t cut = path.rfind(separator);
  if (cut == String::npos) {
    directory.clear();
    name = path;
    return;
  }
  directory = path.substr(0, cut);
  name = path.substr(cut + 1);
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The 0x02 form: components separated by 0xFF, with a trailing 0xFF.
std::vector<uint8_t> DirectoryRecord(const std::string& directory) {
  std::vector<uint8_t> d = Bytes(directory);
  for (uint8_t& b : d) {
    if (b == static_cast<uint8_t>(kPathSeparator))
      b = 0xFF;
  }
  d.push_back(0xFF);
  return d;
}

std::vector<uint8_t> Utf16Record(const std::u16string& s, bool directory) {
  std::vector<uint8_t> d;
  for (char16_t c : s)
    Append16(d, directory && c == kUnicodeSeparator ? 0xFFFF : c);
  if (directory)
    Append16(d, 0xFFFF);
  return d;
}

std::vector<uint8_t> FiletimeRecord(const NewMember& m) {
  uint64_t from_mtime = FiletimeFromUnix(m.mtime);
  std::vector<uint8_t> d;
  Append64(d, m.creation_filetime ? m.creation_filetime : from_mtime);
  Append64(d, m.write_filetime ? m.write_filetime : from_mtime);
  Append64(d, m.access_filetime ? m.access_filetime : from_mtime);
  return d;
}

void AddNameRecords(RecordChain& chain, const NewMember& m) {
  std::string directory, name;
  SplitPath(m.path, kPathSeparator, m.is_directory, directory, name);
  chain.Add(kExtFileName, Bytes(name));
  if (!directory.empty())
    chain.Add(kExtDirectory, DirectoryRecord(directory));
}

void AddUnicodeRecords(RecordChain& chain, const NewMember& m) {
  if (m.unicode_path.empty())
    return;
  std::u16string directory, name;
  SplitPath(m.unicode_path, kUnicodeSeparator, m.is_directory, directory, name);
  chain.Add(kExtUnicodeName, Utf16Record(name, false));
  if (!directory.empty())
    chain.Add(kExtUnicodeFolder, Utf16Record(directory, true));
}

// The 0x00 record closes the header: CRC-16 of the whole header (taken with this field as zero)
// and an information byte. A second information byte is added when the total size would end in
// a 0 byte, which some readers take for the end mark; padding instead would confuse 7-Zip.
bool AddCrcRecord(RecordChain& chain, std::vector<uint8_t>& h) {
  size_t info = 1;
  if (((h.size() + 3 + info + 2) & 0xFF) == 0)
    ++info;
  size_t crc_at = h.size() + 1;
  chain.Add(kExtHeaderCrc, std::vector<uint8_t>(2 + info, 0));
  if (chain.overflow())
    return false;
  Put16(h, 0, static_cast<uint16_t>(h.size()));
  Put16(h, crc_at, Crc16(h.data(), h.size()));
  return true;
}

}  // namespace

std::vector<uint8_t> BuildLevel2Header(const NewMember& member, Method method,
                                       uint64_t compressed_size, uint16_t crc) {
  uint64_t original_size = member.size;
  uint16_t attributes = member.attributes;
  if (member.is_directory) {
    method = Method::kLhd;
    compressed_size = original_size = 0;
    crc = 0;
    attributes =
        attributes == kAttributeArchive ? kAttributeDirectory : attributes | kAttributeDirectory;
  }
  std::vector<uint8_t> h(kBaseSize, 0);
  std::memcpy(&h[2], MethodId(method), 5);
  Put32(h, 7, static_cast<uint32_t>(compressed_size));
  Put32(h, 11, static_cast<uint32_t>(original_size));
  Put32(h, 15, UnixTime32(member.mtime));
  h[19] = kLevel2AttributeByte;
  h[20] = 2;
  Put16(h, 21, crc);
  h[23] = kOsMsDos;

  RecordChain chain(h);
  std::vector<uint8_t> code_page;
  Append32(code_page, kShiftJisCodePage);
  chain.Add(kExtCodePage, code_page);
  AddNameRecords(chain, member);
  if (member.is_directory || attributes != kAttributeArchive) {
    std::vector<uint8_t> a;
    Append16(a, attributes);
    chain.Add(kExtAttributes, a);
  }
  chain.Add(kExtFiletimes, FiletimeRecord(member));
  AddUnicodeRecords(chain, member);
  if ((compressed_size | original_size) > 0xFFFFFFFFull) {
    std::vector<uint8_t> sizes;
    Append64(sizes, compressed_size);
    Append64(sizes, original_size);
    chain.Add(kExtSizes64, sizes);
  }
  if (!AddCrcRecord(chain, h))
    return {};
  return h;
}

}  // namespace lzh
