#include "editor/win32/windows_editor_ui.h"

#include <commdlg.h>

#include "editor/shortcut_editor.h"
#include "editor/win32/input_box.h"
#include "editor/win32/shortcut_editor_window.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/common_dialogs.h"
#include "ui/win32/message_boxes.h"
#include "ui/win32/tool_window.h"

namespace qm::editor::win32 {

using qm::win32::narrow;
using qm::win32::widen;

void WindowsEditorUi::setOwner(HWND owner, HFONT font, std::function<void()> shortcutEditorClosed) {
  owner_ = owner;
  font_ = font;
  shortcutEditorClosed_ = std::move(shortcutEditorClosed);
}

HWND WindowsEditorUi::dialogOwner() const {
  // The window the user acted in: the main window, or the tool window open over it.
  return win32ui::windowInUse(owner_);
}

void WindowsEditorUi::showError(const std::string& text) { win32ui::showError(owner_, text); }

void WindowsEditorUi::showErrorTitled(const std::string& text, const std::string& title) {
  win32ui::showError(owner_, text, title);
}

bool WindowsEditorUi::askYesNo(const std::string& text, const std::string& title) {
  return win32ui::askYesNo(owner_, text, title);
}

std::optional<std::string> WindowsEditorUi::saveDialog(const std::string& filter,
                                                      const std::string& defaultExtension) {
  return win32ui::showSaveDialog(
      dialogOwner(), {.filter = filter, .defaultExtension = defaultExtension,
               .flags = OFN_OVERWRITEPROMPT});
}

std::optional<std::string> WindowsEditorUi::openDialog(const std::string& filter) {
  return win32ui::showOpenDialog(dialogOwner(), {.filter = filter, .flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST});
}

std::optional<std::string> WindowsEditorUi::openFileDialog(const std::string& title,
                                                          const std::string& filter,
                                                          const std::string& fileName) {
  return win32ui::showOpenDialog(dialogOwner(), {.title = title,
                                          .filter = filter,
                                          .fileName = fileName,
                                          .flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST});
}

void WindowsEditorUi::showHelp(const std::string& text) {
  win32ui::showMessage(owner_, text, "Справка", MB_ICONQUESTION);
}

std::vector<std::string> WindowsEditorUi::openFilesDialog() {
  return win32ui::showOpenFilesDialog(dialogOwner(), {.flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST});
}

std::string WindowsEditorUi::inputBox(const std::string& title, const std::string& prompt,
                                      const std::string& defaultText) {
  const auto answer = showInputBox(dialogOwner(), widen(title), widen(prompt), widen(defaultText));
  return answer ? narrow(*answer) : defaultText;
}

std::optional<std::string> WindowsEditorUi::browseForFolder(const std::string& title,
                                                            const std::string& label) {
  // The editor's browser lists hidden folders too: an author packs what is on the disk.
  return win32ui::browseForFolder(dialogOwner(), {.title = title, .label = label, .showHiddenFolders = true});
}

void WindowsEditorUi::showShortcutEditor(std::unique_ptr<ShortcutEditor> shortcutEditor) {
  ShortcutEditorWindow::show(owner_, font_, std::move(shortcutEditor), shortcutEditorClosed_);
}

}  // namespace qm::editor::win32
