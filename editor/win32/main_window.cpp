#include "editor/win32/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <stdexcept>
#include <string>

#include "editor/file_list_commands.h"
#include "editor/folder_commands.h"
#include "editor/help_command.h"
#include "editor/packager/pack_command.h"
#include "editor/recent_projects.h"
#include "editor/win32/command_ids.h"
#include "editor/win32/registry_page.h"
#include "editor/win32/description_page.h"
#include "editor/win32/properties_page.h"
#include "editor/win32/program_folder.h"
#include "editor/win32/recent_projects_window.h"
#include "editor/win32/resource_ids.h"
#include "editor/win32/tree_views.h"
#include "editor/win32/window_plumbing.h"
#include "editor/win32/windows_pack_ui.h"
#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::narrow;
using qm::win32::widen;

constexpr wchar_t kWindowClass[] = L"QuillmakerMainWindow";
constexpr UINT_PTR kSaveTimer = 1;  // Timer1: keeps "Сохранить" in step with the modified flag
constexpr COLORREF kImageMask = RGB(255, 0, 255);

// A fixed border with the system menu and the minimise button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

constexpr Tab kTabs[] = {Tab::Files, Tab::Registry, Tab::Description, Tab::Properties};
constexpr const wchar_t* kTabCaptions[] = {L"Файлы", L"Реестр", L"Описание", L"Свойства"};

int tabIndex(Tab tab) {
  for (int index = 0; index < 4; ++index) {
    if (kTabs[index] == tab) return index;
  }
  return 0;
}

HFONT createWindowFont() {
  // Times New Roman at 8 points, the editor's font for all its controls.
  HDC screen = GetDC(nullptr);
  const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_ROMAN, L"Times New Roman");
}

}  // namespace

MainWindow::MainWindow() : editor_(std::make_unique<Editor>(ui_)) {
  editor_->projectOpened = [this](const std::string& path) { updateRecentProjects(system_, path); };
}

MainWindow* MainWindow::create(HINSTANCE instance) {
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN));
  if (!registerWindowClass(instance, kWindowClass, icon)) return nullptr;

  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kWindowStyle, TRUE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT desktop;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  const int left = desktop.left + (desktop.right - desktop.left - width) / 2;
  const int top = desktop.top + (desktop.bottom - desktop.top - height) / 2;

  auto* mainWindow = new MainWindow();
  HWND window = CreateWindowExW(0, kWindowClass, widen(mainWindow->editor_->caption()).c_str(),
                                kWindowStyle, left, top, width, height, nullptr, nullptr, instance,
                                nullptr);
  if (!window) {
    delete mainWindow;
    return nullptr;
  }
  mainWindow->window_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mainWindow));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::windowProcedure));
  mainWindow->createMenu();
  // The menu bar takes room from the client area; put the size back to exactly 637 x 468.
  RECT client = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&client, kWindowStyle, TRUE, 0);
  SetWindowPos(window, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER);
  mainWindow->createControls();
  mainWindow->createContextMenus();
  mainWindow->createTabPages();
  mainWindow->ui_.setOwner(window, mainWindow->font_, [mainWindow] { mainWindow->refreshFromModel(); });
  mainWindow->refreshFromModel();
  SetTimer(window, kSaveTimer, 1000, nullptr);
  return mainWindow;
}

void MainWindow::createMenu() {
  HMENU project = CreatePopupMenu();
  AppendMenuW(project, MF_STRING, kCommandNewProject, L"Новый");
  AppendMenuW(project, MF_STRING, kCommandOpenProject, L"Открыть");
  AppendMenuW(project, MF_STRING, kCommandRecentProjects, L"Последние открытые...");
  AppendMenuW(project, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(project, MF_STRING, kCommandSave, L"Сохранить");
  AppendMenuW(project, MF_STRING, kCommandSaveAs, L"Сохранить как...");
  AppendMenuW(project, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(project, MF_STRING, kCommandPack, L"Упаковать");

  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kCommandHelp, L"Справка");
  AppendMenuW(help, MF_STRING, kCommandAbout, L"О программе");

  menu_ = CreateMenu();
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(project), L"Проект");
  AppendMenuW(menu_, MF_STRING, kCommandExit, L"Выход");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"Помощь");
  SetMenu(window_, menu_);
}

