#pragma once
// Helpers shared by the archiver's tests: peers on PATH, little-endian appends, a scratch folder
// that cleans up after itself, whole-file reads, and the shared test data next to the source tree.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "fakes/temp_folder.h"

namespace lzh::test {

// True when a program of that name is on PATH. Peers are always called by their own names:
// `lha` may be lhasa or jLHA, as Debian's alternatives chose.
inline bool HaveTool(const char* name) {
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Little-endian appends, for headers made by hand.
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Put64(std::vector<uint8_t>& b, uint64_t v) {
  Put32(b, static_cast<uint32_t>(v));
  Put32(b, static_cast<uint32_t>(v >> 32));
}

// A fresh empty folder under the system's temporary folder, removed with everything in it.
using ScratchDir = fakes::TempFolder;

inline bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  FILE* f = std::fopen(path.string().c_str(), "rb");
  if (!f)
    return false;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

inline bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f)
    return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The shared folder beside the repository ($KELVANE_SOURCE_DIR/../shared), empty when unknown.
inline std::filesystem::path SharedDir() {
  const char* source = std::getenv("KELVANE_SOURCE_DIR");
  if (!source || !*source)
    return {};
  std::filesystem::path shared = std::filesystem::path(source) / ".." / "shared";
  std::error_code error;
  if (!std::filesystem::is_directory(shared, error))
    return {};
  return shared;
}

// The LZH test archives, empty when absent.
inline std::filesystem::path CorpusDir() {
  std::filesystem::path shared = SharedDir();
  if (shared.empty())
    return {};
  std::error_code error;
  std::filesystem::path corpus = shared / "lzh-corpus";
  return std::filesystem::is_directory(corpus, error) ? corpus : std::filesystem::path{};
}

}  // namespace lzh::test
