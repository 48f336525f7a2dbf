#pragma once
// Shared pieces of the jobs tests: a fresh job table for every case, the fake file system for the
// decisions, and for the few cases on the real disk a private temporary folder and whole-file reads
// and writes through the program's own file layer.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "fakes/fake_file_system.h"
#include "fakes/temp_folder.h"
#include "jobs/job_table.h"
#include "platform/files.h"

namespace jobs_test {

// Every case starts and ends with the start values of the table and the run state.
class FreshTable : public ::testing::Test {
 protected:
  void SetUp() override { ResetJobTable(); }
  void TearDown() override { ResetJobTable(); }
};

inline std::string ReadBytes(const std::string& path) {
  std::string bytes;
  FILE* file = platform::OpenFile(path.c_str(), "rb");
  if (file == nullptr)
    return "<missing>";
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = platform::OpenFile(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fclose(file), 0);
}

// A folder of its own under the system's temporary folder, removed with everything in it: the
// one scratch folder of the native tests, with the spellings the jobs tests have always used.
class TempFolder : public fakes::TempFolder {
 public:
  TempFolder() : fakes::TempFolder("kelvane-jobs-") {}
  std::string Path() const { return path().string(); }
  std::string File(const std::string& name) const { return *this / name; }
  const std::filesystem::path& Root() const { return path(); }
};

// A fresh table and an in-memory Windows file system in place of the real one, for the cases that
// test what the code decides rather than what the disk does.
class FakeDisk : public FreshTable {
 protected:
  fakes::FakeFileSystem fs_;
  fakes::ScopedFileSystem scoped_{&fs_};
};

// Changes the current folder for the life of the object.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace jobs_test
