// DIALOG_1 as the resource holds it, and the dialog made from it: the frame, the font and every
// control in template order with its identifier, class, style, caption and rectangle.

#include <string>
#include <vector>

#include "ui/settings_dialog_ids.h"
#include "ui/tests/dialog_win_test_support.h"

namespace ui_win_test {
namespace {

// Checks one table of controls twice, first against the bytes of the dialog resource and then
// against the live windows made from it. The first test moves a forward-only reader through the
// template, so each field has to be read or skipped in layout order, even where its value is not
// compared. The second test steps through the child windows beside the same rows. Both rely on the
// rows standing in template order. Exact styles and the height of the open list are checked only
// in the resource.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kEdit = kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kRadio = kChild | BS_RADIOBUTTON;
constexpr DWORD kDayBox = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kFlagBox = kChild | BS_CHECKBOX | WS_TABSTOP;
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr DWORD kCentred = kChild | SS_CENTER | WS_GROUP;

// The rectangle is in dialog units, not pixels, and holds a width and height rather than a right
// and bottom edge. Controls without an identifier of their own carry -1.
struct Control {
  int id;
  const wchar_t* kind;
  DWORD style;
  const wchar_t* caption;
  short x, y, w, h;
};

// A new control needs its row at the same position as in the template: both tests pair rows and
// controls by position, not by identifier, which -1 would make ambiguous.
const Control kControls[] = {
    {1102, L"ComboBox", kChild | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, L"", 44, 19,
     18, 95},
    {1016, L"Button", kButton, L"次", 236, 19, 12, 14},
    {1018, L"Button", kButton, L"前", 255, 19, 12, 14},
    {1014, L"Button", kButton, L"クリア", 320, 19, 30, 14},
    {1015, L"Button", kButton, L"実行コメント", 273, 19, 39, 14},
    {1011, L"Button", kButton, L"Explorer", 323, 40, 27, 14},
    {1005, L"Edit", kEdit, L"", 99, 19, 132, 14},
    {1006, L"Edit", kEdit, L"", 44, 35, 271, 13},
    {1001, L"Edit", kEdit, L"", 44, 58, 307, 14},
    {1002, L"Edit", kEdit, L"", 44, 82, 307, 14},
    {1003, L"Edit", kEdit, L"", 41, 151, 12, 15},
    {1004, L"Edit", kEdit, L"", 67, 151, 12, 15},
    {1035, L"Button", kRadio, L"１回", 92, 155, 24, 10},
    {1033, L"Button", kRadio, L"毎日", 120, 155, 24, 10},
    {1034, L"Button", kRadio, L"曜日", 152, 155, 26, 10},
    {1042, L"Button", kDayBox, L"日", 183, 155, 19, 10},
    {1043, L"Button", kDayBox, L"月", 207, 155, 19, 10},
    {1044, L"Button", kDayBox, L"火", 231, 155, 19, 10},
    {1045, L"Button", kDayBox, L"水", 255, 155, 19, 10},
    {1046, L"Button", kDayBox, L"木", 280, 155, 19, 10},
    {1047, L"Button", kDayBox, L"金", 304, 155, 19, 10},
    {1048, L"Button", kDayBox, L"土", 328, 155, 19, 10},
    {1017, L"Button", kButton, L"今実行", 43, 129, 29, 13},
    {1012, L"Button", kButton, L"リストア", 81, 129, 29, 13},
    {1049, L"Button", kFlagBox, L"保留", 255, 127, 28, 11},
    {1031, L"Button", kRadio, L"最新のものだけ", 213, 109, 57, 10},
    {1032, L"Button", kRadio, L"すべて上書き", 273, 109, 49, 10},
    {1, L"Button", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, L"タイマセット", 40, 179, 50, 14},
    {2, L"Button", kButton, L"中止", 103, 179, 50, 14},
    {1019, L"Button", kButton | BS_CENTER | BS_VCENTER, L"？", 287, 177, 15, 14},
    {-1, L"Static", kCentred, L"対象\nフォルダ", 13, 58, 28, 17},
    {-1, L"Static", kCentred, L"保存\nフォルダ", 13, 82, 27, 16},
    {-1, L"Static", kLabel, L"開始時間", 9, 155, 29, 9},
    {-1, L"Static", kLabel, L"時", 55, 155, 8, 9},
    {-1, L"Static", kLabel, L"分", 79, 155, 8, 9},
    {-1, L"Static", kLabel, L"登録Ｎｏ", 16, 22, 27, 8},
    {-1, L"Static", kChild | SS_ETCHEDFRAME, L"", 148, 149, 201, 20},
    {-1, L"Static", kLabel, L"保存名", 74, 19, 22, 10},
    {-1, L"Static", kChild | SS_ICON, L"ICON_1", 261, 173, 18, 20},
    {-1, L"Static", kLabel, L"コメント", 15, 38, 24, 9},
    {1050, L"Button", kFlagBox, L"終了時も実行", 120, 129, 54, 11},
    {1051, L"Button", kFlagBox, L"Ｗｉｎｄｏｗｓの終了", 183, 129, 62, 11},
    {-1, L"Static", kChild | SS_LEFTNOWORDWRAP | WS_BORDER, L"ケルヴェイン登録画面", 10, 1, 84, 12},
    {1007, L"Edit", kEdit, L"", 44, 106, 155, 14},
    {-1, L"Static", kCentred, L"拡張子\n指定", 12, 105, 28, 16},
};

// A reader of the extended dialog template, field by field.
class TemplateReader {
 public:
  // The start is kept because alignment is counted from the beginning of the template.
  explicit TemplateReader(const BYTE* data) : p_(data), start_(data) {}
  WORD Word() {
    WORD v;
    // Copying the bytes avoids reading through a cast pointer, which would need an aligned
    // address.
    memcpy(&v, p_, 2);
    p_ += 2;
    return v;
  }
  DWORD Dword() {
    DWORD v;
    memcpy(&v, p_, 4);
    p_ += 4;
    return v;
  }
  // Coordinates are signed 16-bit values, so 0xFFFF has to come back as -1 and not as 65535.
  short Short() { return static_cast<short>(Word()); }
  BYTE Byte() { return *p_++; }
  // A name or an ordinal: an ordinal comes back as "#n".
  std::wstring NameOrOrdinal() {
    // The first word decides the form: 0 is an empty entry with nothing after it, 0xFFFF announces
    // an ordinal in the next word, and anything else is already the first character. The words
    // FFFF 0080 therefore give "#128".
    WORD first = Word();
    if (first == 0)
      return L"";
    if (first == 0xFFFF)
      return L"#" + std::to_wstring(Word());
    std::wstring text(1, static_cast<wchar_t>(first));
    for (WORD c = Word(); c != 0; c = Word())
      text += static_cast<wchar_t>(c);
    return text;
  }
  void AlignDword() {
    // Moves only when needed: offset 82 becomes 84, while 84 stays.
    while ((p_ - start_) % 4 != 0)
      ++p_;
  }
  void Skip(size_t bytes) { p_ += bytes; }

