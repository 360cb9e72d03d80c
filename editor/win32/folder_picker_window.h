#pragma once
// The folder picker "Выбор папки": a read-only copy of the folder tree with "ОК" and "Отмена".
// Modeless, but the window that opened it is disabled while it is shown, so the user cannot
// work behind it; it is enabled again when the picker closes.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>

#include "editor/folder_picker.h"

namespace qm::editor::win32 {

class FolderPickerWindow {
 public:
  // Shows the picker centred on centreOn and disables opener. picked() runs with the folder
  // confirmed by "ОК", before the picker closes.
  static FolderPickerWindow* show(HWND opener, HWND centreOn, HFONT font,
                                  std::unique_ptr<FolderPicker> picker,
                                  std::function<void(const FolderChoice&)> picked);

  HWND handle() const { return window_; }

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void createControls(HFONT font);
  void fillTree();
  void onOk();
  void onItemExpanded(const NMTREEVIEWW& change);
  void close();

  HWND window_ = nullptr;
  HWND opener_ = nullptr;
  HWND tree_ = nullptr;
  HIMAGELIST images_ = nullptr;
  std::unique_ptr<FolderPicker> picker_;
  std::function<void(const FolderChoice&)> picked_;
};

}  // namespace qm::editor::win32
