// The settings dialog's procedure: it turns messages into the dialog's operations and fetches
// what a drop carries. Everything it decides is in settings_dialog.cpp and drop_files.cpp.

#include "ui/settings_dialog_win.h"

#include <shellapi.h>

#include <string>

#include "platform/text_win.h"
#include "ui/settings_dialog.h"
#include "ui/settings_dialog_ids.h"

namespace {

void HandleDrop(HWND dialog, HDROP drop) {
  // Only the first item counts. It is fetched whole, so that a path too long for a field is seen
  // as such rather than cut into another name.
  UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  if (length > 0 && DragQueryFileW(drop, 0, wide.data(), length + 1) == length) {
    POINT point = {};
    DragQueryPoint(drop, &point);
    // A name with a character that code page 932 lacks would come out with "?" in its place:
    // the name of no folder the user dropped. The drop tells the user so.
    bool all_mapped = true;
    std::string path = platform::Cp932FromWide(std::wstring_view(wide.c_str(), length),
                                               platform::Unmapped::kQuestionMark, &all_mapped);
    DropFile(dialog, path.c_str(), point.x, point.y, all_mapped);
  }
  DragFinish(drop);
}

// The hour and minute fields are 12 dialog units wide: with the margins the edit control takes
// from a Japanese font, two digits would not fit and would show cut.
void ShowTimeFieldsWhole(HWND dialog) {
  for (int id : {IDC_HOUR, IDC_MINUTE})
    SendDlgItemMessageW(dialog, id, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                        MAKELPARAM(0, 0));
}

}  // namespace

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) noexcept {
  switch (message) {
    case WM_INITDIALOG:
      ShowTimeFieldsWhole(dialog);
      InitSettingsDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      // Every notification of a control runs its command: only the identifier counts.
      return SettingsCommand(dialog, LOWORD(wparam)) ? TRUE : FALSE;
    case WM_DROPFILES:
      HandleDrop(dialog, reinterpret_cast<HDROP>(wparam));
      return TRUE;
    default:
      return FALSE;
  }
}
