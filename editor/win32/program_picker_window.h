#pragma once
// The program picker "Программа для запуска": a read-only copy of the folder tree on the left,
// the entries of the selected folder on the right (with the pop-up item "Выбрать"), "OK" and
// "Отмена" below. Modeless, but the main window is disabled while it is shown and enabled again
// when it closes.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/program_picker.h"

namespace qm::editor::win32 {

class ProgramPickerWindow {
 public:
  // Shows the picker centred on owner and disables owner. picked() runs with the program
  // confirmed by "OK", before the picker closes.
  static ProgramPickerWindow* show(HWND owner, HFONT font, std::unique_ptr<ProgramPicker> picker,
                                   std::function<void(const std::string&)> picked);

  HWND handle() const { return window_; }

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void createControls(HFONT font);
  void fillTree();
  std::optional<std::size_t> selectedFolder() const;
  void TreeView1Click();
  void Button2Click();
  void showListMenu(POINT where);
  void onItemExpanded(const NMTREEVIEWW& change);
  void close();

  HWND window_ = nullptr;
  HWND owner_ = nullptr;
  HWND tree_ = nullptr;
  HWND list_ = nullptr;
  HMENU listMenu_ = nullptr;
  HIMAGELIST images_ = nullptr;
  std::unique_ptr<ProgramPicker> picker_;
  std::function<void(const std::string&)> picked_;
};

}  // namespace qm::editor::win32
