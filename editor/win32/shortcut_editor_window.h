#pragma once
// The shortcut editor "Ярлык": five fields over a ShortcutEditor state, "Сохранить", "Закрыть"
// and "Изменить" beside the folder field, which opens the folder picker. A tool window over the
// window that opened it, which is disabled while it is shown.

#include <windows.h>

#include <array>
#include <functional>
#include <memory>

#include "editor/shortcut_editor.h"
#include "ui/win32/controls.h"
#include "ui/win32/tool_window.h"

namespace qm::editor::win32 {

class ShortcutEditorWindow final : public win32ui::ToolWindow {
 public:
  // Shows the editor centred on owner and disables owner; closed() runs after the window is
  // gone and owner is enabled again.
  static ShortcutEditorWindow* show(HWND owner, HFONT font, std::unique_ptr<ShortcutEditor> state,
                                    std::function<void()> closed);

 private:
  ShortcutEditorWindow(HWND owner, HFONT font, std::unique_ptr<ShortcutEditor> state,
                       std::function<void()> closed);
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void windowGone(HWND window) override;
  void createControls();
  void showFields();
  void onFieldChanged(int field);
  void pickFolder();

  std::array<win32ui::Edit, kShortcutFieldCount> fields_ = {};
  bool showingFields_ = false;
  std::unique_ptr<ShortcutEditor> state_;
  std::function<void()> closed_;
};

}  // namespace qm::editor::win32
