#pragma once
// The shortcut editor "Ярлык": five fields over a ShortcutEditor state, "Сохранить",
// "Закрыть" and "Изменить" beside the folder field, which opens the folder picker. Modeless; the window that opened it is
// disabled while it is shown.

#include <windows.h>

#include <functional>
#include <memory>

#include "editor/shortcut_editor.h"

namespace qm::editor::win32 {

class ShortcutEditorWindow {
 public:
  // Shows the editor centred on owner and disables owner; closed() runs after the window is
  // gone and owner is enabled again.
  static ShortcutEditorWindow* show(HWND owner, HFONT font, std::unique_ptr<ShortcutEditor> state,
                                    std::function<void()> closed);

  HWND handle() const { return window_; }

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void createControls(HFONT font);
  void showFields();
  void onFieldChanged(int field);
  void pickFolder();
  void close();

  HWND window_ = nullptr;
  HWND owner_ = nullptr;
  HFONT font_ = nullptr;
  HWND fields_[kShortcutFieldCount] = {};
  bool showingFields_ = false;
  std::unique_ptr<ShortcutEditor> state_;
  std::function<void()> closed_;
};

}  // namespace qm::editor::win32
