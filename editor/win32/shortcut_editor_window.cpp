#include "editor/win32/shortcut_editor_window.h"

#include <commctrl.h>

#include "editor/win32/folder_picker_window.h"
#include "editor/win32/window_placement.h"
#include "editor/win32/window_plumbing.h"
#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::narrow;
using qm::win32::widen;

constexpr wchar_t kWindowClass[] = L"QuillmakerShortcutEditor";
constexpr int kClientWidth = 395;
constexpr int kClientHeight = 242;
constexpr int kFirstFieldId = 200;
constexpr int kSaveId = 101;   // "Сохранить"
constexpr int kCloseId = 102;  // "Закрыть"
constexpr int kPickFolderId = 103;  // "Изменить"
// A fixed tool window without title-bar buttons.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;

std::wstring controlText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace

ShortcutEditorWindow* ShortcutEditorWindow::show(HWND owner, HFONT font,
                                                 std::unique_ptr<ShortcutEditor> state,
                                                 std::function<void()> closed) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance, kWindowClass)) return nullptr;
  const RECT frame =
      centredFrame(owner, kClientWidth, kClientHeight, kWindowStyle, kWindowExtendedStyle);

  auto* editorWindow = new ShortcutEditorWindow();
  editorWindow->owner_ = owner;
  editorWindow->font_ = font;
  editorWindow->state_ = std::move(state);
  editorWindow->closed_ = std::move(closed);
  HWND window =
      CreateWindowExW(kWindowExtendedStyle, kWindowClass, widen(kShortcutEditorTitle).c_str(),
                      kWindowStyle, frame.left, frame.top, frame.right - frame.left,
                      frame.bottom - frame.top, owner, nullptr, instance, nullptr);
  if (!window) {
    delete editorWindow;
    return nullptr;
  }
  editorWindow->window_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editorWindow));
  SetWindowLongPtrW(window, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&ShortcutEditorWindow::windowProcedure));
  editorWindow->createControls(font);
  editorWindow->showFields();
  EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  return editorWindow;
}

void ShortcutEditorWindow::createControls(HFONT font) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto create = [&](const wchar_t* className, const std::wstring& text, DWORD style, int x, int y,
                    int width, int height, int id) {
    HWND control = CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y,
                                   width, height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  for (std::size_t field = 0; field < kShortcutFieldCount; ++field) {
    const int y = 8 + static_cast<int>(field) * 38;
    create(WC_STATICW, widen(kShortcutFieldLabels[field]), 0, 12, y, 300, 14, 0);
    const int width = field == static_cast<std::size_t>(ShortcutField::Folder) ? 290 : 371;
    fields_[field] = create(WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 12, y + 15,
                            width, 20, kFirstFieldId + static_cast<int>(field));
  }
  const int folderY = 8 + static_cast<int>(ShortcutField::Folder) * 38 + 14;
  create(WC_BUTTONW, L"Изменить", WS_TABSTOP, 307, folderY, 76, 22, kPickFolderId);
  create(WC_BUTTONW, L"Сохранить", WS_TABSTOP | BS_DEFPUSHBUTTON, 215, 208, 80, 24, kSaveId);
  create(WC_BUTTONW, L"Закрыть", WS_TABSTOP, 303, 208, 80, 24, kCloseId);
}

void ShortcutEditorWindow::showFields() {
  showingFields_ = true;
  for (std::size_t field = 0; field < kShortcutFieldCount; ++field) {
    const auto which = static_cast<ShortcutField>(field);
    SetWindowTextW(fields_[field], widen(state_->field(which)).c_str());
    SendMessageW(fields_[field], EM_SETREADONLY, state_->isReadOnly(which), 0);
  }
  showingFields_ = false;
}

void ShortcutEditorWindow::onFieldChanged(int field) {
  if (showingFields_) return;
  const auto which = static_cast<ShortcutField>(field);
  const std::wstring typed = controlText(fields_[field]);
  const std::wstring kept = widen(state_->setField(which, narrow(typed)));
  if (kept != typed) {
    // The typing filter took the last character back: show what is kept, caret at the end.
    showingFields_ = true;
    SetWindowTextW(fields_[field], kept.c_str());
    SendMessageW(fields_[field], EM_SETSEL, kept.size(), kept.size());
    showingFields_ = false;
  }
}

void ShortcutEditorWindow::pickFolder() {
  // The picker disables this window while it is open and is centred on the main window, this
  // window's owner.
  FolderPickerWindow::show(window_, owner_, font_, state_->Button3Click(), [this](const FolderChoice& choice) {
    state_->folderPicked(choice.absoluteIndex, choice.projectPath);
    showFields();
  });
}

void ShortcutEditorWindow::close() {
  EnableWindow(owner_, TRUE);
  SetForegroundWindow(owner_);
  DestroyWindow(window_);
}

LRESULT CALLBACK ShortcutEditorWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                       LPARAM lParam) {
  return dispatchToWindow(window, message, wParam, lParam, &ShortcutEditorWindow::handleMessage);
}

LRESULT ShortcutEditorWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kFirstFieldId && id < kFirstFieldId + static_cast<int>(kShortcutFieldCount) &&
          HIWORD(wParam) == EN_CHANGE) {
        onFieldChanged(id - kFirstFieldId);
      } else if (id == kSaveId || id == IDOK) {
        const bool closes = state_->Button1Click();
        showFields();
        if (closes) close();
      } else if (id == kPickFolderId) {
        pickFolder();
      } else if (id == kCloseId || id == IDCANCEL) {
        if (state_->Button2Click()) close();
      }
      return 0;
    }
    case WM_CLOSE:
      if (state_->Button2Click()) close();
      return 0;
    case WM_NCDESTROY: {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      std::function<void()> closed = std::move(closed_);
      delete this;
      if (closed) closed();
      return 0;
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qm::editor::win32
