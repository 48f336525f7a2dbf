// The settings dialog: display, the checks that guard a slot, and the commands of its controls.
// Every control writes straight into the slot on display, CurrentSlot; there is no copy to apply.

#include "ui/settings_dialog.h"

#include <cstring>

#include "backup/backup_run.h"
#include "backup/restore.h"
#include "backup/result_report.h"
#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "platform/user.h"
#include "ui/dialog_controls.h"
#include "ui/settings_dialog_ids.h"

namespace {

constexpr const char* kMessageCaption = "Kelvane Message";
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// The slot list's labels: slot index i is the digit i + 1.
constexpr char kSlotLabels[SLOT_COUNT][2] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};

// What 1001 and 1002 kept of a text that was longer than the field: the cut text names another
// folder than the one typed. While a slot's folder still holds it (the dialog echoes the stored
// text back into the field on every display), no check lets the slot go on to make that folder
// or back it up.
char cut_backup[SLOT_COUNT][TEXT_CAPACITY];
char cut_store[SLOT_COUNT][TEXT_CAPACITY];

bool StillCut(const char* field, const char* cut) {
  return cut[0] != 0 && std::strcmp(field, cut) == 0;
}

bool BackupCut() {
  return StillCut(JobTable[CurrentSlot].Backup, cut_backup[CurrentSlot]);
}

bool StoreCut() {
  return StillCut(JobTable[CurrentSlot].Store, cut_store[CurrentSlot]);
}

ui::DialogControls& Controls() {
  return ui::CurrentControls();
}

JobSlot& Shown() {
  return JobTable[CurrentSlot];
}

int Tell(WindowHandle owner, const char* text, uint32_t buttons) {
  return platform::CurrentUser().ShowMessage(owner, text, kMessageCaption, buttons);
}

bool AnySlotNotOnce() {
  for (const JobSlot& slot : JobTable) {
    if (slot.Every < 2)
      return true;
  }
  return false;
}

void EnableDayBoxes(WindowHandle dialog, bool enabled) {
  for (int k = 0; k < DAY_COUNT; ++k)
    Controls().Enable(dialog, IDC_SUNDAY + k, enabled);
}

void CheckRadios(WindowHandle dialog, int daily, int weekdays, int once) {
  Controls().SetCheck(dialog, IDC_DAILY, daily != 0);
  Controls().SetCheck(dialog, IDC_WEEKDAYS, weekdays != 0);
  Controls().SetCheck(dialog, IDC_ONCE, once != 0);
}

// Copies the whole text of an edit field into a slot field of capacity bytes. True when it fitted.
bool ReadField(WindowHandle dialog, int id, char* field, int capacity) {
  return Controls().GetText(dialog, id, field, capacity) < capacity;
}

}  // namespace

void ComposeHelpPath(char (&path)[HELP_PATH_CAPACITY]) {
  CopyText(path, StartFolder);
  AppendText(path, "\\KELVANE.HLP");
}

void InitSettingsDialog(WindowHandle dialog) {
  TickPaused = 1;
  DialogOpen = 1;
  platform::CurrentUser().SetMainCaption("Kelvane停止中");
  for (int i = 0; i < SLOT_COUNT; ++i)
    Controls().AddEntry(dialog, IDC_SLOT_LIST, kSlotLabels[i]);
  Controls().SelectEntry(dialog, IDC_SLOT_LIST, CurrentSlot);
  // The folder fields hold what fits a path; the byte test of the field commands catches the
  // rest (a character of Japanese text takes two bytes).
  Controls().LimitText(dialog, IDC_BACKUP, TEXT_CAPACITY - 1);
  Controls().LimitText(dialog, IDC_STORE, TEXT_CAPACITY - 1);
  ShowSlot(dialog, CurrentSlot);
  Controls().AcceptDrops(dialog, true);
}

