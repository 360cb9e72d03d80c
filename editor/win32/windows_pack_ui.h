#pragma once
// The Pack command's dialogs and progress on the real windows: the editor's message boxes and
// folder browser, the packing window "Упаковка файлов", the main window's title, and the
// processing of pending window messages while the command runs on the GUI thread.

#include <windows.h>

#include <functional>

#include "editor/editor.h"
#include "editor/editor_ui.h"
#include "editor/packager/pack_ui.h"

namespace qm::editor::win32 {

class PackingWindow;

class WindowsPackUi : public packager::PackUi {
 public:
  // mainWindow owns the boxes and the packing window; editorUi shows the boxes and the folder
  // browser; showTab shows a page of the main window after the command made it the active tab.
  WindowsPackUi(HWND mainWindow, HFONT font, EditorUi& editorUi, std::function<void(Tab)> showTab);
  // A packing window that is still open is closed, so the main window is never left disabled.
  ~WindowsPackUi() override;
  WindowsPackUi(const WindowsPackUi&) = delete;
  WindowsPackUi& operator=(const WindowsPackUi&) = delete;

  void showError(const std::string& text) override;
  void showErrorWithoutOwner(const std::string& text) override;
  bool askYesNo(const std::string& text, const std::string& title) override;
  std::optional<std::string> browseForFolder(const std::string& title,
                                             const std::string& label) override;
  void activeTabChanged(Tab tab) override;

  void createPackingWindow() override;
  void showPackingWindow() override;
  void closePackingWindow() override;
  void setPackingText(const std::string& text) override;
  void setProgress(std::uint64_t position, std::uint64_t maximum) override;

  std::string mainWindowTitle() override;
  void setMainWindowTitle(const std::string& title) override;
  void processPendingMessages() override;

 private:
  HWND mainWindow_;
  HFONT font_;
  EditorUi& editorUi_;
  std::function<void(Tab)> showTab_;
  PackingWindow* packingWindow_ = nullptr;
};

}  // namespace qm::editor::win32
