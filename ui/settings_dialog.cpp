// The settings dialog: display, the checks that guard a slot, and the commands of its controls.
// Every control writes straight into the slot on display, CurrentSlot; there is no copy to apply.

#include "ui/settings_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "backup/backup_run.h"
#include "backup/restore.h"
#include "backup/result_report.h"
#include "jobs/job_files.h"
#include "jobs/job_table.h"
#include "jobs/program_texts.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "platform/shift_jis.h"
#include "platform/user.h"
#include "ui/dialog_controls.h"
#include "ui/settings_dialog_ids.h"

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// The slot list's labels: slot index i is the digit i + 1.
constexpr char kSlotLabels[SLOT_COUNT][2] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};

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
    if (slot.Every < kEveryOnce)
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

enum class FieldKind { kWhole, kCut, kTime };

struct EditField {
  int id;
  char* (*field)(JobSlot&);
  int capacity;
  bool resets_done;
  FieldKind kind;    // kCut: a Comment or WildName too long is cut, at a character's end
  const char* name;  // as the dialog's labels call it
};

// The edit fields, their slot fields and buffers, and whether a change lets the job run again.
const EditField kEditFields[] = {
    {IDC_BACKUP, [](JobSlot& s) { return s.Backup; }, TEXT_CAPACITY, false, FieldKind::kWhole,
     "対象フォルダ"},
    {IDC_STORE, [](JobSlot& s) { return s.Store; }, TEXT_CAPACITY, false, FieldKind::kWhole,
     "保存フォルダ"},
    {IDC_HOUR, [](JobSlot& s) { return s.Hour; }, TIME_CAPACITY, false, FieldKind::kTime, "時"},
    {IDC_MINUTE, [](JobSlot& s) { return s.Minute; }, TIME_CAPACITY, true, FieldKind::kTime, "分"},
    {IDC_TITLE, [](JobSlot& s) { return s.Title; }, TEXT_CAPACITY, true, FieldKind::kWhole,
     "保存名"},
    {IDC_COMMENT, [](JobSlot& s) { return s.Comment; }, TEXT_CAPACITY, true, FieldKind::kCut,
     "コメント"},
    {IDC_WILDNAME, [](JobSlot& s) { return s.WildName; }, WILDNAME_CAPACITY, true, FieldKind::kCut,
     "拡張子指定"},
};
static_assert(sizeof kEditFields / sizeof kEditFields[0] == kEditFieldCount,
              "EditRefusals (jobs/run_state.h) has a refusal for each edit field");

// ShownTextRefused is read outside the dialog too: the backups at the end of the session leave
// the slot on display out while it is 1 (app/session_end.cpp).
void NoteRefusals() {
  ShownTextRefused = 0;
  for (Refusal refusal : EditRefusals) {
    if (refusal != Refusal::kNone)
      ShownTextRefused = 1;
  }
}

void ForgetRefusals() {
  for (Refusal& refusal : EditRefusals)
    refusal = Refusal::kNone;
  NoteRefusals();
}

// Takes the control's whole text into the slot field when it can be stored as typed.
Refusal TakeText(const EditField& edit, const std::string& text, bool all_mapped, char* field) {
  if (edit.kind == FieldKind::kTime) {
    bool taken = all_mapped && TimeFieldText(text.c_str(), field, edit.capacity);
    return taken ? Refusal::kNone : Refusal::kNotATime;
  }
  if (!all_mapped)
    return Refusal::kUnmapped;
  if (text.size() >= static_cast<size_t>(edit.capacity) && edit.kind == FieldKind::kWhole)
    return Refusal::kTooLong;
  platform::CopyShiftJis(text, field, static_cast<size_t>(edit.capacity));
  return Refusal::kNone;
}

void TellRefusal(WindowHandle dialog, const EditField& edit, Refusal refusal) {
  char text[TEXT_CAPACITY];
  switch (refusal) {
    case Refusal::kNone:
      return;
    case Refusal::kTooLong:
      CopyText(text, edit.id == IDC_TITLE ? "保存名が長すぎます" : "フォルダ名が長すぎます");
      break;
    case Refusal::kUnmapped:
      std::snprintf(text, sizeof text, "%sにシフトJISで表せない文字があります", edit.name);
      break;
    case Refusal::kNotATime:
      CopyText(text, "時間設定が矛盾してます");
      break;
  }
  Tell(dialog, text, platform::kButtonsOk);
}