void ShowSlot(WindowHandle dialog, int slot) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  ui::DialogControls& controls = Controls();
  // Each text set here comes back through its field's command, into this same slot.
  controls.SelectEntry(dialog, IDC_SLOT_LIST, slot);
  controls.SetText(dialog, IDC_BACKUP, JobTable[slot].Backup);
  controls.SetText(dialog, IDC_STORE, JobTable[slot].Store);
  controls.SetText(dialog, IDC_TITLE, JobTable[slot].Title);
  controls.SetText(dialog, IDC_COMMENT, JobTable[slot].Comment);
  controls.SetText(dialog, IDC_WILDNAME, JobTable[slot].WildName);
  controls.SetText(dialog, IDC_HOUR, JobTable[slot].Hour);
  controls.SetText(dialog, IDC_MINUTE, JobTable[slot].Minute);
  const JobSlot& shown = JobTable[slot];
  controls.SetCheck(dialog, IDC_HOLD, shown.Stop == 1);
  controls.SetCheck(dialog, IDC_NEWER_ONLY, shown.Update == 1);
  controls.SetCheck(dialog, IDC_OVERWRITE_ALL, shown.Update != 1);
  controls.SetCheck(dialog, IDC_RUN_AT_END, shown.WinEnd == 1);
  // One slot that is not a once-only job is enough to rule the shutdown out.
  for (const JobSlot& any : JobTable) {
    if (any.Every < 2) {
      ShutdownAfterOnce = 0;
      controls.Enable(dialog, IDC_SHUTDOWN, false);
    }
  }
  controls.SetCheck(dialog, IDC_SHUTDOWN, ShutdownAfterOnce == 1);
  for (int k = 0; k < DAY_COUNT; ++k)
    controls.SetCheck(dialog, IDC_SUNDAY + k, shown.Days[k] == 1);
  CheckRadios(dialog, 0, 0, 0);
  if (shown.Every == 1) {
    CheckRadios(dialog, 1, 0, 0);
    EnableDayBoxes(dialog, false);
  } else if (shown.Every >= 2) {
    CheckRadios(dialog, 0, 0, 1);
    EnableDayBoxes(dialog, false);
  } else if (shown.Every == 0) {
    CheckRadios(dialog, 0, 1, 0);
    EnableDayBoxes(dialog, true);
  }
}

int CheckStartTime(WindowHandle dialog, int slot) {
  int32_t hour = ParseDecimal(JobTable[slot].Hour);
  int32_t minute = ParseDecimal(JobTable[slot].Minute);
  if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59)
    return 1;
  Tell(dialog, "時間設定が矛盾してます", platform::kButtonsOk);
  return 0;
}

int ValidateSlot(WindowHandle dialog) {
  // Before the folder is made: a cut path would make a folder the user never named.
  if (BackupCut() || StoreCut()) {
    Tell(dialog, "フォルダ名が長すぎます", platform::kButtonsOk);
    return 0;
  }
  if (EnsureStoreFolder(dialog, CurrentSlot) == 0)
    return 0;
  return CheckStartTime(dialog, CurrentSlot);
}