 private:
  const BYTE* p_;
  const BYTE* start_;
};

// Turns the predefined class ordinals 0x80 to 0x85 into names, so "#128" becomes "Button" and
// "#133" becomes "ComboBox". A written name or an ordinal outside that range is returned
// unchanged.
std::wstring ClassName(const std::wstring& raw) {
  static const wchar_t* const kOrdinals[] = {L"Button",  L"Edit",      L"Static",
                                             L"ListBox", L"ScrollBar", L"ComboBox"};
  if (raw.size() > 1 && raw[0] == L'#') {
    int ordinal = std::stoi(raw.substr(1));
    if (ordinal >= 0x80 && ordinal <= 0x85)
      return kOrdinals[ordinal - 0x80];
  }
  return raw;
}

// Window class names ignore case, so "BUTTON" and "Button" must count as equal. The lengths of -1
// mean that both strings end at their null.
bool SameClass(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

TEST(DialogTemplateTest, ResourceHoldsTheFrameFontAndEveryControlInOrder) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, kSettingsDialog, MAKEINTRESOURCEW(5));  // RT_DIALOG
  // Stops the test here, since the reader would otherwise start from a null pointer.
  ASSERT_NE(found, nullptr);
  TemplateReader t(static_cast<const BYTE*>(LockResource(LoadResource(module, found))));
  // These two words together mark the extended layout; a plain template would begin with its style
  // instead.
  EXPECT_EQ(t.Word(), 1);       // dlgVer
  EXPECT_EQ(t.Word(), 0xFFFF);  // an extended template
  t.Dword();                    // help id
  EXPECT_EQ(t.Dword(), 0u);     // no extended style
  EXPECT_EQ(t.Dword(), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                          DS_SETFONT | DS_3DLOOK));
  WORD count = t.Word();
  // Has to be fatal: with fewer controls than rows, the loop below would read past the last
  // control.
  ASSERT_EQ(count, sizeof(kControls) / sizeof(kControls[0]));
  EXPECT_EQ(t.Short(), 25);
  EXPECT_EQ(t.Short(), 20);
  EXPECT_EQ(t.Short(), 361);
  EXPECT_EQ(t.Short(), 203);
  EXPECT_EQ(t.NameOrOrdinal(), L"");  // no menu
  EXPECT_EQ(t.NameOrOrdinal(), L"");  // the standard dialog class
  EXPECT_EQ(t.NameOrOrdinal(), L"Kelvane Ver1.21");
  // The font fields from here to the typeface are present only because the style above contains
  // DS_SETFONT.
  EXPECT_EQ(t.Word(), 9);  // points
  t.Word();                // weight
  t.Byte();                // italic
  t.Byte();                // character set
  EXPECT_EQ(t.NameOrOrdinal(), L"ＭＳ Ｐゴシック");
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(Cp932(c.caption));
    // The strings before a control vary in length, but each control starts on a multiple of four
    // bytes. This also covers the gap between the typeface and the first control.
    t.AlignDword();
    t.Dword();                 // help id
    EXPECT_EQ(t.Dword(), 0u);  // extended style
    EXPECT_EQ(t.Dword(), c.style);
    EXPECT_EQ(t.Short(), c.x);
    EXPECT_EQ(t.Short(), c.y);
    EXPECT_EQ(t.Short(), c.w);
    EXPECT_EQ(t.Short(), c.h);
    // The extended layout stores the identifier as a full DWORD, so 0xFFFFFFFF turns back into the
    // -1 of the table.
    EXPECT_EQ(static_cast<int>(t.Dword()), c.id);
    EXPECT_TRUE(SameClass(ClassName(t.NameOrOrdinal()), c.kind));
    EXPECT_EQ(t.NameOrOrdinal(), c.caption);
    // The inner read takes the byte count first, so the skip begins just after it.
    t.Skip(t.Word());  // creation data: none is used
  }
}

