#pragma once
// The editor's main window: caption, fixed size, main menu, the four tabs of a project (each a
// page of its own), and the timer that keeps "Сохранить" in step with the modified flag. The
// behaviour lives in qm::editor::Editor; this window turns user events into its commands and
// redraws from the model.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "editor/editor.h"
#include "platform/win32/windows_system.h"
#include "editor/win32/about_sequence.h"
#include "editor/win32/tab_page.h"
#include "editor/win32/windows_editor_ui.h"
#include "ui/win32/dpi.h"
#include "ui/win32/list_controls.h"
#include "ui/win32/message_handler.h"

namespace qm::editor::win32 {

class FilesPage;

class MainWindow final : public win32ui::MessageHandler {
 public:
  static constexpr int kClientWidth = 637;
  static constexpr int kClientHeight = 468;

  // Registers the window class and creates the window with a new project, centred on the
  // desktop, not yet shown. Returns nullptr when creation fails. The object lives as long as its
  // window.
  static MainWindow* create(HINSTANCE instance);

  HWND tabs() const { return tabs_.handle(); }
  HWND folderTree() const;
  HWND fileList() const;
  HMENU menu() const { return menu_; }
  Editor& editor() { return *editor_; }

  // Redraws every control from the model (after a command, a load or a new project).
  void refreshFromModel();

 private:
  MainWindow();
  ~MainWindow() override;

  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // The failed command stops where it was; the window shows what it left.
  void afterFailure() override { refreshFromModel(); }
  void windowGone(HWND) override { delete this; }

  void onDpiChanged(WPARAM wParam, LPARAM lParam);
  void createMenu();
  void createControls();
  void createTabPages();
  // Refreshes the page of the tab from the model and shows it.
  void showPage(Tab tab);
  // Shows the controls of the tab's page and hides the others.
  void showPageControls(Tab tab);

  void runCommand(unsigned id);
  LRESULT onNotify(NMHDR* header);
  void updateSaveCommand();
  void runPackCommand();

  win32ui::TabControl tabs_;
  HMENU menu_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<HFONT> earlierFonts_;  // made for a DPI the window has left
  win32ui::Dpi dpi_;
  HIMAGELIST tabImages_ = nullptr;
  // The pages of the four tabs, in tab order; each with its own controls and handlers.
  PageHost pageHost_;
  std::vector<std::unique_ptr<TabPage>> tabPages_;
  FilesPage* filesPage_ = nullptr;

  qm::platform::WindowsSystem system_;
  WindowsEditorUi ui_;
  std::unique_ptr<Editor> editor_;
  // "О программе": the splash window, its fade timers and the about box.
  AboutSequence about_{system_};
  // True while "Упаковать" runs: it processes window messages, and the window must outlive it.
  bool packing_ = false;
};

}  // namespace qm::editor::win32
