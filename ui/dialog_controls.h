#pragma once
// The settings dialog's window as the portable core meets it: the texts, check marks, enabled
// states and list of its controls, addressed by identifier, and the few calls on the dialog as a
// whole (drop target, help, Explorer, ending). On Windows these are the real controls; the native
// tests put a fake in their place that answers a text change with the field's command, as an
// edit control's change notification does.

#include <string>

#include "platform/window_handle.h"

namespace ui {

enum class HelpCommand { kContents, kQuit };

class DialogControls {
 public:
  virtual ~DialogControls() = default;

  // Sets the text of a control (Shift_JIS). An edit control reports the change to the dialog.
  virtual void SetText(WindowHandle dialog, int id, const char* text) = 0;
  // The control's whole text in Shift_JIS, however long, so that the caller sees what does not
  // fit its field. False when a character of it has no Shift_JIS form ("?" stands in its place).
  virtual bool GetText(WindowHandle dialog, int id, std::string& text) = 0;
  virtual void SetCheck(WindowHandle dialog, int id, bool checked) = 0;
  virtual void Enable(WindowHandle dialog, int id, bool enabled) = 0;

  // The slot list: entries are added at the end of the list (it sorts them), one is selected.
  virtual void AddEntry(WindowHandle dialog, int id, const char* text) = 0;
  virtual void SelectEntry(WindowHandle dialog, int id, int index) = 0;
  // The selected entry's index; -1 when none is selected.
  virtual int SelectedEntry(WindowHandle dialog, int id) = 0;

  virtual void AcceptDrops(WindowHandle dialog, bool accept) = 0;
  // Opens or closes the help file path (Shift_JIS) for the dialog.
  virtual void Help(WindowHandle dialog, const char* path, HelpCommand command) = 0;
  // A top-level Explorer window exists.
  virtual bool ExplorerRunning() = 0;
  // Starts the Windows folder's Explorer; false when it could not be started.
  virtual bool StartExplorer() = 0;
  virtual void EndDialog(WindowHandle dialog, int result) = 0;
  // Asks the program's message loop to end with exit code.
  virtual void PostQuit(int code) = 0;
};

// The controls in use: the real ones on Windows; natively a stand-in that does nothing and reads
// empty texts, until a test installs its own.
DialogControls& CurrentControls();

// Installs controls (null puts the default back) and returns the one it replaces.
DialogControls* UseControls(DialogControls* controls);

}  // namespace ui
