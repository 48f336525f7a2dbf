#pragma once
// Shared by the native tests of the backup engine: a fresh job table and one set of fakes for
// every case, a clock at 9:05 on 3 March, and the job records the run writes.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "backup/backup_run.h"
#include "backup/locked_scan.h"
#include "fakes/fake_archiver.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_user.h"
#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"

namespace backup_test {

// The job records a run wrote: the .kvl files that the fake file system was given since the last
// clear(), each with the slot whose record text it holds (-1 when it holds none).
class JobRecordLog {
 public:
  void Watch(const fakes::FakeFileSystem* fs) {
    fs_ = fs;
    clear();
  }
  void clear() { from_ = fs_ != nullptr ? fs_->replaced.size() : 0; }
  size_t size() const { return Entries().size(); }
  bool empty() const { return Entries().empty(); }
  std::pair<std::string, int> operator[](size_t i) const { return Entries().at(i); }

 private:
  std::vector<std::pair<std::string, int>> Entries() const {
    std::vector<std::pair<std::string, int>> records;
    if (fs_ == nullptr)
      return records;
    for (size_t i = from_; i < fs_->replaced.size(); ++i) {
      const std::string& path = fs_->replaced[i];
      if (path.size() < 4 || path.compare(path.size() - 4, 4, ".kvl") != 0)
        continue;
      int slot = -1;
      for (int s = 0; s < SLOT_COUNT && slot < 0; ++s) {
        if (fs_->Contents(path) == JobRecordText(s))
          slot = s;
      }
      records.emplace_back(path, slot);
    }
    return records;
  }

  const fakes::FakeFileSystem* fs_ = nullptr;
  size_t from_ = 0;
};

inline JobRecordLog& Records() {
  static JobRecordLog records;
  return records;
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetJobTable();
    ClearUnstoredResults();
    Records().Watch(&fs_);
    clock_.Set(2026, 3, 3, 9, 5);
    fs_.AddDrive("D:");
    fs_.AddFolder("C:\\src");
    fs_.AddFolder("D:\\store");
  }
  void TearDown() override {
    Records().Watch(nullptr);
    ResetJobTable();
  }

  // Slot 0 as a complete job: Title Docs, C:\src to D:\store, the given patterns and Update.
  JobSlot& Job(const char* wild_name = "*.*", int32_t update = 0) {
    JobSlot& job = JobTable[0];
    CopyText(job.Title, "Docs");
    CopyText(job.Backup, "C:\\src");
    CopyText(job.Store, "D:\\store");
    CopyText(job.WildName, wild_name);
    job.Update = update;
    job.Stop = 0;
    return job;
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& call : archiver_.calls)
      lines.push_back(call.command_line);
    return lines;
  }

  std::string Report() const { return fs_.Contents("D:\\store\\Docs.rst"); }

  fakes::FakeFileSystem fs_;
  fakes::FakeArchiver archiver_;
  fakes::FakeUser user_;
  fakes::FakeClock clock_;
  fakes::ScopedFileSystem scoped_fs_{&fs_};
  fakes::ScopedArchiver scoped_archiver_{&archiver_};
  fakes::ScopedUser scoped_user_{&user_};
  fakes::ScopedClock scoped_clock_{&clock_};
};

}  // namespace backup_test
