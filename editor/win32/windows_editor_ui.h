#pragma once
// The editor's questions, messages and dialogs on the real Windows controls.

#include <windows.h>

#include <functional>

#include "editor/editor_ui.h"

namespace qm::editor::win32 {

class WindowsEditorUi : public EditorUi {
 public:
  // The main window, from which every box and dialog finds its owner (the window in use: the main
  // window or the tool window over it), the font of secondary windows, and what to run
  // when the shortcut editor has closed (the owner redraws its Files tab).
  void setOwner(HWND owner, HFONT font, std::function<void()> shortcutEditorClosed);

  void showError(const std::string& text) override;
  void showErrorTitled(const std::string& text, const std::string& title) override;
  bool askYesNo(const std::string& text, const std::string& title) override;
  std::optional<std::string> saveDialog(const std::string& filter,
                                        const std::string& defaultExtension) override;
  std::optional<std::string> openDialog(const std::string& filter) override;
  std::vector<std::string> openFilesDialog() override;
  std::string inputBox(const std::string& title, const std::string& prompt,
                       const std::string& defaultText) override;
  std::optional<std::string> browseForFolder(const std::string& title,
                                             const std::string& label) override;
  std::optional<std::string> openFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& fileName) override;
  void showHelp(const std::string& text) override;
  void showShortcutEditor(std::unique_ptr<ShortcutEditor> shortcutEditor) override;

 private:
  HWND dialogOwner() const;

  HWND owner_ = nullptr;
  HFONT font_ = nullptr;
  std::function<void()> shortcutEditorClosed_;
};

}  // namespace qm::editor::win32