class DialogCreatedTest : public DialogWinTest {};

TEST_F(DialogCreatedTest, ControlsReadBackMatchTheTable) {
  Open();
  // The template's size describes the client area without caption and border, hence the comparison
  // with the client rectangle. MapDialogRect scales by the dialog's font: with base units of 8 by
  // 16 pixels, 361 by 203 would become 722 by 406.
  RECT frame = {0, 0, 361, 203};
  MapDialogRect(dialog_, &frame);
  RECT client;
  GetClientRect(dialog_, &client);
  EXPECT_EQ(client.right, frame.right);
  EXPECT_EQ(client.bottom, frame.bottom);
  wchar_t caption[64] = {};
  GetWindowTextW(dialog_, caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Kelvane Ver1.21");

  HWND child = GetWindow(dialog_, GW_CHILD);
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(Cp932(c.caption));
    // Ends the test when there are fewer children than rows, before the null handle is used.
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetDlgCtrlID(child), c.id);
    wchar_t kind[64] = {};
    GetClassNameW(child, kind, 64);
    EXPECT_TRUE(SameClass(kind, c.kind)) << Cp932(kind);
    DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    // A radio button takes the tab stop while it is checked, as Windows gives it.
    if ((c.style & BS_TYPEMASK) != BS_RADIOBUTTON || !SameClass(c.kind, L"Button")) {
      // The type bits mean "radio button" only for the Button class, so the condition checks the
      // class too and does not exempt another control whose low bits happen to match.
      EXPECT_EQ(style & WS_TABSTOP, c.style & WS_TABSTOP);
    }
    EXPECT_EQ(style & WS_GROUP, c.style & WS_GROUP);
    // The low style bits are read per class because their meaning differs: the value 1 is
    // BS_DEFPUSHBUTTON for a button but SS_CENTER for a static.
    if (SameClass(c.kind, L"Button")) {
      EXPECT_EQ(style & BS_TYPEMASK, c.style & BS_TYPEMASK);
    }
    if (SameClass(c.kind, L"Static")) {
      EXPECT_EQ(style & SS_TYPEMASK, c.style & SS_TYPEMASK);
    }
    if (SameClass(c.kind, L"Edit")) {
      EXPECT_EQ(style & ES_AUTOHSCROLL, static_cast<DWORD>(ES_AUTOHSCROLL));
    }
    // The dialog manager maps the origin and the size separately, as MapDialogRect maps each
    // coordinate.
    RECT mapped = {c.x, c.y, c.w, c.h};
    // After mapping, right and bottom still hold the width and height, which is why they are
    // compared with differences below.
    MapDialogRect(dialog_, &mapped);
    RECT actual;
    GetWindowRect(child, &actual);
    // Converts screen to client coordinates, treating the rectangle as its two corner points.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, mapped.left);
    EXPECT_EQ(actual.top, mapped.top);
    // An icon static sizes itself to its icon; a drop-down list is as high as its edit part (the
    // template's height is that of the open list, checked in the resource above).
    bool icon = SameClass(c.kind, L"Static") && (c.style & SS_TYPEMASK) == SS_ICON;
    if (!icon) {
      EXPECT_EQ(actual.right - actual.left, mapped.right);
    }
    if (!icon && c.id != IDC_SLOT_LIST) {
      EXPECT_EQ(actual.bottom - actual.top, mapped.bottom);
    }
    child = GetWindow(child, GW_HWNDNEXT);
  }
  // A child left over here would be a control that the table lacks.
  EXPECT_EQ(child, nullptr);
}

}  // namespace
}  // namespace ui_win_test
