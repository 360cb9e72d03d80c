#include "editor/win32/input_box.h"

#include <vector>

#include "ui/win32/controls.h"
#include "ui/win32/placement.h"

namespace qm::editor::win32 {
namespace {

constexpr int kPromptId = 100;
constexpr int kTextId = 101;

struct InputBoxState {
  const std::wstring* prompt;
  const std::wstring* initialText;
  std::wstring result;
};

// Appends a WORD-aligned dialog template item or header field to a byte buffer.
class TemplateBuilder {
 public:
  void alignTo(std::size_t boundary) {
    while (bytes_.size() % boundary) bytes_.push_back(0);
  }
  template <typename T>
  void add(const T& value) {
    const auto* raw = reinterpret_cast<const unsigned char*>(&value);
    bytes_.insert(bytes_.end(), raw, raw + sizeof(T));
  }
  void addText(const wchar_t* text) {
    do add(static_cast<WORD>(*text)); while (*text++);
  }
  void addItem(DWORD style, short x, short y, short width, short height, WORD id, WORD classAtom,
               const wchar_t* text) {
    alignTo(sizeof(DWORD));
    DLGITEMTEMPLATE item = {};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = width;
    item.cy = height;
    item.id = id;
    add(item);
    add(static_cast<WORD>(0xFFFF));
    add(classAtom);
    addText(text);
    add(static_cast<WORD>(0));  // no creation data
  }
  DLGTEMPLATE* data() { return reinterpret_cast<DLGTEMPLATE*>(bytes_.data()); }

 private:
  std::vector<unsigned char> bytes_;
};

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

// A prompt longer than one line pushes the field and the buttons down instead of being cut off.
void fitPrompt(HWND dialog, const std::wstring& prompt) {
  const HWND label = GetDlgItem(dialog, kPromptId);
  RECT labelRect;
  GetWindowRect(label, &labelRect);
  const int width = labelRect.right - labelRect.left;
  RECT needed = {0, 0, width, 0};
  const HDC dc = GetDC(label);
  const HGDIOBJ previousFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  DrawTextW(dc, prompt.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previousFont);
  ReleaseDC(label, dc);
  const int extra = needed.bottom - (labelRect.bottom - labelRect.top);
  if (extra <= 0) return;
  SetWindowPos(label, nullptr, 0, 0, width, needed.bottom, SWP_NOMOVE | SWP_NOZORDER);
  for (const int id : {kTextId, IDOK, IDCANCEL}) {
    const HWND control = GetDlgItem(dialog, id);
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    SetWindowPos(control, nullptr, place.left, place.top + extra, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  RECT frame;
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + extra,
               SWP_NOMOVE | SWP_NOZORDER);
}

INT_PTR CALLBACK inputBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<InputBoxState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      win32ui::Label(GetDlgItem(dialog, kPromptId)).setText(*state->prompt);
      const win32ui::Edit text(GetDlgItem(dialog, kTextId));
      text.setText(*state->initialText);
      text.selectAll();
      fitPrompt(dialog, *state->prompt);
      // On the desktop's work area, not on the window that asks.
      win32ui::centreWindow(dialog, nullptr);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        state->result = win32ui::Edit(GetDlgItem(dialog, kTextId)).wideText();
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

std::optional<std::wstring> showInputBox(HWND owner, const std::wstring& title,
                                         const std::wstring& prompt, const std::wstring& initialText) {
  TemplateBuilder builder;
  DLGTEMPLATE header = {};
  header.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  header.cdit = 4;
  header.cx = 220;
  header.cy = 66;
  builder.add(header);
  builder.add(static_cast<WORD>(0));  // no menu
  builder.add(static_cast<WORD>(0));  // standard dialog class
  builder.addText(title.c_str());
  builder.add(static_cast<WORD>(8));  // font size
  builder.addText(L"MS Shell Dlg");
  builder.addItem(SS_LEFT | SS_NOPREFIX, 7, 7, 206, 10, kPromptId, kStaticClass, L"");
  builder.addItem(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 20, 206, 13, kTextId, kEditClass, L"");
  builder.addItem(BS_DEFPUSHBUTTON | WS_TABSTOP, 109, 44, 50, 14, IDOK, kButtonClass, L"OK");
  builder.addItem(BS_PUSHBUTTON | WS_TABSTOP, 163, 44, 50, 14, IDCANCEL, kButtonClass, L"Отмена");

  InputBoxState state = {&prompt, &initialText, {}};
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), builder.data(), owner,
                                                 &inputBoxProcedure, reinterpret_cast<LPARAM>(&state));
  if (answer != IDOK) return std::nullopt;
  return state.result;
}

}  // namespace qm::editor::win32