void MainWindow::createContextMenus() {
  // TreeViewPopup, with the token submenus in the order of the token table.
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

  // ListBoxPopup.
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

HWND MainWindow::createControl(const wchar_t* className, const wchar_t* text, DWORD style, int x,
                               int y, int width, int height, int id, DWORD extendedStyle) {
  PageHost host;
  host.window = window_;
  host.instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
  host.font = font_;
  return host.createControl(className, text, style, x, y, width, height, id, extendedStyle);
}

void MainWindow::createControls() {
  font_ = createWindowFont();
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
  folderImages_ = ImageList_LoadImageW(instance, MAKEINTRESOURCEW(IDB_FOLDER_IMAGES), 16, 0,
                                       kImageMask, IMAGE_BITMAP, LR_CREATEDIBSECTION);
  tabImages_ = ImageList_LoadImageW(instance, MAKEINTRESOURCEW(IDB_TAB_IMAGES), 16, 0, kImageMask,
                                    IMAGE_BITMAP, LR_CREATEDIBSECTION);

  tabs_ = createControl(WC_TABCONTROLW, L"", WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, kClientWidth,
                        kClientHeight);
  TabCtrl_SetImageList(tabs_, tabImages_);
  for (int index = 0; index < 4; ++index) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<wchar_t*>(kTabCaptions[index]);
    item.iImage = index;
    SendMessageW(tabs_, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
  }

  // Files tab: the folder tree on the left, the file list on the right, four buttons under each.
  auto& files = pages_[tabIndex(Tab::Files)];
  files.push_back(createControl(WC_STATICW, L"Пути для извлечения файлов:", 0, 12, 34, 300, 16));
  folderTree_ = createControl(WC_TREEVIEWW, L"",
                              WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_SHOWSELALWAYS |
                                  TVS_TRACKSELECT,
                              12, 52, 300, 340, 0, 0);
  TreeView_SetImageList(folderTree_, folderImages_, TVSIL_NORMAL);
  files.push_back(folderTree_);
  files.push_back(createControl(WC_BUTTONW, L"Создать", WS_TABSTOP, 12, 400, 66, 24, kCommandNewFolder));
  files.push_back(createControl(WC_BUTTONW, L"Добавить", WS_TABSTOP, 82, 400, 66, 24, kCommandAddFolder));
  files.push_back(createControl(WC_BUTTONW, L"Переименовать", WS_TABSTOP, 152, 400, 96, 24,
                                kCommandRenameFolder));
  files.push_back(createControl(WC_BUTTONW, L"Удалить", WS_TABSTOP, 252, 400, 60, 24,
                                kCommandDeleteFolder));

  files.push_back(createControl(WC_STATICW, L"Файлы в выбранной папке:", 0, 325, 34, 300, 16));
  fileList_ = createControl(WC_LISTBOXW, L"",
                            WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOTIFY |
                                LBS_NOINTEGRALHEIGHT,
                            325, 52, 300, 320);
  SendMessageW(fileList_, LB_SETITEMHEIGHT, 0, 15);
  files.push_back(fileList_);
  entryCount_ = createControl(WC_STATICW, L"Файлов в папке: 0", 0, 325, 376, 300, 16);
  files.push_back(entryCount_);
  // The two shortcut captions are the longest; the widths leave each caption its room within
  // the list's 300 pixels.
  files.push_back(createControl(WC_BUTTONW, L"Добавить", WS_TABSTOP, 318, 400, 56, 24, kCommandAddFiles));
  files.push_back(createControl(WC_BUTTONW, L"Удалить", WS_TABSTOP, 378, 400, 50, 24,
                                kCommandDeleteEntries));
  files.push_back(createControl(WC_BUTTONW, L"Новый ярлык", WS_TABSTOP, 432, 400, 84, 24,
                                kCommandNewShortcut));
  files.push_back(createControl(WC_BUTTONW, L"Ярлык для файла", WS_TABSTOP, 520, 400, 109, 24,
                                kCommandShortcutForFile));

  // Keys are acted upon when released, only while the tree or the list has the focus.
  SetWindowSubclass(folderTree_, &MainWindow::keyForwardingProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(fileList_, &MainWindow::keyForwardingProcedure, 2, reinterpret_cast<DWORD_PTR>(this));

  showPage(Tab::Files);
}

void MainWindow::createTabPages() {
  pageHost_.window = window_;
  pageHost_.instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
  pageHost_.font = font_;
  pageHost_.editor = editor_.get();
  pageHost_.ui = &ui_;
  pageHost_.system = &system_;
  pageHost_.refreshAll = [this] { refreshFromModel(); };
  // One line per tab page, in tab order.
  tabPages_.push_back(createRegistryPage(pageHost_));
  tabPages_.push_back(createDescriptionPage(pageHost_));
  tabPages_.push_back(createPropertiesPage(pageHost_));
  for (const auto& page : tabPages_) {
    for (HWND control : page->controls()) ShowWindow(control, SW_HIDE);
  }
  // Child windows come below the ones created before them, so the tab control, created first,
  // would lie over every control of its pages and paint its pane over their borders and scroll
  // bars. It goes under all of them.
  SetWindowPos(tabs_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::showPage(Tab tab) {
  for (int index = 0; index < 4; ++index) {
    const bool visible = kTabs[index] == tab;
    for (HWND control : pages_[index]) ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
  }
  for (const auto& page : tabPages_) {
    const bool visible = page->tab() == tab;
    if (visible) page->refreshFromModel();
    for (HWND control : page->controls()) ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
  }
  TabCtrl_SetCurSel(tabs_, tabIndex(tab));
}

void MainWindow::refreshFromModel() {
  SetWindowTextW(window_, widen(editor_->caption()).c_str());
  for (const auto& page : tabPages_) page->refreshFromModel();
  showPage(editor_->activeTab());
  fillFolderTree();
  fillFileList();
  updateSaveCommand();
}

void MainWindow::fillFolderTree() {
  filling_ = true;
  showTree(folderTree_, editor_->project().folderTree);
  filling_ = false;
}

void MainWindow::fillFileList() {
  SendMessageW(fileList_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(fileList_, LB_RESETCONTENT, 0, 0);
  for (const std::string& row : editor_->fileListRows()) {
    SendMessageW(fileList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(row).c_str()));
  }
  for (std::size_t row : editor_->selectedRows()) SendMessageW(fileList_, LB_SETSEL, TRUE, row);
  if (const auto current = editor_->currentRow()) SendMessageW(fileList_, LB_SETCARETINDEX, *current, FALSE);
  SendMessageW(fileList_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(fileList_, nullptr, TRUE);
  SetWindowTextW(entryCount_, widen(std::string(kEntryCountLabel) + " " + editor_->entryCountText()).c_str());
}

void MainWindow::onFileListSelectionChange() {
  const int count = static_cast<int>(SendMessageW(fileList_, LB_GETSELCOUNT, 0, 0));
  std::vector<int> rows(static_cast<std::size_t>(count > 0 ? count : 0));
  if (count > 0) SendMessageW(fileList_, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(rows.data()));
  const int caret = static_cast<int>(SendMessageW(fileList_, LB_GETCARETINDEX, 0, 0));
  std::vector<std::size_t> selected(rows.begin(), rows.end());
  std::optional<std::size_t> current;
  if (caret >= 0 && caret < static_cast<int>(SendMessageW(fileList_, LB_GETCOUNT, 0, 0))) current = caret;
  editor_->setRowSelection(selected, current);
}

void MainWindow::chooseFileListFont() {
  // The list's own font, for this run only; it is not kept anywhere.
  LOGFONTW chosenFont = {};
  GetObjectW(fileListFont_ ? fileListFont_ : font_, sizeof chosenFont, &chosenFont);
  CHOOSEFONTW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpLogFont = &chosenFont;
  dialog.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  if (!ChooseFontW(&dialog)) return;
  HFONT font = CreateFontIndirectW(&chosenFont);
  if (!font) return;
  SendMessageW(fileList_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (fileListFont_) DeleteObject(fileListFont_);
  fileListFont_ = font;
}

void MainWindow::updateSaveCommand() {
  EnableMenuItem(menu_, kCommandSave, MF_BYCOMMAND | (editor_->modified() ? MF_ENABLED : MF_GRAYED));
}

void MainWindow::runCommand(unsigned id) {
  switch (id) {
    case kCommandNewProject:
      editor_->N58Click();
      break;
    case kCommandOpenProject:
      editor_->N8Click();
      break;
    case kCommandSave:
      editor_->N56Click();
      break;
    case kCommandSaveAs:
      editor_->N9Click();
      break;
    case kCommandRecentProjects:  // N59Click
      RecentProjectsWindow::show(window_, font_, *editor_, system_, [this] { refreshFromModel(); });
      return;
    case kCommandPack:
      runPackCommand();
      break;
    case kCommandExit:
      PostMessageW(window_, WM_CLOSE, 0, 0);
      return;
    case kCommandHelp:
      N14Click(system_, ui_, runningProgramFolder());
      return;
    case kCommandAbout:
      about_.N12Click(window_, font_);
      return;
    case kCommandFont:
      chooseFileListFont();
      return;
    default:
      if (id >= kCommandFirstToken && id < kCommandFirstToken + kFolderTokenItems.size()) {
        folderTokenClick(*editor_, id - kCommandFirstToken);
        break;
      }
      for (const auto& [commandId, command] : kFilesTabCommandIds) {
        if (commandId == id) {
          runFilesCommand(command);
          return;
        }
      }
      return;
  }
  refreshFromModel();
}

// N57Click: packs the project into a folder that the author chooses, with the setup program
// found beside this one.
void MainWindow::runPackCommand() {
  struct PackingFlag {
    bool& flag;
    explicit PackingFlag(bool& packing) : flag(packing) { flag = true; }
    ~PackingFlag() { flag = false; }
  } packing(packing_);
  WindowsPackUi packUi(window_, font_, ui_, [this](Tab tab) { showPage(tab); });
  packager::N57Click(*editor_, packUi, system_, runningProgramFolder());
}

void MainWindow::runFilesCommand(FilesTabCommand command) {
  runFilesTabCommand(*editor_, system_, command);
  refreshFromModel();
}

void MainWindow::onKeyUp(HWND control, WPARAM virtualKey) {
  KeyRelease key;
  switch (virtualKey) {
    case VK_INSERT: key.key = Key::Insert; break;
    case VK_DELETE: key.key = Key::Delete; break;
    case 'A': key.key = Key::A; break;
    case 'C': key.key = Key::C; break;
    case 'L': key.key = Key::L; break;
    case 'R': key.key = Key::R; break;
    case 'V': key.key = Key::V; break;
    default: return;
  }
  key.ctrl = GetKeyState(VK_CONTROL) < 0;
  key.alt = GetKeyState(VK_MENU) < 0;
  key.shift = GetKeyState(VK_SHIFT) < 0;
  const FilesTabFocus focus = control == folderTree_ ? FilesTabFocus::FolderTree : FilesTabFocus::FileList;
  if (const auto command = commandForKey(focus, key)) runFilesCommand(*command);
}

LRESULT MainWindow::onNotify(NMHDR* header) {
  for (const auto& page : tabPages_) {
    LRESULT result = 0;
    if (page->handleNotify(header, result)) return result;
  }
  if (header->hwndFrom == tabs_) {
    if (header->code == TCN_SELCHANGE) {
      editor_->showTab(kTabs[TabCtrl_GetCurSel(tabs_)]);
      showPage(editor_->activeTab());
    }
    return 0;
  }
  if (header->hwndFrom == folderTree_ && !filling_) {
    switch (header->code) {
      case TVN_SELCHANGEDW: {
        auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
        editor_->TreeView1Change(reinterpret_cast<Node*>(change->itemNew.lParam));
        fillFileList();
        break;
      }
      case TVN_ITEMEXPANDEDW: {
        auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
        Node& node = *reinterpret_cast<Node*>(change->itemNew.lParam);
        if (change->action & TVE_EXPAND) TreeView1Expanded(node);
        else if (change->action & TVE_COLLAPSE) TreeView1Collapsed(node);
        TVITEMW item = {};
        item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        item.hItem = change->itemNew.hItem;
        item.iImage = node.image;
        item.iSelectedImage = node.selectedImage;
        TreeView_SetItem(folderTree_, &item);
        break;
      }
      case NM_DBLCLK:
        runFilesCommand(FilesTabCommand::RenameFolder);
        return 1;
      case NM_RCLICK: {
        POINT cursor;
        GetCursorPos(&cursor);
        TrackPopupMenu(folderTreeMenu_, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window_, nullptr);
        return 1;
      }
    }
  }
  return 0;
}

bool MainWindow::onCloseQuery() { return editor_->FormCloseQuery(); }

LRESULT CALLBACK MainWindow::keyForwardingProcedure(HWND control, UINT message, WPARAM wParam,
                                                    LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  if (message == WM_KEYUP) reinterpret_cast<MainWindow*>(data)->onKeyUp(control, wParam);
  return DefSubclassProc(control, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* mainWindow = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!mainWindow) return DefWindowProcW(window, message, wParam, lParam);
  // Nothing may escape into the system's message dispatch: a failure is shown, and the
  // command that failed stops where it was.
  try {
    return mainWindow->handleMessage(message, wParam, lParam);
  } catch (const std::exception& failure) {
    reportFailure(window, failure);
    mainWindow->refreshFromModel();
    return 0;
  }
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == fileList_) {
        if (HIWORD(wParam) == LBN_SELCHANGE) onFileListSelectionChange();
        if (HIWORD(wParam) == LBN_DBLCLK) {
          onFileListSelectionChange();
          runFilesCommand(FilesTabCommand::EditShortcut);
        }
        return 0;
      }
      for (const auto& page : tabPages_) {
        if (page->handleCommand(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam))) return 0;
      }
      runCommand(LOWORD(wParam));
      return 0;
    case WM_CONTEXTMENU:
      for (const auto& page : tabPages_) {
        if (page->handleContextMenu(reinterpret_cast<HWND>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
          return 0;
        }
      }
      if (reinterpret_cast<HWND>(wParam) == fileList_) {
        TrackPopupMenu(fileListMenu_, TPM_RIGHTBUTTON, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 0,
                       window_, nullptr);
        return 0;
      }
      break;
    case WM_NOTIFY:
      return onNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC: {
      // Labels stand on the tab's page, which is drawn in the window colour.
      HDC context = reinterpret_cast<HDC>(wParam);
      for (const auto& page : tabPages_) {
        if (HBRUSH brush = page->labelColours(reinterpret_cast<HWND>(lParam), context)) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      SetBkColor(context, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_TIMER:
      if (wParam == kSaveTimer) updateSaveCommand();
      else about_.onTimer(wParam);
      return 0;
    case WM_CLOSE:
      if (packing_) return 0;
      if (onCloseQuery()) DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kSaveTimer);
      RemoveWindowSubclass(folderTree_, &MainWindow::keyForwardingProcedure, 1);
      RemoveWindowSubclass(fileList_, &MainWindow::keyForwardingProcedure, 2);
      if (font_) DeleteObject(font_);
      if (fileListFont_) DeleteObject(fileListFont_);
      DestroyMenu(folderTreeMenu_);
      DestroyMenu(fileListMenu_);
      if (folderImages_) ImageList_Destroy(folderImages_);
      if (tabImages_) ImageList_Destroy(tabImages_);
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      delete this;
      return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qm::editor::win32