namespace {

struct EditField {
  int id;
  char* (*field)(JobSlot&);
  int capacity;
  bool resets_done;
};

// The edit fields, their slot fields and buffers, and whether a change lets the job run again.
const EditField kEditFields[] = {
    {IDC_BACKUP, [](JobSlot& s) { return s.Backup; }, TEXT_CAPACITY, false},
    {IDC_STORE, [](JobSlot& s) { return s.Store; }, TEXT_CAPACITY, false},
    {IDC_HOUR, [](JobSlot& s) { return s.Hour; }, TIME_CAPACITY, false},
    {IDC_MINUTE, [](JobSlot& s) { return s.Minute; }, TIME_CAPACITY, true},
    {IDC_TITLE, [](JobSlot& s) { return s.Title; }, TEXT_CAPACITY, true},
    {IDC_COMMENT, [](JobSlot& s) { return s.Comment; }, TEXT_CAPACITY, true},
    {IDC_WILDNAME, [](JobSlot& s) { return s.WildName; }, WILDNAME_CAPACITY, true},
};

bool EditCommand(WindowHandle dialog, int id) {
  for (const EditField& edit : kEditFields) {
    if (edit.id != id)
      continue;
    char* field = edit.field(Shown());
    if (!ReadField(dialog, id, field, edit.capacity)) {
      if (id == IDC_BACKUP)
        CopyText(cut_backup[CurrentSlot], field);
      if (id == IDC_STORE)
        CopyText(cut_store[CurrentSlot], field);
    }
    if (edit.resets_done)
      Shown().Done = 0;
    return true;
  }
  return false;
}

void ScheduleCommand(WindowHandle dialog, int id) {
  ui::DialogControls& controls = Controls();
  if (id == IDC_DAILY) {
    CheckRadios(dialog, 1, 0, 0);
    Shown().Every = 1;
    EnableDayBoxes(dialog, false);
    controls.Enable(dialog, IDC_SHUTDOWN, false);
  } else if (id == IDC_WEEKDAYS) {
    CheckRadios(dialog, 0, 1, 0);
    Shown().Every = 0;
    EnableDayBoxes(dialog, true);
    controls.Enable(dialog, IDC_SHUTDOWN, false);
  } else {
    CheckRadios(dialog, 0, 0, 1);
    Shown().Every = 2;
    EnableDayBoxes(dialog, false);
    if (ShutdownAfterOnce == 1 || !AnySlotNotOnce())
      controls.Enable(dialog, IDC_SHUTDOWN, true);
  }
}

void UpdateCommand(WindowHandle dialog, int id) {
  Shown().Update = id == IDC_NEWER_ONLY ? 1 : 0;
  Controls().SetCheck(dialog, IDC_NEWER_ONLY, id == IDC_NEWER_ONLY);
  Controls().SetCheck(dialog, IDC_OVERWRITE_ALL, id != IDC_NEWER_ONLY);
}

void Toggle(WindowHandle dialog, int id, int32_t& value) {
  if (value == 1) {
    Controls().SetCheck(dialog, id, false);
    value = 0;
  } else {
    Controls().SetCheck(dialog, id, true);
    value = 1;
  }
}

void ShutdownCommand(WindowHandle dialog) {
  if (ShutdownAfterOnce == 0 && AnySlotNotOnce()) {
    Tell(dialog, "変更できません。１回以外の指定があります", platform::kButtonsOk);
    return;
  }
  Toggle(dialog, IDC_SHUTDOWN, ShutdownAfterOnce);
}

void MoveSlot(WindowHandle dialog, int step) {
  if (ValidateSlot(dialog) == 0)
    return;
  CurrentSlot = (CurrentSlot + step + SLOT_COUNT) % SLOT_COUNT;
  ShowSlot(dialog, CurrentSlot);
}

void ListCommand(WindowHandle dialog) {
  int selected = Controls().SelectedEntry(dialog, IDC_SLOT_LIST);
  if (selected < 0 || selected >= SLOT_COUNT)
    return;
  CurrentSlot = selected;
  ShowSlot(dialog, CurrentSlot);
}

void ClearCommand(WindowHandle dialog) {
  ui::DialogControls& controls = Controls();
  // Each text comes back through its field's command, which also sets Done to 0.
  Shown().Backup[0] = 0;
  controls.SetText(dialog, IDC_BACKUP, "");
  Shown().Store[0] = 0;
  controls.SetText(dialog, IDC_STORE, "");
  Shown().Title[0] = 0;
  controls.SetText(dialog, IDC_TITLE, "");
  Shown().Comment[0] = 0;
  controls.SetText(dialog, IDC_COMMENT, "");
  CopyText(Shown().WildName, "*.*");
  controls.SetText(dialog, IDC_WILDNAME, Shown().WildName);
  // Only Sunday: the other day flags stay as they are.
  Shown().Days[0] = 0;
  controls.SetCheck(dialog, IDC_SUNDAY, false);
  Shown().Stop = 0;
  controls.SetCheck(dialog, IDC_HOLD, false);
  Shown().WinEnd = 0;
  controls.SetCheck(dialog, IDC_RUN_AT_END, false);
}

// The refusals that run now and restore share. Any Stop above 0 holds the job: the backup run and
// the restore would do nothing for it, so the user is told rather than asked.
bool RefuseHeldOrIncomplete(WindowHandle dialog) {
  if (IsSlotHeld(CurrentSlot)) {
    Tell(dialog, "保留中です", platform::kButtonsOk);
    return true;
  }
  if (!IsSlotComplete(CurrentSlot)) {
    Tell(dialog, "指定が不完全です", platform::kButtonsOk);
    return true;
  }
  return false;
}

void RunNowCommand(WindowHandle dialog) {
  if (ValidateSlot(dialog) == 0 || RefuseHeldOrIncomplete(dialog))
    return;
  if (Tell(dialog, "バックアップを実行します。いいですか？", platform::kButtonsYesNo) ==
      platform::kAnswerYes)
    RunBackup(dialog, CurrentSlot, 0);
}

void RestoreCommand(WindowHandle dialog) {
  if (RefuseHeldOrIncomplete(dialog))
    return;
  // Restore makes the source folder: never one whose typed name was cut.
  if (BackupCut()) {
    Tell(dialog, "フォルダ名が長すぎます", platform::kButtonsOk);
    return;
  }
  if (Tell(dialog, "リストアを実行します。いいですか？", platform::kButtonsYesNo) ==
      platform::kAnswerYes)
    RunRestore(dialog, CurrentSlot);
}

void ExplorerCommand() {
  if (Controls().ExplorerRunning()) {
    Tell(nullptr, "エクスプローラは既に起動してます", platform::kButtonsOk);
    return;
  }
  Controls().StartExplorer();
}

void Help(WindowHandle dialog, ui::HelpCommand command) {
  char path[HELP_PATH_CAPACITY];
  ComposeHelpPath(path);
  Controls().Help(dialog, path, command);
}

void OkCommand(WindowHandle dialog) {
  if (ValidateSlot(dialog) == 0)
    return;
  TickPaused = 0;
  DialogOpen = 0;
  WriteSettings();
  Controls().AcceptDrops(dialog, false);
  Help(dialog, ui::HelpCommand::kQuit);
  Controls().EndDialog(dialog, kIdOk);
  platform::CurrentUser().SetMainCaption("Kelvane作動中");
}

void CancelCommand(WindowHandle dialog) {
  WriteSettings();
  Controls().AcceptDrops(dialog, false);
  Help(dialog, ui::HelpCommand::kQuit);
  Controls().EndDialog(dialog, 0);
  Controls().PostQuit(0);
}

}  // namespace

