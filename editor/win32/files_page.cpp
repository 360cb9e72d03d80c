#include "editor/win32/files_page.h"

#include <optional>
#include <string>

#include "editor/folder_commands.h"
#include "editor/win32/command_ids.h"
#include "editor/win32/key_release.h"
#include "editor/win32/resource_ids.h"
#include "editor/win32/tree_views.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/common_dialogs.h"
#include "ui/win32/failure_report.h"
#include "ui/win32/graphics.h"
#include "ui/win32/subclass.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::widen;

std::optional<FilesTabCommand> commandForId(unsigned id) {
  for (const auto& [commandId, command] : kFilesTabCommandIds) {
    if (commandId == id) return command;
  }
  return std::nullopt;
}

// Posted to the file list when the user changes its selection: by the time it arrives, the list
// has done changing it. No control uses messages from WM_APP on.
constexpr UINT kTakeFileListSelection = WM_APP + 1;

bool isTokenCommand(unsigned id) {
  return id >= kCommandFirstToken && id < kCommandFirstToken + kFolderTokenItems.size();
}

}  // namespace

FilesPage::FilesPage(const PageHost& host) : host_(host) {
  createControls();
  createMenus();
}

FilesPage::~FilesPage() {
  DestroyMenu(folderTreeMenu_);
  DestroyMenu(fileListMenu_);
  if (folderImages_) ImageList_Destroy(folderImages_);
  if (fileListFont_) DeleteObject(fileListFont_);
}

HWND FilesPage::add(HWND control) {
  controls_.push_back(control);
  return control;
}

void FilesPage::createControls() {
  folderImages_ = win32ui::loadImageStrip(host_.instance, IDB_FOLDER_IMAGES, win32ui::Dpi::ofWindow(host_.window));

  // The folder tree on the left, the file list on the right, four buttons under each.
  add(host_.createControl(WC_STATICW, L"Пути для извлечения файлов:", 0, 12, 34, 300, 16));
  folderTree_ = win32ui::TreeView(add(host_.createControl(
      WC_TREEVIEWW, L"", WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_SHOWSELALWAYS | TVS_TRACKSELECT,
      12, 52, 300, 340, 0, 0)));
  folderTree_.setImageList(folderImages_);
  folderTreeItems_ = std::make_unique<TreeOnDemand>(folderTree_);
  add(host_.createControl(WC_BUTTONW, L"Создать", WS_TABSTOP, 12, 400, 66, 24, kCommandNewFolder));
  add(host_.createControl(WC_BUTTONW, L"Добавить", WS_TABSTOP, 82, 400, 66, 24, kCommandAddFolder));
  add(host_.createControl(WC_BUTTONW, L"Переименовать", WS_TABSTOP, 152, 400, 96, 24,
                          kCommandRenameFolder));
  add(host_.createControl(WC_BUTTONW, L"Удалить", WS_TABSTOP, 252, 400, 60, 24, kCommandDeleteFolder));

  add(host_.createControl(WC_STATICW, L"Файлы в выбранной папке:", 0, 325, 34, 300, 16));
  // One column of whole rows without a header, several rows selectable; the list asks for the
  // text of the rows it draws.
  fileList_ = win32ui::ListView(add(host_.createControl(
      WC_LISTVIEWW, L"",
      WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS, 325,
      52, 300, 320)));
  fileList_.setExtendedStyle(LVS_EX_FULLROWSELECT);
  fileList_.addColumn(0, "", 0);
  win32ui::watchMessages(fileList_.handle(), [this](UINT message, WPARAM, LPARAM) {
    if (message == kTakeFileListSelection) takeFileListSelection();
  });
  entryCount_ = win32ui::Label(add(host_.createControl(WC_STATICW, L"Файлов в папке: 0", 0, 325, 376, 300, 16)));
  // The two shortcut captions are the longest; the widths leave each caption its room within
  // the list's 300 pixels.
  add(host_.createControl(WC_BUTTONW, L"Добавить", WS_TABSTOP, 318, 400, 56, 24, kCommandAddFiles));
  add(host_.createControl(WC_BUTTONW, L"Удалить", WS_TABSTOP, 378, 400, 50, 24, kCommandDeleteEntries));
  add(host_.createControl(WC_BUTTONW, L"Новый ярлык", WS_TABSTOP, 432, 400, 84, 24, kCommandNewShortcut));
  add(host_.createControl(WC_BUTTONW, L"Ярлык для файла", WS_TABSTOP, 520, 400, 109, 24,
                          kCommandShortcutForFile));

  // Keys are acted upon when released, only while the tree or the list has the focus. The
  // controls' own procedures are no place for a failure to escape to: it is shown, and the main
  // window shows the model as the failed command left it.
  for (HWND control : {folderTree_.handle(), fileList_.handle()}) {
    const FilesTabFocus focus =
        folderTree_.is(control) ? FilesTabFocus::FolderTree : FilesTabFocus::FileList;
    actOnKeyReleases(
        control, [focus](const KeyRelease& key) { return commandForKey(focus, key).has_value(); },
        [this, focus](const KeyRelease& key) {
          win32ui::runReportingFailures(
              host_.window, kProgramCaption, [&] { onKeyRelease(focus, key); }, host_.refreshAll);
        });
  }
}