// True when every field shows what the slot holds; else false, after telling the user of the
// first field that does not.
bool CheckShownTexts(WindowHandle dialog) {
  for (int row = 0; row < kEditFieldCount; ++row) {
    if (EditRefusals[row] != Refusal::kNone) {
      TellRefusal(dialog, kEditFields[row], EditRefusals[row]);
      return false;
    }
  }
  return true;
}

// True when the slot's Title can name its three files in Store; else false, after telling the
// user.
bool CheckJobFiles(WindowHandle dialog) {
  const JobSlot& job = Shown();
  const char* text = nullptr;
  switch (FindFileNameFault(job.Title)) {
    case FileNameFault::kNone:
      break;
    case FileNameFault::kCharacter:
      text = "保存名に使えない文字があります（\\ / : * ? \" < > | や制御文字）";
      break;
    case FileNameFault::kEnding:
      text = "保存名の最後に「.」や空白は使えません";
      break;
    case FileNameFault::kReservedName:
      text = "保存名にCON、PRN、AUX、NUL、COM1～COM9、LPT1～LPT9は使えません";
      break;
  }
  if (text == nullptr && job.Title[0] != 0 && job.Store[0] != 0 &&
      !JobFilePathsFit(job.Store, job.Title))
    text = "保存フォルダと保存名を合わせたファイル名が長すぎます";
  if (text == nullptr)
    return true;
  Tell(dialog, text, platform::kButtonsOk);
  return false;
}

// What every way of leaving the slot asks, whether or not it checks the time and the folder.
bool CanLeaveShownSlot(WindowHandle dialog) {
  return CheckShownTexts(dialog) && CheckJobFiles(dialog);
}

}  // namespace

void TellDropRefused(WindowHandle dialog, int id, bool all_mapped) {
  for (const EditField& edit : kEditFields) {
    if (edit.id == id)
      TellRefusal(dialog, edit, all_mapped ? Refusal::kTooLong : Refusal::kUnmapped);
  }
}

void ForgetShownRefusals() {
  ForgetRefusals();
}

void ComposeHelpPath(char (&path)[HELP_PATH_CAPACITY]) {
  CopyText(path, StartFolder);
  AppendText(path, "\\KELVANE.HLP");
}

void InitSettingsDialog(WindowHandle dialog) {
  ForgetRefusals();
  // The open dialog holds the schedule check (app/schedule_tick.cpp) until OK hands it back, and
  // DialogOpen tells the main window and the session end that edits may be in memory.
  TickPaused = 1;
  DialogOpen = 1;
  platform::CurrentUser().SetMainCaption(kStoppedCaption);
  for (int i = 0; i < SLOT_COUNT; ++i)
    Controls().AddEntry(dialog, IDC_SLOT_LIST, kSlotLabels[i]);
  Controls().SelectEntry(dialog, IDC_SLOT_LIST, CurrentSlot);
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
  // One slot that is not a once-only job is enough to rule the shutdown out. Showing a slot then
  // clears ShutdownAfterOnce itself, not only its box: the schedule check (app/schedule_tick.cpp)
  // no longer shuts the computer down after the once-only jobs.
  for (const JobSlot& any : JobTable) {
    if (any.Every < kEveryOnce) {
      ShutdownAfterOnce = 0;
      controls.Enable(dialog, IDC_SHUTDOWN, false);
    }
  }
  controls.SetCheck(dialog, IDC_SHUTDOWN, ShutdownAfterOnce == 1);
  for (int k = 0; k < DAY_COUNT; ++k)
    controls.SetCheck(dialog, IDC_SUNDAY + k, shown.Days[k] == 1);
  CheckRadios(dialog, 0, 0, 0);
  if (shown.Every == kEveryDay) {
    CheckRadios(dialog, 1, 0, 0);
    EnableDayBoxes(dialog, false);
  } else if (shown.Every >= kEveryOnce) {
    CheckRadios(dialog, 0, 0, 1);
    EnableDayBoxes(dialog, false);
  } else if (shown.Every == kEveryMarkedDays) {
    CheckRadios(dialog, 0, 1, 0);
    EnableDayBoxes(dialog, true);
  }
}

bool CheckStartTime(WindowHandle dialog, int slot) {
  int32_t hour = ParseDecimal(JobTable[slot].Hour);
  int32_t minute = ParseDecimal(JobTable[slot].Minute);
  if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59)
    return true;
  Tell(dialog, "時間設定が矛盾してます", platform::kButtonsOk);
  return false;
}

bool ValidateSlot(WindowHandle dialog) {
  // Before the folder is made: a refused path would make a folder the user never named.
  if (!CanLeaveShownSlot(dialog))
    return false;
  if (!EnsureStoreFolder(dialog, CurrentSlot))
    return false;
  return CheckStartTime(dialog, CurrentSlot);
}

