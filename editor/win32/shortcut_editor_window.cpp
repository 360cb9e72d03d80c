#include "editor/win32/shortcut_editor_window.h"

#include <commctrl.h>

#include "editor/editor.h"
#include "editor/win32/folder_picker_window.h"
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

}  // namespace

ShortcutEditorWindow::ShortcutEditorWindow(HWND owner, HFONT font,
                                           std::unique_ptr<ShortcutEditor> state,
                                           std::function<void()> closed)
    : ToolWindow(kProgramCaption, owner, font), state_(std::move(state)), closed_(std::move(closed)) {}

void ShortcutEditorWindow::windowGone(HWND window) {
  // The window is gone and the owner enabled again: the owner redraws what the editor changed.
  std::function<void()> closed = std::move(closed_);
  ToolWindow::windowGone(window);
  if (closed) closed();
}

ShortcutEditorWindow* ShortcutEditorWindow::show(HWND owner, HFONT font,
                                                 std::unique_ptr<ShortcutEditor> state,
                                                 std::function<void()> closed) {
  auto* editorWindow = new ShortcutEditorWindow(owner, font, std::move(state), std::move(closed));
  const Look look{kWindowClass, std::string(kShortcutEditorTitle), kClientWidth, kClientHeight,
                  kWindowStyle, kWindowExtendedStyle};
  if (!editorWindow->create(look, owner)) {
    delete editorWindow;
    return nullptr;
  }
  editorWindow->createControls();
  editorWindow->showFields();
  editorWindow->showOverOwner();
  return editorWindow;
}

void ShortcutEditorWindow::createControls() {
  for (std::size_t field = 0; field < kShortcutFieldCount; ++field) {
    const int y = 8 + static_cast<int>(field) * 38;
    addControl(WC_STATICW, widen(kShortcutFieldLabels[field]), 0, 12, y, 300, 14, 0);
    const int width = field == static_cast<std::size_t>(ShortcutField::Folder) ? 290 : 371;
    fields_[field] = win32ui::Edit(addControl(WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                                              12, y + 15, width, 20, kFirstFieldId + static_cast<int>(field)));
  }
  const int folderY = 8 + static_cast<int>(ShortcutField::Folder) * 38 + 14;
  addControl(WC_BUTTONW, L"Изменить", WS_TABSTOP, 307, folderY, 76, 22, kPickFolderId);
  addControl(WC_BUTTONW, L"Сохранить", WS_TABSTOP | BS_DEFPUSHBUTTON, 215, 208, 80, 24, kSaveId);
  addControl(WC_BUTTONW, L"Закрыть", WS_TABSTOP, 303, 208, 80, 24, kCloseId);
}

void ShortcutEditorWindow::showFields() {
  showingFields_ = true;
  for (std::size_t field = 0; field < kShortcutFieldCount; ++field) {
    const auto which = static_cast<ShortcutField>(field);
    fields_[field].setText(state_->field(which));
    fields_[field].setReadOnly(state_->isReadOnly(which));
  }
  showingFields_ = false;
}

void ShortcutEditorWindow::onFieldChanged(int field) {
  if (showingFields_) return;
  const auto which = static_cast<ShortcutField>(field);
  const win32ui::Edit& control = fields_[static_cast<std::size_t>(field)];
  const std::wstring typed = control.wideText();
  const std::wstring kept = widen(state_->setField(which, narrow(typed)));
  if (kept != typed) {
    // The typing filter took the last character back: show what is kept, caret at the end.
    showingFields_ = true;
    control.setText(kept);
    control.select(kept.size(), kept.size());
    showingFields_ = false;
  }
}

void ShortcutEditorWindow::pickFolder() {
  // The picker disables this window while it is open and is centred on the main window, this
  // window's owner.
  FolderPickerWindow::show(handle(), owner(), font(), state_->folderPicker(), [this](const FolderChoice& choice) {
    state_->folderPicked(choice.absoluteIndex, choice.projectPath);
    showFields();
  });
}

LRESULT ShortcutEditorWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kFirstFieldId && id < kFirstFieldId + static_cast<int>(kShortcutFieldCount) &&
          HIWORD(wParam) == EN_CHANGE) {
        onFieldChanged(id - kFirstFieldId);
      } else if (id == kSaveId || id == IDOK) {
        const bool closes = state_->save();
        showFields();
        if (closes) close();
      } else if (id == kPickFolderId) {
        pickFolder();
      } else if (id == kCloseId || id == IDCANCEL) {
        if (state_->requestClose()) close();
      }
      return 0;
    }
    case WM_CLOSE:
      if (state_->requestClose()) close();
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::editor::win32
