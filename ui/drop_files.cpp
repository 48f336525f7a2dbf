// Files and folders dropped on the settings dialog: a job record loads into the slot on display;
// anything else, dropped on one of two fixed bands, names the source or destination folder.

#include <cstring>

#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "platform/file_system.h"
#include "platform/shift_jis.h"
#include "ui/dialog_controls.h"
#include "ui/settings_dialog.h"
#include "ui/settings_dialog_ids.h"

namespace {

// The bands in client pixels, bounds excluded on every side. They are fixed: they do not follow
// the controls.
bool InSourceZone(int x, int y) {
  return x > 90 && x < 630 && y > 80 && y < 110;
}

bool InDestinationZone(int x, int y) {
  return x > 90 && x < 630 && y > 115 && y < 145;
}

bool IsJobRecord(const char* path) {
  return FindText(path, ".KVL") > 0 || FindText(path, ".kvl") > 0;
}

// A file stands for the folder that holds it: everything from its last separator on goes, but a
// drive's root keeps its backslash (C:\a.txt gives C:\, not C:, the drive's current folder).
void ApplyFolderRule(char* path) {
  if (platform::IsExistingFolder(path))
    return;
  platform::CutAtLastShiftJisSeparator(path);
}

// The proposed Title: the last component of the folder. A drive root (C:\) has none, and gets no
// Title.
void ProposeTitle(const char* folder, char* title) {
  int separator = platform::LastShiftJisSeparator(folder);
  if (separator < 0) {
    title[0] = 0;
    return;
  }
  CopyField(folder, separator + 2, TEXT_CAPACITY - 1, title);
}

void DropOnSource(WindowHandle dialog, char* path) {
  ui::DialogControls& controls = ui::CurrentControls();
  JobSlot& slot = JobTable[CurrentSlot];
  ApplyFolderRule(path);
  CopyText(slot.Backup, path);
  controls.SetText(dialog, IDC_BACKUP, slot.Backup);
  // Store is proposed before Title: the same folder with its drive letter left open.
  if (slot.Store[0] == 0) {
    CopyText(slot.Store, slot.Backup);
    if (slot.Store[0] != 0)
      slot.Store[0] = '?';
    controls.SetText(dialog, IDC_STORE, slot.Store);
  }
  if (slot.Title[0] == 0) {
    ProposeTitle(path, slot.Title);
    controls.SetText(dialog, IDC_TITLE, slot.Title);
  }
}

void DropOnDestination(WindowHandle dialog, char* path) {
  JobSlot& slot = JobTable[CurrentSlot];
  ApplyFolderRule(path);
  CopyText(slot.Store, path);
  ui::CurrentControls().SetText(dialog, IDC_STORE, slot.Store);
}

void DropJobRecord(WindowHandle dialog, const char* path) {
  const char* refused_key = nullptr;
  switch (ReadJobRecord(path, &refused_key)) {
    case JobRecordLoad::kLoaded:
      ForgetShownRefusals();
      ShowSlot(dialog, CurrentSlot);
      break;
    case JobRecordLoad::kTooLong:
      // Nothing of the record is taken: its values pass the checks a typed text passes.
      TellDropRefused(dialog, std::strcmp(refused_key, "Title") == 0 ? IDC_TITLE : IDC_BACKUP,
                      true);
      break;
    case JobRecordLoad::kNotRead:
      break;
  }
}

}  // namespace

void DropFile(WindowHandle dialog, const char* dropped, int x, int y, bool all_mapped) {
  if (IsJobRecord(dropped)) {
    if (all_mapped)
      DropJobRecord(dialog, dropped);
    return;
  }
  int field = InSourceZone(x, y) ? IDC_BACKUP : InDestinationZone(x, y) ? IDC_STORE : 0;
  if (field == 0)
    return;
  // A path that does not fit a field would be cut into the name of another file or folder, and
  // one with "?" for a character names no folder at all.
  if (!all_mapped || std::strlen(dropped) >= static_cast<size_t>(TEXT_CAPACITY)) {
    TellDropRefused(dialog, field, all_mapped);
    return;
  }
  char path[TEXT_CAPACITY];
  CopyText(path, dropped);
  if (field == IDC_BACKUP)
    DropOnSource(dialog, path);
  else
    DropOnDestination(dialog, path);
}