void FilesPage::createMenus() {
  // The tree's menu, with the token submenus in the order of the token table.
  HMENU common = CreatePopupMenu();
  HMENU user = CreatePopupMenu();
  HMENU systemFolders = CreatePopupMenu();
  for (std::size_t item = 0; item < kFolderTokenItems.size(); ++item) {
    const FolderTokenItem& token = kFolderTokenItems[item];
    HMENU submenu = token.submenu == "Общие" ? common : token.submenu == "Пользовательские" ? user : systemFolders;
    AppendMenuW(submenu, MF_STRING, kCommandFirstToken + item, widen(token.token).c_str());
  }
  HMENU tokens = CreatePopupMenu();
  AppendMenuW(tokens, MF_POPUP, reinterpret_cast<UINT_PTR>(common), L"Общие");
  AppendMenuW(tokens, MF_POPUP, reinterpret_cast<UINT_PTR>(user), L"Пользовательские");
  AppendMenuW(tokens, MF_POPUP, reinterpret_cast<UINT_PTR>(systemFolders), L"Системные");

  folderTreeMenu_ = CreatePopupMenu();
  AppendMenuW(folderTreeMenu_, MF_STRING, kCommandNewFolder, L"Новая папка (Ins)");
  AppendMenuW(folderTreeMenu_, MF_STRING, kCommandAddFolder, L"Добавить папку (Ctrl+Ins)");
  AppendMenuW(folderTreeMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(tokens), L"Переменные среды");
  AppendMenuW(folderTreeMenu_, MF_STRING, kCommandRenameFolder, L"Переименовать (Ctrl+R)");
  AppendMenuW(folderTreeMenu_, MF_STRING, kCommandDeleteFolder, L"Удалить (Del)");
  SetMenuDefaultItem(folderTreeMenu_, kCommandRenameFolder, FALSE);

  // The list's menu.
  HMENU shortcut = CreatePopupMenu();
  AppendMenuW(shortcut, MF_STRING, kCommandShortcutForFile, L"Создать для текущего файла (Ctrl+L)");
  AppendMenuW(shortcut, MF_STRING, kCommandNewShortcut, L"Создать новый (Alt+L)");
  AppendMenuW(shortcut, MF_STRING, kCommandEditShortcut, L"Изменить выбранный");
  SetMenuDefaultItem(shortcut, kCommandEditShortcut, FALSE);
  fileListMenu_ = CreatePopupMenu();
  AppendMenuW(fileListMenu_, MF_STRING, kCommandAddFiles, L"Добавить файлы (Ins)");
  AppendMenuW(fileListMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(shortcut), L"Ярлык");
  AppendMenuW(fileListMenu_, MF_STRING, kCommandCopyEntries, L"Копировать (Ctrl+C)");
  AppendMenuW(fileListMenu_, MF_STRING, kCommandPasteEntries, L"Вставить (Ctrl+V)");
  AppendMenuW(fileListMenu_, MF_STRING, kCommandDeleteEntries, L"Удалить (Del)");
  AppendMenuW(fileListMenu_, MF_STRING, kCommandSelectAllEntries, L"Выделить все (Ctrl+A)");
  AppendMenuW(fileListMenu_, MF_STRING, kCommandFont, L"Изменить шрифт");
  // "Ярлык" is the default item: its submenu's default runs on a double click of the menu.
  SetMenuDefaultItem(fileListMenu_, 1, TRUE);
}