bool SettingsCommand(WindowHandle dialog, int id) {
  if (EditCommand(dialog, id))
    return true;
  if (id >= IDC_SUNDAY && id <= IDC_SATURDAY) {
    Toggle(dialog, id, Shown().Days[id - IDC_SUNDAY]);
    return true;
  }
  switch (id) {
    case IDC_DAILY:
    case IDC_WEEKDAYS:
    case IDC_ONCE:
      ScheduleCommand(dialog, id);
      return true;
    case IDC_NEWER_ONLY:
    case IDC_OVERWRITE_ALL:
      UpdateCommand(dialog, id);
      return true;
    case IDC_HOLD:
      Toggle(dialog, id, Shown().Stop);
      return true;
    case IDC_RUN_AT_END:
      Toggle(dialog, id, Shown().WinEnd);
      return true;
    case IDC_SHUTDOWN:
      ShutdownCommand(dialog);
      return true;
    case IDC_NEXT:
      MoveSlot(dialog, 1);
      return true;
    case IDC_PREVIOUS:
      MoveSlot(dialog, -1);
      return true;
    case IDC_SLOT_LIST:
      ListCommand(dialog);
      return true;
    case IDC_CLEAR:
      ClearCommand(dialog);
      return true;
    case IDC_RESULT:
      ShowResult(CurrentSlot);
      return true;
    case IDC_RUN_NOW:
      RunNowCommand(dialog);
      return true;
    case IDC_RESTORE:
      RestoreCommand(dialog);
      return true;
    case IDC_EXPLORER:
      ExplorerCommand();
      return true;
    case IDC_HELP_BUTTON:
      Help(dialog, ui::HelpCommand::kContents);
      return true;
    case kIdOk:
      OkCommand(dialog);
      return true;
    case kIdCancel:
      CancelCommand(dialog);
      return true;
    default:
      return false;
  }
}