namespace {

bool EditCommand(WindowHandle dialog, int id) {
  for (int row = 0; row < kEditFieldCount; ++row) {
    const EditField& edit = kEditFields[row];
    if (edit.id != id)
      continue;
    std::string text;
    bool all_mapped = Controls().GetText(dialog, id, text);
    std::string before = edit.field(Shown());
    EditRefusals[row] = TakeText(edit, text, all_mapped, edit.field(Shown()));
    NoteRefusals();
    // An edit of such a field re-arms the slot for the schedule check, which sets Done again
    // when it starts the job (app/schedule_tick.cpp).
    // A result kept in memory belongs to the job's files; another Title or Store is another job.
    if ((id == IDC_TITLE || id == IDC_STORE) && before != edit.field(Shown()))
      ForgetUnstoredResult(CurrentSlot);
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
    Shown().Every = kEveryDay;
    EnableDayBoxes(dialog, false);
    controls.Enable(dialog, IDC_SHUTDOWN, false);
  } else if (id == IDC_WEEKDAYS) {
    CheckRadios(dialog, 0, 1, 0);
    Shown().Every = kEveryMarkedDays;
    EnableDayBoxes(dialog, true);
    controls.Enable(dialog, IDC_SHUTDOWN, false);
  } else {
    CheckRadios(dialog, 0, 0, 1);
    Shown().Every = kEveryOnce;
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
  if (!ValidateSlot(dialog))
    return;
  CurrentSlot = (CurrentSlot + step + SLOT_COUNT) % SLOT_COUNT;
  ShowSlot(dialog, CurrentSlot);
}

void ListCommand(WindowHandle dialog) {
  int selected = Controls().SelectedEntry(dialog, IDC_SLOT_LIST);
  if (selected < 0 || selected >= SLOT_COUNT)
    return;
  if (selected == CurrentSlot && ShownTextRefused == 1)
    return;  // showing the slot again would put back over the field what the user typed
  if (selected != CurrentSlot) {
    // The list goes back first: a notification raised while the message is up finds it there.
    Controls().SelectEntry(dialog, IDC_SLOT_LIST, CurrentSlot);
    if (!CanLeaveShownSlot(dialog))
      return;
  }
  CurrentSlot = selected;
  ShowSlot(dialog, CurrentSlot);
}

void ClearCommand(WindowHandle dialog) {
  ui::DialogControls& controls = Controls();
  ForgetUnstoredResult(CurrentSlot);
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
  if (!ValidateSlot(dialog) || RefuseHeldOrIncomplete(dialog))
    return;
  if (Tell(dialog, "バックアップを実行します。いいですか？", platform::kButtonsYesNo) ==
      platform::kAnswerYes)
    RunBackup(dialog, CurrentSlot, 0);
}

void RestoreCommand(WindowHandle dialog) {
  if (RefuseHeldOrIncomplete(dialog))
    return;
  // Restore makes the source folder: never one other than the field shows.
  if (!CanLeaveShownSlot(dialog))
    return;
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

constexpr const char* kWriteFailedKept =
    "変更は消えずに残っています。次にこの画面を閉じるときにもう一度書き込みます。";
constexpr const char* kWriteFailedEnd = "このまま終了すると変更は失われます。終了しますか？";

void OkCommand(WindowHandle dialog) {
  if (!ValidateSlot(dialog))
    return;
  // Hands the schedule check back (InitSettingsDialog or the main window held it).
  TickPaused = 0;
  DialogOpen = 0;
  // The schedule goes on with the edits in memory; the next close of the dialog tries again.
  if (!WriteSettings())
    TellSettingsWriteFailed(dialog, kWriteFailedKept, platform::kButtonsOk);
  Controls().AcceptDrops(dialog, false);
  Help(dialog, ui::HelpCommand::kQuit);
  Controls().EndDialog(dialog, kIdOk);
  platform::CurrentUser().SetMainCaption(kSchedulingCaption);
}

void CancelCommand(WindowHandle dialog) {
  // Nothing the user typed is dropped without a word: a text the slot could not take keeps the
  // dialog open, and so does a failed write unless the user chooses to end all the same.
  if (!CheckShownTexts(dialog))
    return;
  if (!WriteSettings() && TellSettingsWriteFailed(dialog, kWriteFailedEnd,
                                                  platform::kButtonsYesNo) != platform::kAnswerYes)
    return;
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
