#pragma once
// A small tree of members for the archive writer's tests: files of the sizes that matter (empty,
// one byte, around the store threshold, larger than a spool), incompressible data, Shift_JIS names
// with 0x5C trail bytes, nested and empty folders. Sources are real files in a temporary folder.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archiver/format/archive_writer.h"
#include "fakes/temp_folder.h"

namespace lzh::test {

using TempFolder = fakes::TempFolder;

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// Deterministic pseudo-random bytes; text = true draws words from a small vocabulary, which
// compresses well without being trivial.
inline std::vector<uint8_t> Generate(size_t size, uint32_t seed, bool text) {
  static const char* const kWords[] = {"backup ", "archive ", "schedule ", "folder ",
                                       "member ", "header ",  "window ",   "\r\n",
                                       "LZH ",    "2026 ",    "data "};
  std::vector<uint8_t> out;
  out.reserve(size);
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x = x * 1664525u + 1013904223u;
    if (!text) {
      out.push_back(static_cast<uint8_t>(x >> 24));
      continue;
    }
    for (const char* w = kWords[(x >> 16) % 11]; *w && out.size() < size; ++w)
      out.push_back(*w);
  }
  return out;
}

// The archive path for the local name: '/' becomes the archive separator.
inline std::string ArchivePath(const std::string& local) {
  std::string p = local;
  for (char& c : p) {
    if (c == '/')
      c = kPathSeparator;
  }
  return p;
}

// Shift_JIS names spelled as bytes, so that they do not depend on the compiler's execution
// character set. 表 and ソ end in the trail byte 0x5C.
#define LZH_TEST_SHIRYO "\x8E\x91\x97\xBF"                              // 資料
#define LZH_TEST_HYOJI_SOFT "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67"  // 表示ソフト
#define LZH_TEST_SOFT_HYO "\x83\x5C\x83\x74\x83\x67\x95\x5C"            // ソフト表

struct TreeItem {
  std::string local;  // relative local path with '/', Shift_JIS bytes
  bool is_directory = false;
  std::vector<uint8_t> data;
};

inline std::vector<TreeItem> SmallTree() {
  std::vector<TreeItem> t;
  auto file = [&](const char* name, std::vector<uint8_t> data) {
    t.push_back({name, false, std::move(data)});
  };
  auto folder = [&](const char* name) { t.push_back({name, true, {}}); };
  file("readme.txt", Generate(20000, 1, true));
  folder(LZH_TEST_SHIRYO);
  file(LZH_TEST_SHIRYO "/" LZH_TEST_HYOJI_SOFT ".txt", Generate(5000, 2, true));
  folder(LZH_TEST_SHIRYO "/sub");
  folder(LZH_TEST_SHIRYO "/sub/deep");
  file(LZH_TEST_SHIRYO "/sub/deep/nested.txt", Generate(3000, 3, true));
  file("zero.dat", {});
  file("one.dat", {0x41});
  file("fifteen.dat", Generate(15, 4, true));
  file("sixteen.dat", std::vector<uint8_t>(16, 'a'));
  file("random.bin", Generate(200000, 5, false));
  file("big.txt", Generate(3 << 20, 6, true));  // several spools long
  folder("empty");
  file(LZH_TEST_SOFT_HYO ".txt", Generate(70000, 7, true));
  return t;
}

// Writes the items below root (folders first as they come).
inline bool Materialize(const std::vector<TreeItem>& tree, const std::string& root) {
  std::error_code made;
  std::filesystem::create_directories(root, made);
  if (made)
    return false;
  for (const TreeItem& item : tree) {
    std::string path = root + "/" + item.local;
    if (item.is_directory) {
      std::error_code ec;
      std::filesystem::create_directories(path, ec);
      if (ec)
        return false;
    } else if (!WriteBytes(path, item.data)) {
      return false;
    }
  }
  return true;
}

inline NewMember MemberFor(const TreeItem& item, int64_t mtime = 1700000000) {
  NewMember m;
  m.path = ArchivePath(item.local);
  m.is_directory = item.is_directory;
  m.attributes = item.is_directory ? 0x10 : 0x20;
  m.size = item.data.size();
  m.mtime = mtime;
  return m;
}

inline std::function<FILE*()> Opener(const std::string& path) {
  return [path] { return std::fopen(path.c_str(), "rb"); };
}

// Adds the materialized tree below root to the writer, in order.
inline void AddTree(ArchiveWriter& writer, const std::vector<TreeItem>& tree,
                    const std::string& root) {
  for (const TreeItem& item : tree) {
    if (item.is_directory) {
      writer.AddDirectory(MemberFor(item));
    } else {
      writer.AddFile(MemberFor(item), Opener(root + "/" + item.local));
    }
  }
}

}  // namespace lzh::test
