#pragma once
// Archives made member by member for the command tests, under exactly the paths given (hostile
// ones too).

#include <filesystem>
#include <string>
#include <vector>

#include "archiver/format/archive_writer.h"
#include "archiver/format/result.h"
#include "archiver/tests/writer_test_tree.h"

namespace lzh::command_test {

struct Item {
  std::string path;  // in the archive, '/' between components
  std::vector<uint8_t> data;
};

// Writes the items as file members, in order, under exactly the paths given (hostile ones too).
inline bool BuildArchive(const std::string& archive, const std::string& scratch,
                         const std::vector<Item>& items) {
  std::filesystem::create_directories(scratch);
  FILE* out = std::fopen(archive.c_str(), "wb+");
  if (out == nullptr)
    return false;
  int code;
  {
    ArchiveWriter writer(out, Method::kLh5, 4);
    for (size_t i = 0; i < items.size(); ++i) {
      std::string source = scratch + "/" + std::to_string(i);
      if (!test::WriteBytes(source, items[i].data))
        return false;
      NewMember m;
      m.path = test::ArchivePath(items[i].path);
      m.size = items[i].data.size();
      m.mtime = 1700000000 + static_cast<int64_t>(i);
      writer.AddFile(m, test::Opener(source));
    }
    code = writer.Finish();
  }
  return std::fclose(out) == 0 && code == kOk;
}

}  // namespace lzh::command_test
