#pragma once
// The folder picker "Выбор папки": a read-only copy of the folder tree with "ОК" and "Отмена".
// A tool window over the window that opened it, which is disabled while the picker is shown.
// The copy's items are inserted as the user opens them, so a tree of tens of thousands of
// folders shows at once.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>

#include "editor/folder_picker.h"
#include "editor/win32/tree_views.h"
#include "ui/win32/list_controls.h"
#include "ui/win32/tool_window.h"

namespace qm::editor::win32 {

class FolderPickerWindow final : public win32ui::ToolWindow {
 public:
  // Shows the picker centred on centreOn and disables opener. picked() runs with the folder
  // confirmed by "ОК", before the picker closes.
  static FolderPickerWindow* show(HWND opener, HWND centreOn, HFONT font,
                                  std::unique_ptr<FolderPicker> picker,
                                  std::function<void(const FolderChoice&)> picked);

 private:
  FolderPickerWindow(HWND opener, HFONT font, std::unique_ptr<FolderPicker> picker,
                     std::function<void(const FolderChoice&)> picked);
  ~FolderPickerWindow() override;
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void createControls();
  void onOk();

  win32ui::TreeView tree_;
  std::unique_ptr<TreeOnDemand> treeItems_;
  HIMAGELIST images_ = nullptr;
  std::unique_ptr<FolderPicker> picker_;
  std::function<void(const FolderChoice&)> picked_;
};

}  // namespace qm::editor::win32
