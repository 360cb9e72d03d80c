#pragma once
// The recent projects window "Последние открытые проекты": the paths of the project files
// loaded last, each with a green tick when its file is there and a red cross when it has gone,
// and the buttons "Открыть" and "Отмена". A tool window over the main window, which is disabled
// while it is open and enabled again when it closes, which also destroys it.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <vector>

#include "editor/editor.h"
#include "editor/recent_projects.h"
#include "platform/system.h"
#include "ui/win32/list_controls.h"
#include "ui/win32/tool_window.h"

namespace qm::editor::win32 {

class RecentProjectsWindow final : public win32ui::ToolWindow {
 public:
  static constexpr int kClientWidth = 450;
  static constexpr int kClientHeight = 300;
  // The icons of the rows: positions in the window's image list.
  static constexpr int kFileThereImage = 1;  // a green tick
  static constexpr int kFileGoneImage = 2;   // a red cross
  static constexpr int kOpenId = 101;        // "Открыть"
  static constexpr int kCancelId = 102;      // "Отмена"

  // Creates the window centred on mainWindow, fills it from the registry
  // (which disables mainWindow) and shows it. projectOpened runs after "Открыть" has loaded a
  // project and the window has closed, so that the main window redraws.
  static RecentProjectsWindow* show(HWND mainWindow, HFONT font, Editor& editor,
                                    platform::System& system, std::function<void()> projectOpened);

  HWND list() const { return list_.handle(); }

 private:
  RecentProjectsWindow(HWND mainWindow, HFONT font, Editor& editor, platform::System& system,
                       std::function<void()> projectOpened);
  ~RecentProjectsWindow() override;
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void createControls();
  void fillList();
  void openSelectedProject();
  void cancel();

  win32ui::TreeView list_;
  HIMAGELIST images_ = nullptr;
  Editor& editor_;
  platform::System& system_;
  std::function<void()> projectOpened_;
  std::vector<RecentProjectRow> rows_;
};

}  // namespace qm::editor::win32
