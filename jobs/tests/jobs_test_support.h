#pragma once
// Shared pieces of the jobs tests: a fresh job table for every case, a private temporary folder,
// and whole-file reads and writes through the program's own file layer.

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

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

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    // ctest runs the cases as parallel processes: the name mixes a random number in.
    static std::atomic<int> counter{0};
    long long stamp = static_cast<long long>(std::time(nullptr));
    std::string name = "kelvane-jobs-" + std::to_string(std::random_device{}()) + "-" +
                       std::to_string(stamp % 1000000) + "-" + std::to_string(counter++);
    root_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(root_);
  }
  ~TempFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path() const { return root_.string(); }
  std::string File(const std::string& name) const { return (root_ / name).string(); }
  const std::filesystem::path& Root() const { return root_; }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path root_;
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
