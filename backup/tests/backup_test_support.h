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
#include "jobs/text_fields.h"

namespace backup_test {

// The job records a run asked for: path and slot.
inline std::vector<std::pair<std::string, int>>& Records() {
  static std::vector<std::pair<std::string, int>> records;
  return records;
}

inline void RecordJobRecord(const char* path, int slot) {
  Records().emplace_back(path, slot);
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetJobTable();
    ClearUnstoredResults();
    LockedCount = 0;
    Records().clear();
    previous_writer_ = UseJobRecordWriter(RecordJobRecord);
    clock_.Set(2026, 3, 3, 9, 5);
    fs_.AddDrive("D:");
    fs_.AddFolder("C:\\src");
    fs_.AddFolder("D:\\store");
  }
  void TearDown() override {
    UseJobRecordWriter(previous_writer_);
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
  JobRecordWriter previous_writer_ = nullptr;
};

}  // namespace backup_test
