// Files and folders dropped on the settings dialog: a job record loads into the slot on display;
// anything else, dropped on one of two fixed bands, names the source or destination folder.

#include <cstring>

#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "platform/file_system.h"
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

const char* LastBackslash(const char* path) {
  return std::strrchr(path, '\\');
}

// A file stands for the folder that holds it: everything from its last backslash on goes.
void ApplyFolderRule(char* path) {
  if (platform::IsExistingFolder(path))
    return;
  char* cut = std::strrchr(path, '\\');
  if (cut != nullptr)
    *cut = 0;
}

// The proposed Title: the last component of the folder. A drive (C:\ or, for a file dropped
// from a drive's root, C:) has none, and gets no Title.
void ProposeTitle(const char* folder, char* title) {
  const char* backslash = LastBackslash(folder);
  if (backslash == nullptr) {
    title[0] = 0;
    return;
  }
  int32_t position = static_cast<int32_t>(backslash - folder) + 2;
  CopyField(folder, position, TEXT_CAPACITY - 1, title);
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

}  // namespace

void DropFile(WindowHandle dialog, const char* dropped, int x, int y) {
  // A path that does not fit a field would be cut into the name of another file or folder.
  if (std::strlen(dropped) >= static_cast<size_t>(TEXT_CAPACITY))
    return;
  char path[TEXT_CAPACITY];
  CopyText(path, dropped);
  if (IsJobRecord(path)) {
    ReadSettings(path);
    ShowSlot(dialog, CurrentSlot);
  } else if (InSourceZone(x, y)) {
    DropOnSource(dialog, path);
  } else if (InDestinationZone(x, y)) {
    DropOnDestination(dialog, path);
  }
}
