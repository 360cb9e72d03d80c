#pragma once
// The editor's main window: caption, fixed size, main menu, the four tabs of a project, the
// Files tab's folder tree, file list and buttons, and the timer that keeps "Сохранить" in step
// with the modified flag. The behaviour lives in qm::editor::Editor; this window turns user
// events into its commands and redraws from the model.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "editor/editor.h"
#include "editor/files_tab_commands.h"
#include "platform/win32/windows_system.h"
#include "editor/win32/about_sequence.h"
#include "editor/win32/tab_page.h"
#include "editor/win32/windows_editor_ui.h"

namespace qm::editor::win32 {

class MainWindow {
 public:
  static constexpr int kClientWidth = 637;
  static constexpr int kClientHeight = 468;

  // Registers the window class and creates the window with a new project, centred on the
  // desktop, not yet shown. Returns nullptr when creation fails.
  static MainWindow* create(HINSTANCE instance);

  HWND handle() const { return window_; }
  HWND tabs() const { return tabs_; }
  HWND folderTree() const { return folderTree_; }
  HWND fileList() const { return fileList_; }
  HMENU menu() const { return menu_; }
  Editor& editor() { return *editor_; }

  // Redraws every control from the model (after a command, a load or a new project).
  void refreshFromModel();

 private:
  MainWindow();
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK keyForwardingProcedure(HWND control, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR id, DWORD_PTR data);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void createMenu();
  void createContextMenus();
  void createControls();
  void createTabPages();
  HWND createControl(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                     int width, int height, int id = 0, DWORD extendedStyle = 0);
  void showPage(Tab tab);

  void runCommand(unsigned id);
  void runFilesCommand(FilesTabCommand command);
  void chooseFileListFont();
  void onFileListSelectionChange();
  void onKeyUp(HWND control, WPARAM key);
  LRESULT onNotify(NMHDR* header);
  bool onCloseQuery();
  void updateSaveCommand();
  void runPackCommand();

  void fillFolderTree();
  void fillFileList();

  HWND window_ = nullptr;
  HWND tabs_ = nullptr;
  HWND folderTree_ = nullptr;
  HWND fileList_ = nullptr;
  HWND entryCount_ = nullptr;
  HMENU menu_ = nullptr;
  HMENU folderTreeMenu_ = nullptr;  // TreeViewPopup
  HMENU fileListMenu_ = nullptr;    // ListBoxPopup
  HFONT fileListFont_ = nullptr;
  HFONT font_ = nullptr;
  HIMAGELIST folderImages_ = nullptr;
  HIMAGELIST tabImages_ = nullptr;
  // The Files tab's controls, shown only while their tab is.
  std::vector<HWND> pages_[4];
  // The other tabs, each with its own controls and handlers.
  PageHost pageHost_;
  std::vector<std::unique_ptr<TabPage>> tabPages_;
  // True while the tree view is rebuilt, so its notifications do not run commands.
  bool filling_ = false;

  qm::platform::WindowsSystem system_;
  WindowsEditorUi ui_;
  std::unique_ptr<Editor> editor_;
  // "О программе": the splash window, its fade timers and the about box.
  AboutSequence about_{system_};
  // True while "Упаковать" runs: it processes window messages, and the window must outlive it.
  bool packing_ = false;
};

}  // namespace qm::editor::win32
