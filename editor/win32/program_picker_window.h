#pragma once
// The program picker "Программа для запуска": a read-only copy of the folder tree on the left,
// the entries of the selected folder on the right (with the pop-up item "Выбрать"), "OK" and
// "Отмена" below. A tool window over the main window, which is disabled while it is shown.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor/program_picker.h"
#include "ui/win32/list_controls.h"
#include "ui/win32/tool_window.h"

namespace qm::editor::win32 {

class ProgramPickerWindow final : public win32ui::ToolWindow {
 public:
  // Shows the picker centred on owner and disables owner. picked() runs with the program
  // confirmed by "OK", before the picker closes.
  static ProgramPickerWindow* show(HWND owner, HFONT font, std::unique_ptr<ProgramPicker> picker,
                                   std::function<void(const std::string&)> picked);

 private:
  ProgramPickerWindow(HWND owner, HFONT font, std::unique_ptr<ProgramPicker> picker,
                      std::function<void(const std::string&)> picked);
  ~ProgramPickerWindow() override;
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void createControls();
  std::optional<std::size_t> selectedFolder() const;
  void showSelectedFolder();
  void confirm();
  void showListMenu(POINT where);

  win32ui::TreeView tree_;
  win32ui::ListBox list_;
  HMENU listMenu_ = nullptr;
  HIMAGELIST images_ = nullptr;
  std::unique_ptr<ProgramPicker> picker_;
  std::function<void(const std::string&)> picked_;
};

}  // namespace qm::editor::win32
