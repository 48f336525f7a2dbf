/*
 * Checks what ResetJobTable leaves in the global job table and run state, and the rules by which a
 * slot counts as complete, held or active. The tests write straight into the globals, call the
 * function and compare what it leaves or returns. Since JobTable and CurrentSlot are shared, each
 * test sets up the values it depends on.
 */
#include "jobs/job_table.h"

#include <gtest/gtest.h>

#include "jobs/text_fields.h"
#include "jobs_test_support.h"

namespace {

using JobTableTest = jobs_test::FreshTable;

// Several start values are not zero, such as Update 1, Every 2 and WildName "*.*", so clearing the
// memory alone would not pass.
void ExpectStartValues(const JobSlot& job) {
  EXPECT_STREQ(job.Title, "");
  EXPECT_STREQ(job.Comment, "");
  EXPECT_STREQ(job.Backup, "");
  EXPECT_STREQ(job.Store, "");
  EXPECT_STREQ(job.WildName, "*.*");
  EXPECT_STREQ(job.Hour, "00");
  EXPECT_STREQ(job.Minute, "00");
  EXPECT_EQ(job.Stop, 0);
  EXPECT_EQ(job.Update, 1);
  EXPECT_EQ(job.WinEnd, 0);
  EXPECT_EQ(job.Every, 2);
  for (int32_t day : job.Days)
    EXPECT_EQ(day, 0);
  EXPECT_EQ(job.Done, 0);
}

TEST_F(JobTableTest, ResetGivesNineSlotsWithStartValuesAndAQuietRunState) {
  for (JobSlot& job : JobTable) {
    CopyText(job.Title, "x");
    CopyText(job.WildName, "*.doc");
    job.Every = 0;
    job.Days[3] = 1;
    job.Done = 1;
  }
  CurrentSlot = 5;
  // Each flag starts at 1, so one that the reset misses makes the sum checked below differ from 0.
  DialogOpen = TickPaused = ScheduleStarted = EndSessionPending = ShutdownAfterOnce = 1;
  CopyText(StartFolder, "C:\\Work");
  CopyText(SettingsPath, "C:\\Work\\Kelvane.ini");
  // Any address that is not null will do, as the handle is only compared with nullptr.
  MainWindow = reinterpret_cast<WindowHandle>(&CurrentSlot);

  ResetJobTable();

  // Settings keys carry a one-digit index: a tenth slot would be written as "Title10=", and the
  // reader would see only the "0".
  ASSERT_EQ(SLOT_COUNT, 9);
  for (const JobSlot& job : JobTable)
    ExpectStartValues(job);
  EXPECT_EQ(CurrentSlot, 0);
  EXPECT_EQ(ShutdownAfterOnce + DialogOpen + TickPaused + ScheduleStarted + EndSessionPending, 0);
  EXPECT_STREQ(StartFolder, "");
  EXPECT_STREQ(SettingsPath, "");
  EXPECT_EQ(MainWindow, nullptr);
}

// Held depends on Stop alone, so an empty slot can be held, and -1 does not hold.
TEST_F(JobTableTest, CompleteNeedsTitleBackupAndStoreHeldMeansStopAboveZero) {
  const struct {
    const char* title;
    const char* backup;
    const char* store;
    int32_t stop;
    bool complete;
    bool held;
  } cases[] = {
      {"t", "b", "s", 0, true, false},  {"", "b", "s", 0, false, false},
      {"t", "", "s", 0, false, false},  {"t", "b", "", 0, false, false},
      {"t", "b", "s", 1, true, true},   {"t", "b", "s", 2, true, true},
      {"t", "b", "s", -1, true, false}, {"", "", "", 1, false, true},
  };
  for (const auto& c : cases) {
    // Keeps texts and Stop of the previous case out of this one.
    ResetJobTable();
    JobSlot& job = JobTable[3];
    CopyText(job.Title, c.title);
    CopyText(job.Backup, c.backup);
    CopyText(job.Store, c.store);
    job.Stop = c.stop;
    SCOPED_TRACE(::testing::Message()
                 << c.title << "|" << c.backup << "|" << c.store << "|" << c.stop);
    EXPECT_EQ(IsSlotComplete(3), c.complete);
    EXPECT_EQ(IsSlotHeld(3), c.held);
    EXPECT_EQ(IsSlotActive(3), c.complete && !c.held);
  }
}

TEST_F(JobTableTest, SlotsOutsideTheTableAreNeitherCompleteNorHeld) {
  // With every real slot complete and held, an index wrongly brought into range would answer true.
  for (JobSlot& job : JobTable) {
    CopyText(job.Title, "t");
    CopyText(job.Backup, "b");
    CopyText(job.Store, "s");
    job.Stop = 1;
  }
  for (int slot : {-1, SLOT_COUNT, 100}) {
    EXPECT_FALSE(IsSlotComplete(slot));
    EXPECT_FALSE(IsSlotHeld(slot));
    EXPECT_FALSE(IsSlotActive(slot));
  }
}

}  // namespace