void FilesPage::refreshFromModel() {
  fillFolderTree();
  fillFileList();
}

void FilesPage::fillFolderTree() {
  filling_ = true;
  folderTreeItems_->show(host_.editor->project().folderTree);
  filling_ = false;
}

void FilesPage::fillFileList() {
  Editor& editor = *host_.editor;
  // A selection the user made just before a command that refreshes the window stays, when the
  // list still shows the same rows.
  if (fileListSelectionPending_ && fileListFolder_ == editor.selectedFolder() &&
      fileListRowCount_ == editor.fileListRowCount()) {
    takeFileListSelection();
  }
  fillingFileList_ = true;
  fileList_.setRedraw(false);
  // Emptied first: no selection or focus of the rows shown before stays, and the list is at its top.
  fileList_.clear();
  fileListFolder_ = editor.selectedFolder();
  fileListRowCount_ = editor.fileListRowCount();
  fileList_.setVirtualRowCount(fileListRowCount_);
  const std::vector<std::size_t> selected = editor.selectedRows();
  if (!selected.empty() && selected.size() == fileListRowCount_) {
    fileList_.setAllSelected(true);
  } else {
    for (std::size_t row : selected) fileList_.setSelected(row, true);
  }
  if (const auto current = editor.currentRow()) {
    fileList_.setFocusedRow(*current);
    fileList_.scrollTo(*current);
  }
  fileList_.setRedraw(true);
  // The one column fills the list's width beside its vertical scroll bar, when it has one now,
  // at any DPI: whole rows highlighted, and no horizontal scroll bar.
  const RECT client = fileList_.clientArea();
  fileList_.setColumnWidth(0, client.right - client.left);
  fillingFileList_ = false;
  fileListSelectionPending_ = false;
  entryCount_.setText(std::string(kEntryCountLabel) + " " + editor.entryCountText());
}

void FilesPage::run(FilesTabCommand command) {
  takeFileListSelection();
  runFilesTabCommand(*host_.editor, *host_.system, command);
  host_.refreshAll();
}

bool FilesPage::handleCommand(HWND, unsigned id, unsigned) {
  if (id == kCommandFont) {
    chooseFileListFont();
    return true;
  }
  if (isTokenCommand(id)) {
    folderTokenClick(*host_.editor, id - kCommandFirstToken);
    host_.refreshAll();
    return true;
  }
  if (const auto command = commandForId(id)) {
    run(*command);
    return true;
  }
  return false;
}

bool FilesPage::handleNotify(NMHDR* header, LRESULT& result) {
  if (fileList_.is(header->hwndFrom)) return onFileListNotify(header, result);
  if (!folderTree_.is(header->hwndFrom)) return false;
  // Items come as their parents open, also while the tree is rebuilt (it opens the open nodes).
  if (header->code == TVN_ITEMEXPANDINGW) {
    const auto& change = *reinterpret_cast<NMTREEVIEWW*>(header);
    if (change.action & TVE_EXPAND) folderTreeItems_->beforeOpening(change.itemNew.hItem);
    result = FALSE;
    return true;
  }
  if (filling_) return true;
  return onFolderTreeNotify(header, result);
}

bool FilesPage::onFolderTreeNotify(NMHDR* header, LRESULT& result) {
  switch (header->code) {
    case TVN_SELCHANGEDW:
      host_.editor->selectFolder(&nodeOf(*reinterpret_cast<NMTREEVIEWW*>(header)));
      fillFileList();
      return true;
    case TVN_ITEMEXPANDEDW: {
      const auto& change = *reinterpret_cast<NMTREEVIEWW*>(header);
      Node& node = nodeOf(change);
      if (change.action & TVE_EXPAND) folderExpanded(node);
      else if (change.action & TVE_COLLAPSE) folderCollapsed(node);
      folderTree_.setImages(change.itemNew.hItem, node.image, node.selectedImage);
      return true;
    }
    case NM_DBLCLK:
      run(FilesTabCommand::RenameFolder);
      result = 1;
      return true;
    case NM_RCLICK: {
      POINT cursor;
      GetCursorPos(&cursor);
      TrackPopupMenu(folderTreeMenu_, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, host_.window, nullptr);
      result = 1;
      return true;
    }
    default:
      return false;
  }
}

