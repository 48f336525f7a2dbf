/*
 * Shows a running command's activity, current name and share of bytes done in a small window.
 * CreateProgressWindow registers the class, builds the window with its two labels and bar, and
 * hands a heap-allocated ProgressState to the window's user data, where the window procedure finds
 * it again. A timer then copies values from the shared CommandProgress into the controls, while
 * the close box only sets its cancel flag. The CommandProgress is borrowed, so it must outlive the
 * window. The window's thread has to dispatch messages, or neither the timer nor the close box has
 * an effect.
 */
#include "archiver/dll/progress_win.h"

#include <commctrl.h>

#include <memory>
#include <string>

#include "platform/text_win.h"

namespace unlha32 {
namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;
constexpr int kBarRange = 1000;
constexpr int kClientWidth = 380;
constexpr int kClientHeight = 104;
constexpr int kMargin = 12;
constexpr int kLineHeight = 20;
constexpr wchar_t kCaption[] = L"アーカイバ";

// Lives from CreateProgressWindow until WM_NCDESTROY. The font belongs to this state; progress
// does not.
struct ProgressState {
  lzh::CommandProgress* progress = nullptr;
  HWND name_label = nullptr;
  HWND bar = nullptr;
  HFONT font = nullptr;
  std::string shown_name;
};

// Looks the module up by an address inside this code, which gives the DLL's own handle rather than
// the program's. The reference count is left unchanged, so there is nothing to free afterwards.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// Null while CreateWindowExW is still sending its first messages, and again once WM_NCDESTROY has
// cleared the slot, so handlers have to check it.
ProgressState* StateOf(HWND window) {
  return reinterpret_cast<ProgressState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Refresh(ProgressState& state) {
  std::string name = state.progress->Current();
  // The label is set only when the name changes, which spares it a repaint at every tick.
  if (name != state.shown_name) {
    state.shown_name = name;
    SetWindowTextW(state.name_label,
                   platform::WideFromUtf8(name, platform::Invalid::kReplace).c_str());
  }
  uint64_t total = state.progress->total_bytes.load();
  uint64_t done = state.progress->done_bytes.load();
  int position = 0;
  // A total of 0 leaves the bar empty and avoids dividing by zero. Otherwise done is capped at
  // total: 3,000 of 12,000 bytes gives 3,000 * 1000 / 12,000 = 250, a quarter of the range.
  if (total > 0) {
    position = static_cast<int>((done < total ? done : total) * kBarRange / total);
  }
  SendMessageW(state.bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// The close box asks the command to stop; the window goes away with its command, not before.
void AskToStop(HWND window, ProgressState* state) {
  if (state == nullptr) {
    return;
  }
  state->progress->cancel = true;
  // Greys the close box, since one request is enough.
  EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam == kRefreshTimer && StateOf(window) != nullptr) {
        Refresh(*StateOf(window));
      }
      return 0;
    case WM_CLOSE:
      AskToStop(window, StateOf(window));
      // Returning here keeps WM_CLOSE from DefWindowProcW, which would destroy the window.
      return 0;
    // The last message a window receives. Its child controls are already gone, so nothing uses the
    // font any more when it is deleted.
    case WM_NCDESTROY: {
      ProgressState* state = StateOf(window);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (state != nullptr) {
        if (state->font != nullptr) {
          DeleteObject(state->font);
        }
        delete state;
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The window procedure is called from the system's frames: nothing may be thrown through them.
LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  try {
    return HandleMessage(window, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(window, message, wparam, lparam);  // a refresh without memory: skipped
  }
}

// A class left registered by an earlier window counts as success, so this can run before each
// creation.
bool RegisterProgressClass(HINSTANCE module) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = ProgressProc;
  window_class.hInstance = module;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kProgressClass;
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The caller owns the font. On null, MakeChild leaves the controls with their default one.
HFONT MessageFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    return nullptr;
  }
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Over the owner when it can be seen; a minimised or hidden owner (the resident window) puts the
// window in the middle of the work area instead.
POINT WindowPosition(HWND owner, int width, int height) {
  RECT area = {};
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) {
    GetWindowRect(owner, &area);
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  // Centres on the area: with edges 0 and 1920 and a width of 400, the left edge is 0 + 1520 / 2 =
  // 760.
  POINT position = {area.left + (area.right - area.left - width) / 2,
                    area.top + (area.bottom - area.top - height) / 2};
  return position;
}

HWND MakeChild(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int y,
               HFONT font) {
  HWND child = CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, kMargin, y,
                               kClientWidth - 2 * kMargin, kLineHeight, parent, nullptr,
                               ThisModule(), nullptr);
  if (child != nullptr && font != nullptr) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return child;
}

}  // namespace

HWND CreateProgressWindow(HWND owner, const wchar_t* activity, lzh::CommandProgress* progress) {
  HINSTANCE module = ThisModule();
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  if (progress == nullptr || !RegisterProgressClass(module)) {
    return nullptr;
  }
  DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER | WS_SYSMENU;  // the close box stops the command
  DWORD ex_style = WS_EX_DLGMODALFRAME;
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  // Grows the wanted client area by caption and borders. The left and top edges become negative,
  // hence the subtractions below.
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  POINT position = WindowPosition(owner, width, height);
  // Held by the unique_ptr until the window exists, so a failed creation frees it.
  auto state = std::make_unique<ProgressState>();
  state->progress = progress;
  HWND window = CreateWindowExW(ex_style, kProgressClass, kCaption, style, position.x, position.y,
                                width, height, owner, nullptr, module, nullptr);
  if (window == nullptr) {
    return nullptr;
  }
  state->font = MessageFont();
  // The three rows start at y = 12, 36 and 68; the bar ends at 88, inside the client height of
  // 104.
  MakeChild(window, L"STATIC", activity, SS_LEFT | SS_NOPREFIX, kMargin, state->font);
  state->name_label = MakeChild(window, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS,
                                kMargin + kLineHeight + 4, state->font);
  state->bar = MakeChild(window, PROGRESS_CLASSW, L"", 0, kMargin + 2 * kLineHeight + 16, nullptr);
  SendMessageW(state->bar, PBM_SETRANGE32, 0, kBarRange);
  // From here the window owns its state and frees it in WM_NCDESTROY.
  ProgressState* owned = state.release();
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned));
  // Fills in the first values before the window is shown, without waiting for a tick.
  Refresh(*owned);
  SetTimer(window, kRefreshTimer, kRefreshMs, nullptr);
  // Shown without taking the focus: a scheduled backup must not steal the keyboard from the user.
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  return window;
}

// Must run on the thread that created the window, as DestroyWindow requires. Destroying it sends
// WM_NCDESTROY, which frees the state.
void DestroyProgressWindow(HWND window) {
  if (window != nullptr && IsWindow(window)) {
    KillTimer(window, kRefreshTimer);
    DestroyWindow(window);
  }
}

}  // namespace unlha32
