#pragma once
// The dialog's native test fixture: a fresh job table, and fakes for the controls, the user, the
// file system and the archiver, with the dialog set up as WM_INITDIALOG does.

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_archiver.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_user.h"
#include "jobs/job_table.h"
#include "jobs/text_fields.h"
#include "ui/settings_dialog.h"
#include "ui/settings_dialog_ids.h"
#include "ui/tests/fake_controls.h"

namespace ui_test {

inline WindowHandle TestDialog() {
  return reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(0x1D1A));
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetJobTable();
    CopyText(StartFolder, "C:\\work");
  }
  void TearDown() override { ResetJobTable(); }

  void Open() { InitSettingsDialog(dialog_); }
  bool Click(int id) { return SettingsCommand(dialog_, id); }
  void Type(int id, const std::string& text) { controls_.Type(dialog_, id, text); }
  JobSlot& Slot(int i) { return JobTable[i]; }

  // A complete slot whose folders exist.
  void FillSlot(int i) {
    CopyText(Slot(i).Title, "daily");
    CopyText(Slot(i).Backup, "C:\\data");
    CopyText(Slot(i).Store, "D:\\save");
    CopyText(Slot(i).Hour, "10");
    CopyText(Slot(i).Minute, "30");
    files_.AddFolder("C:\\data");
    files_.AddDrive("D:");
    files_.AddFolder("D:\\save");
  }

  std::string LastMessage() const {
    return user_.messages.empty() ? std::string() : user_.messages.back().text;
  }

  WindowHandle dialog_ = TestDialog();
  FakeControls controls_;
  fakes::FakeUser user_;
  fakes::FakeFileSystem files_;
  fakes::FakeArchiver archiver_;
  ScopedControls scoped_controls_{&controls_};
  fakes::ScopedUser scoped_user_{&user_};
  fakes::ScopedFileSystem scoped_files_{&files_};
  fakes::ScopedArchiver scoped_archiver_{&archiver_};
};

}  // namespace ui_test
