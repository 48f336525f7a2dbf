#pragma once
// Controls in memory for the dialog's native tests. Setting an edit field's text reports the
// change to the dialog at once, as a single-line edit control's EN_CHANGE does.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "jobs/text_fields.h"
#include "ui/dialog_controls.h"
#include "ui/settings_dialog.h"
#include "platform/seam.h"

namespace ui_test {

struct HelpCall {
  std::string path;
  ui::HelpCommand command;
};

class FakeControls final : public ui::DialogControls {
 public:
  void SetText(WindowHandle dialog, int id, const char* text) override {
    texts[id] = text;
    unmapped.erase(id);  // the program's own texts are Shift_JIS
    if (id >= 1001 && id <= 1007)
      SettingsCommand(dialog, id);
  }
  bool GetText(WindowHandle, int id, std::string& text) override {
    text = texts[id];
    return unmapped.count(id) == 0;
  }
  void SetCheck(WindowHandle, int id, bool checked) override { checks[id] = checked; }
  void Enable(WindowHandle, int id, bool is_enabled) override { enabled[id] = is_enabled; }
  void AddEntry(WindowHandle, int, const char* text) override { entries.push_back(text); }
  void SelectEntry(WindowHandle, int, int index) override { selected = index; }
  int SelectedEntry(WindowHandle, int) override { return selected; }
  void AcceptDrops(WindowHandle, bool accept) override { accepting_drops = accept; }
  void Help(WindowHandle, const char* path, ui::HelpCommand command) override {
    help_calls.push_back({path, command});
  }
  bool ExplorerRunning() override { return explorer_running; }
  bool StartExplorer() override {
    ++explorer_starts;
    return true;
  }
  void EndDialog(WindowHandle, int result) override { end_results.push_back(result); }
  void PostQuit(int code) override { quit_codes.push_back(code); }

  // A user typing into an edit field: the text, then its change notification.
  void Type(WindowHandle dialog, int id, const std::string& text) {
    SetText(dialog, id, text.c_str());
  }
  // Typing a character that Shift_JIS lacks ("Café"): the control holds it, and its Shift_JIS
  // form has "?" in its place.
  void TypeUnmapped(WindowHandle dialog, int id, const std::string& text_with_question_mark) {
    texts[id] = text_with_question_mark;
    unmapped.insert(id);
    SettingsCommand(dialog, id);
  }
  bool Checked(int id) { return checks[id]; }
  bool Enabled(int id) { return enabled.count(id) == 0 || enabled[id]; }  // controls start enabled

  std::map<int, std::string> texts;
  std::set<int> unmapped;  // fields whose text has a character without a Shift_JIS form
  std::map<int, bool> checks;
  std::map<int, bool> enabled;
  std::vector<std::string> entries;
  int selected = -1;
  bool accepting_drops = false;
  std::vector<HelpCall> help_calls;
  bool explorer_running = false;
  int explorer_starts = 0;
  std::vector<int> end_results;
  std::vector<int> quit_codes;
};

using ScopedControls = platform::Scoped<&ui::UseControls>;

}  // namespace ui_test