bool FilesPage::onFileListNotify(NMHDR* header, LRESULT& result) {
  Editor& editor = *host_.editor;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto& request = *reinterpret_cast<NMLVDISPINFOW*>(header);
      const auto row = static_cast<std::size_t>(request.item.iItem);
      if (request.item.iItem >= 0 && row < editor.fileListRowCount()) {
        win32ui::answerTextRequest(request, editor.fileListRow(row));
      }
      return true;
    }
    case LVN_ODFINDITEMW: {
      // Typing a name moves the list to the next row that begins so.
      const auto& search = *reinterpret_cast<NMLVFINDITEMW*>(header);
      result = -1;
      if ((search.lvfi.flags & LVFI_PARTIAL) && search.lvfi.psz) {
        const std::size_t start = search.iStart > 0 ? static_cast<std::size_t>(search.iStart) : 0;
        const auto row = editor.findFileListRow(qm::win32::narrow(search.lvfi.psz), start);
        if (row && (*row >= start || (search.lvfi.flags & LVFI_WRAP))) result = static_cast<LRESULT>(*row);
      }
      return true;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = *reinterpret_cast<NMLISTVIEW*>(header);
      if ((change.uChanged & LVIF_STATE) &&
          ((change.uOldState ^ change.uNewState) & (LVIS_SELECTED | LVIS_FOCUSED))) {
        fileListSelectionChanged();
      }
      return true;
    }
    case LVN_ODSTATECHANGED:
      fileListSelectionChanged();
      return true;
    case NM_DBLCLK:
      run(FilesTabCommand::EditShortcut);
      result = 0;
      return true;
    default:
      return false;
  }
}

void FilesPage::fileListSelectionChanged() {
  if (fillingFileList_ || fileListSelectionPending_) return;
  fileListSelectionPending_ = true;
  PostMessageW(fileList_.handle(), kTakeFileListSelection, 0, 0);
}

void FilesPage::takeFileListSelection() {
  if (!fileListSelectionPending_) return;
  fileListSelectionPending_ = false;
  host_.editor->setRowSelection(fileList_.selectedRows(), fileList_.focusedRow());
}

bool FilesPage::handleContextMenu(HWND control, POINT where) {
  if (!fileList_.is(control)) return false;
  // Shift+F10 and the menu key give no position: the menu opens at the current row.
  if (where.x == -1 && where.y == -1) where = fileListMenuPlaceForKeyboard();
  TrackPopupMenu(fileListMenu_, TPM_RIGHTBUTTON, where.x, where.y, 0, host_.window, nullptr);
  return true;
}

POINT FilesPage::fileListMenuPlaceForKeyboard() const {
  std::optional<RECT> place;
  if (const auto current = fileList_.focusedRow()) place = fileList_.rowLabelArea(*current);
  POINT where = place ? POINT{place->left, place->bottom} : POINT{0, 0};
  ClientToScreen(fileList_.handle(), &where);
  return where;
}

void FilesPage::onKeyRelease(FilesTabFocus focus, const KeyRelease& key) {
  if (const auto command = commandForKey(focus, key)) run(*command);
}

void FilesPage::chooseFileListFont() {
  // The list's own font, for this run only; it is not kept anywhere.
  LOGFONTW current = {};
  GetObjectW(fileListFont_ ? fileListFont_ : host_.font, sizeof current, &current);
  const std::optional<LOGFONTW> chosen = win32ui::chooseFont(host_.window, current);
  if (!chosen) return;
  HFONT font = CreateFontIndirectW(&*chosen);
  if (!font) return;
  fileList_.setFont(font, true);
  if (fileListFont_) DeleteObject(fileListFont_);
  fileListFont_ = font;
}

}  // namespace qm::editor::win32
