#pragma once
// The Files tab "Файлы": the folder tree on the left with its four buttons, the file list of the
// selected folder on the right with its entry count and four buttons, a pop-up menu for each (the
// tree's with the token folders), the keys that the tree and the list act upon when released, and
// the list's own font for this run. The commands themselves are the portable ones, run through the
// table of files_tab_commands.h. The list asks for the rows it draws, so a folder of a hundred
// thousand files shows as fast as one of ten.

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "editor/files_tab_commands.h"
#include "editor/win32/tab_page.h"
#include "editor/win32/tree_views.h"
#include "ui/win32/list_controls.h"

namespace qm::editor::win32 {

class FilesPage final : public TabPage {
 public:
  explicit FilesPage(const PageHost& host);
  ~FilesPage() override;
  FilesPage(const FilesPage&) = delete;
  FilesPage& operator=(const FilesPage&) = delete;

  HWND folderTree() const { return folderTree_.handle(); }
  HWND fileList() const { return fileList_.handle(); }

  Tab tab() const override { return Tab::Files; }
  const std::vector<HWND>& controls() const override { return controls_; }
  void refreshFromModel() override;
  bool handleCommand(HWND control, unsigned id, unsigned notification) override;
  bool handleNotify(NMHDR* header, LRESULT& result) override;
  bool handleContextMenu(HWND control, POINT where) override;

 private:
  void createControls();
  void createMenus();
  HWND add(HWND control);

  void run(FilesTabCommand command);
  void onKeyRelease(FilesTabFocus focus, const KeyRelease& key);
  bool onFolderTreeNotify(NMHDR* header, LRESULT& result);
  bool onFileListNotify(NMHDR* header, LRESULT& result);
  // The user changed the list's selection or focus: the editor learns of it once the list has
  // done changing it (a click may deselect thousands of rows one by one).
  void fileListSelectionChanged();
  // Gives the editor the list's selection and focus, when they changed since it last had them.
  void takeFileListSelection();
  POINT fileListMenuPlaceForKeyboard() const;
  void chooseFileListFont();

  void fillFolderTree();
  void fillFileList();

  PageHost host_;
  std::vector<HWND> controls_;
  win32ui::TreeView folderTree_;
  // A project may hold tens of thousands of folders: the tree inserts what is needed.
  std::unique_ptr<TreeOnDemand> folderTreeItems_;
  win32ui::ListView fileList_;
  win32ui::Label entryCount_;
  HMENU folderTreeMenu_ = nullptr;
  HMENU fileListMenu_ = nullptr;
  HIMAGELIST folderImages_ = nullptr;
  HFONT fileListFont_ = nullptr;
  // True while the tree view is rebuilt, so its notifications do not run commands.
  bool filling_ = false;
  // True while the list is filled from the editor, so its notifications are not taken for the
  // user's.
  bool fillingFileList_ = false;
  // The user changed the list's selection and the editor has not had it yet.
  bool fileListSelectionPending_ = false;
  // The folder whose rows the list shows and their number, as last filled.
  const Node* fileListFolder_ = nullptr;
  std::size_t fileListRowCount_ = 0;
};

}  // namespace qm::editor::win32
