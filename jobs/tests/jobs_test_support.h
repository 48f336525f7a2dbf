#pragma once
// Shared pieces of the jobs tests: a fresh job table for every case and the fake file system.

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_file_system.h"
#include "jobs/job_table.h"

namespace jobs_test {

// Every case starts and ends with the start values of the table and the run state.
class FreshTable : public ::testing::Test {
 protected:
  void SetUp() override { ResetJobTable(); }
  void TearDown() override { ResetJobTable(); }
};

// A fresh table and an in-memory Windows file system in place of the real one, for the cases that
// test what the code decides rather than what the disk does.
class FakeDisk : public FreshTable {
 protected:
  fakes::FakeFileSystem fs_;
  fakes::ScopedFileSystem scoped_{&fs_};
};

}  // namespace jobs_test
