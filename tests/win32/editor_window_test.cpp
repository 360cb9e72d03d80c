// The editor's main window, created in this process and read through its controls.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/win32/command_ids.h"
#include "editor/win32/main_window.h"

namespace {

std::wstring windowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::vector<std::wstring> tabCaptions(HWND tabs) {
  std::vector<std::wstring> captions;
  const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    wchar_t text[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
    captions.emplace_back(text);
  }
  return captions;
}

TEST(EditorMainWindow, HasCaptionSizeBorderAndTheFourTabs) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  auto* mainWindow = qm::editor::win32::MainWindow::create(GetModuleHandleW(nullptr));
  ASSERT_NE(mainWindow, nullptr);
  HWND window = mainWindow->handle();

  EXPECT_EQ(windowText(window), L"Quillmaker");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right - client.left, 637);
  EXPECT_EQ(client.bottom - client.top, 468);

  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);

  // Centred on the work area (within a pixel of rounding).
  RECT frame, desktop;
  GetWindowRect(window, &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  EXPECT_NEAR(frame.left - desktop.left, desktop.right - frame.right, 1);
  EXPECT_NEAR(frame.top - desktop.top, desktop.bottom - frame.bottom, 1);

  const std::vector<std::wstring> expected = {L"Файлы", L"Реестр", L"Описание", L"Свойства"};
  EXPECT_EQ(tabCaptions(mainWindow->tabs()), expected);

  DestroyWindow(window);
}

// The text of a tree item and its children's texts, as the user sees them.
std::vector<std::wstring> childTexts(HWND tree, HTREEITEM parent) {
  std::vector<std::wstring> texts;
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
    wchar_t text[128] = {};
    TVITEMW data = {};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 128;
    TreeView_GetItem(tree, &data);
    texts.emplace_back(text);
  }
  return texts;
}

HWND buttonWithCaption(HWND window, const std::wstring& caption, int occurrence = 0) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (windowText(child) == caption && occurrence-- == 0) return child;
  }
  return nullptr;
}

TEST(EditorMainWindow, ANewProjectShowsItsFoldersAndTheButtonsRunTheFolderCommands) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  auto* mainWindow = qm::editor::win32::MainWindow::create(GetModuleHandleW(nullptr));
  ASSERT_NE(mainWindow, nullptr);
  HWND window = mainWindow->handle();
  HWND tree = mainWindow->folderTree();

  HTREEITEM root = TreeView_GetRoot(tree);
  EXPECT_EQ(childTexts(tree, TVI_ROOT), std::vector<std::wstring>{L"Папка для установки"});
  EXPECT_EQ(childTexts(tree, root), std::vector<std::wstring>{L"Моя компания"});
  EXPECT_EQ(TreeView_GetSelection(tree), root);
  // "Сохранить" is off for a project without changes.
  SendMessageW(window, WM_TIMER, 1, 0);
  EXPECT_TRUE(GetMenuState(mainWindow->menu(), qm::editor::win32::kCommandSave, MF_BYCOMMAND) & MF_GRAYED);

  // "Создать" under the folder tree makes "Новая папка" under the selected folder and selects
  // it; under the root again, the next name is "Новая папка1".
  HWND create = buttonWithCaption(window, L"Создать");
  ASSERT_NE(create, nullptr);
  SendMessageW(create, BM_CLICK, 0, 0);
  root = TreeView_GetRoot(tree);
  EXPECT_EQ(childTexts(tree, root), (std::vector<std::wstring>{L"Моя компания", L"Новая папка"}));
  ASSERT_NE(mainWindow->editor().selectedFolder(), nullptr);
  EXPECT_EQ(mainWindow->editor().selectedFolder()->name, "Новая папка");
  EXPECT_TRUE(mainWindow->editor().modified());
  SendMessageW(window, WM_TIMER, 1, 0);
  EXPECT_FALSE(GetMenuState(mainWindow->menu(), qm::editor::win32::kCommandSave, MF_BYCOMMAND) & MF_GRAYED);

  TreeView_SelectItem(tree, root);
  EXPECT_EQ(mainWindow->editor().selectedFolder(), &mainWindow->editor().project().folderTree.root());
  SendMessageW(create, BM_CLICK, 0, 0);
  root = TreeView_GetRoot(tree);
  EXPECT_EQ(childTexts(tree, root),
            (std::vector<std::wstring>{L"Моя компания", L"Новая папка", L"Новая папка1"}));
  EXPECT_EQ(SendMessageW(mainWindow->fileList(), LB_GETCOUNT, 0, 0), 0);

  // Ins released in the folder tree runs "Новая папка (Ins)" on the selected folder.
  TreeView_SelectItem(tree, TreeView_GetRoot(tree));
  SendMessageW(tree, WM_KEYUP, VK_INSERT, 0);
  EXPECT_EQ(childTexts(tree, TreeView_GetRoot(tree)),
            (std::vector<std::wstring>{L"Моя компания", L"Новая папка", L"Новая папка1", L"Новая папка2"}));

  DestroyWindow(window);
}

}  // namespace
