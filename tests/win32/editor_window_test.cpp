// The editor's main window, created in this process and read through its controls.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/win32/command_ids.h"
#include "editor/win32/main_window.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/dpi.h"
#include "tests/win32/box_answerer.h"
#include "tests/win32/desktop_driver.h"
#include "tests/win32/screen_dpi.h"
#include "tests/win32/window_test_support.h"

namespace {

using qm::tests::AnsweredBox;
using qm::tests::BoxAnswer;
using qm::tests::BoxAnswerer;
using qm::testing::keyWithModifiers;
using qm::testing::realInput;
using qm::tests::bringToFront;
using qm::tests::drainMessages;
using qm::tests::serveMessagesUntil;
using qm::tests::itemText;
using qm::tests::itemImage;
using qm::tests::itemAt;
using qm::tests::treeOutline;
using qm::tests::waitForWindow;
using qm::tests::windowText;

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

// A control's rectangle in its parent's client area.
RECT placeOf(HWND control) {
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

HWND childWithCaption(HWND window, const std::wstring& caption) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (windowText(child) == caption) return child;
  }
  return nullptr;
}

// The window at dpi: its client area, the tabs over all of it, a button of the Files tab where
// the 96-DPI layout puts it scaled, and no control of any tab outside the window.
void expectLaidOutAt(HWND window, HWND tabs, int dpi) {
  const auto scaled = [dpi](int length) { return MulDiv(length, dpi, 96); };
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, scaled(637));
  EXPECT_EQ(client.bottom, scaled(468));
  const RECT tabsPlace = placeOf(tabs);
  EXPECT_NEAR(tabsPlace.right, client.right, 1);
  EXPECT_NEAR(tabsPlace.bottom, client.bottom, 1);
  const RECT create = placeOf(childWithCaption(window, L"Создать"));
  EXPECT_NEAR(create.left, scaled(12), 1);
  EXPECT_NEAR(create.top, scaled(400), 1);
  EXPECT_NEAR(create.right, scaled(12 + 66), 1);
  EXPECT_NEAR(create.bottom, scaled(400 + 24), 1);
  EXPECT_EQ(qm::tests::controlsOutsideTheirParents(window), std::vector<std::wstring>{});
}

TEST(EditorMainWindow, IsLaidOutAtTheScreensDpiAndFollowsAMoveToAnotherDpi) {
  ASSERT_EQ(qm::win32ui::Dpi::ofSystem().dotsPerInch(), qm::tests::expectedScreenDpi())
      << "the screen is not at the DPI the test entry set";
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  auto* mainWindow = qm::editor::win32::MainWindow::create(GetModuleHandleW(nullptr));
  ASSERT_NE(mainWindow, nullptr);
  HWND window = mainWindow->handle();
  const int dpi = qm::tests::expectedScreenDpi();
  {
    SCOPED_TRACE("created");
    expectLaidOutAt(window, mainWindow->tabs(), dpi);
  }

  // What the system sends when the window is dragged onto a monitor at another DPI (150 % from
  // 100 %, 100 % from any other): the new DPI and the frame it suggests there.
  const int movedDpi = dpi == 96 ? 144 : 96;
  RECT suggested = {0, 0, MulDiv(637, movedDpi, 96), MulDiv(468, movedDpi, 96)};
  AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), TRUE, 0);
  // The menu bar is sized at the system's DPI under every system that sends the message; only the
  // frame's own size is checked to follow the suggestion.
  OffsetRect(&suggested, -suggested.left, -suggested.top);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(movedDpi, movedDpi), reinterpret_cast<LPARAM>(&suggested));
  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.right - frame.left, suggested.right);
  EXPECT_EQ(frame.bottom - frame.top, suggested.bottom);
  {
    SCOPED_TRACE("moved");
    expectLaidOutAt(window, mainWindow->tabs(), movedDpi);
  }
  // The controls' font follows: 8 points at the new DPI.
  LOGFONTW font = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(childWithCaption(window, L"Создать"), WM_GETFONT, 0, 0)),
             sizeof font, &font);
  EXPECT_EQ(font.lfHeight, -MulDiv(8, movedDpi, 72));

  DestroyWindow(window);
}

// The text of a tree item and its children's texts, as the user sees them.
std::vector<std::wstring> childTexts(HWND tree, HTREEITEM parent) {
  std::vector<std::wstring> texts;
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
    texts.push_back(itemText(tree, item));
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
  EXPECT_EQ(SendMessageW(mainWindow->fileList(), LVM_GETITEMCOUNT, 0, 0), 0);

  // Ins released in the folder tree runs "Новая папка (Ins)" on the selected folder.
  TreeView_SelectItem(tree, TreeView_GetRoot(tree));
  SendMessageW(tree, WM_KEYUP, VK_INSERT, 0);
  EXPECT_EQ(childTexts(tree, TreeView_GetRoot(tree)),
            (std::vector<std::wstring>{L"Моя компания", L"Новая папка", L"Новая папка1", L"Новая папка2"}));

  DestroyWindow(window);
}

using qm::editor::win32::MainWindow;
namespace ids = qm::editor::win32;

std::wstring listRowText(HWND list, int row) {
  wchar_t text[MAX_PATH] = {};
  LVITEMW item = {};
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

std::vector<std::wstring> listRows(HWND list) {
  std::vector<std::wstring> rows;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) rows.push_back(listRowText(list, row));
  return rows;
}

void setListRowState(HWND list, int row, UINT state, UINT mask) {
  LVITEMW item = {};
  item.state = state;
  item.stateMask = mask;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::vector<int> selectedListRows(HWND list) {
  std::vector<int> rows;
  for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
    rows.push_back(row);
  }
  return rows;
}

int focusedListRow(HWND list) { return ListView_GetNextItem(list, -1, LVNI_FOCUSED); }

bool saveEnabled(MainWindow& mainWindow) {
  SendMessageW(mainWindow.handle(), WM_TIMER, 1, 0);  // a tick of the save timer
  return !(GetMenuState(mainWindow.menu(), ids::kCommandSave, MF_BYCOMMAND) & MF_GRAYED);
}

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drainMessages();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    mainWindow = MainWindow::create(GetModuleHandleW(nullptr));
    ASSERT_NE(mainWindow, nullptr);
    window = mainWindow->handle();
    tree = mainWindow->folderTree();
    list = mainWindow->fileList();
    ShowWindow(window, SW_SHOW);
  }
  void TearDown() override {
    if (IsWindow(window)) DestroyWindow(window);
    drainMessages();
  }

  void command(unsigned id) { SendMessageW(window, WM_COMMAND, id, 0); }
  void click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }
  void selectFolder(const std::vector<std::wstring>& names) {
    HTREEITEM item = itemAt(tree, names);
    ASSERT_NE(item, nullptr);
    TreeView_SelectItem(tree, item);
  }
  // Selects these rows and gives the focus rectangle to focus (the first row unless given), as
  // clicks do; the window hears of it from the list itself.
  void selectRows(const std::vector<int>& rows, std::optional<int> focus = std::nullopt) {
    setListRowState(list, -1, 0, LVIS_SELECTED);
    for (int row : rows) setListRowState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    if (!focus && !rows.empty()) focus = rows.front();
    if (focus) setListRowState(list, *focus, LVIS_FOCUSED, LVIS_FOCUSED);
    const std::vector<std::size_t> selected(rows.begin(), rows.end());
    const std::optional<std::size_t> current(focus);
    const qm::editor::Editor& editor = mainWindow->editor();
    ASSERT_TRUE(serveMessagesUntil(
        [&] { return editor.selectedRows() == selected && editor.currentRow() == current; }, std::chrono::seconds(5)));
  }
  // Releases key over control with Ctrl / Alt held as the keyboard state says.
  static void releaseKey(HWND control, WPARAM key, bool ctrl = false, bool alt = false) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
    state[VK_MENU] = state[VK_LMENU] = alt ? 0x80 : 0;
    SetKeyboardState(state);
    SendMessageW(control, WM_KEYUP, key, 0);
    state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_LMENU] = 0;
    SetKeyboardState(state);
  }
  // Opens "Новый ярлык" on the folder, types target and name, picks the folder at pickedNames in
  // the folder picker and saves.
  void makeShortcut(const std::wstring& name, const std::vector<std::wstring>& pickedNames) {
    click(buttonWithCaption(window, L"Новый ярлык"));
    HWND shortcutEditor = waitForWindow(L"Ярлык", std::chrono::milliseconds(0));
    ASSERT_NE(shortcutEditor, nullptr);
    SendMessageW(GetDlgItem(shortcutEditor, 200), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Моя компания\\app.exe"));
    SendMessageW(GetDlgItem(shortcutEditor, 201), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    click(GetDlgItem(shortcutEditor, 103));  // "Изменить"
    HWND picker = waitForWindow(L"Выбор папки", std::chrono::milliseconds(0));
    ASSERT_NE(picker, nullptr);
    HWND pickerTree = FindWindowExW(picker, nullptr, WC_TREEVIEWW, nullptr);
    HTREEITEM picked = itemAt(pickerTree, pickedNames);
    ASSERT_NE(picked, nullptr);
    TreeView_SelectItem(pickerTree, picked);
    click(FindWindowExW(picker, nullptr, L"Button", L"ОК"));
    ASSERT_FALSE(IsWindow(picker));
    click(GetDlgItem(shortcutEditor, 101));  // "Сохранить"
    ASSERT_FALSE(IsWindow(shortcutEditor));
  }

  void saveAs(const std::filesystem::path& path) {
    mainWindow->editor().saveProjectFile(qm::win32::narrow(path.wstring()));
    mainWindow->refreshFromModel();
  }
  std::wstring countLabel() {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const std::wstring text = windowText(child);
      if (text.rfind(L"Файлов в папке:", 0) == 0) return text;
    }
    return {};
  }

  MainWindow* mainWindow = nullptr;
  HWND window = nullptr;
  HWND tree = nullptr;
  HWND list = nullptr;
};

TEST_F(EditorWindowTest, EveryMainMenuItemButSaveIsEnabledForANewProject) {
  EXPECT_TRUE(GetMenuState(mainWindow->menu(), ids::kCommandSave, MF_BYCOMMAND) & MF_GRAYED);
  for (unsigned id : {ids::kCommandNewProject, ids::kCommandOpenProject, ids::kCommandRecentProjects,
                      ids::kCommandSaveAs, ids::kCommandPack, ids::kCommandExit, ids::kCommandHelp,
                      ids::kCommandAbout}) {
    EXPECT_FALSE(GetMenuState(mainWindow->menu(), id, MF_BYCOMMAND) & MF_GRAYED) << id;
  }
}

TEST_F(EditorWindowTest, RenameTakesTheInputBoxAnswerAndRefusesAColon) {
  selectFolder({L"Моя компания"});
  {
    BoxAnswerer answerer({{L"Переименование", L"Фирма", IDOK}});
    click(buttonWithCaption(window, L"Переименовать"));
    const auto boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].found);
    EXPECT_EQ(boxes[0].text, L"Введите новое имя папки");
  }
  EXPECT_EQ(treeOutline(tree), (std::vector<std::wstring>{L"Папка для установки", L"  Фирма", L"    Мой продукт"}));
  EXPECT_TRUE(saveEnabled(*mainWindow));

  // Ctrl+R released in the tree asks again; a name with ":" is refused with the error box.
  {
    BoxAnswerer answerer({{L"Переименование", L"Фир:ма", IDOK}, {L"Ошибка", std::nullopt, IDOK}});
    releaseKey(tree, 'R', true);
    const auto boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].found);
    EXPECT_EQ(boxes[1].text, L"В названии недопустимый символ :");
  }
  EXPECT_EQ(itemText(tree, TreeView_GetSelection(tree)), L"Фирма");
  EXPECT_NE(itemAt(tree, {L"Фирма", L"Мой продукт"}), nullptr);
}

TEST_F(EditorWindowTest, DeletingAFolderAsksFirstAndNoKeepsIt) {
  selectFolder({L"Моя компания"});
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDNO}});
    releaseKey(tree, VK_DELETE);
    const auto boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].found);
    EXPECT_EQ(boxes[0].text, L"Удалить папку Моя компания?");
  }
  EXPECT_NE(itemAt(tree, {L"Моя компания", L"Мой продукт"}), nullptr);
  EXPECT_FALSE(saveEnabled(*mainWindow));

  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDYES}});
    click(buttonWithCaption(window, L"Удалить"));
    ASSERT_TRUE(answerer.finish().at(0).found);
  }
  EXPECT_EQ(treeOutline(tree), std::vector<std::wstring>{L"Папка для установки"});
  EXPECT_TRUE(saveEnabled(*mainWindow));
}

TEST_F(EditorWindowTest, DelInTheTreeDeletesTheFolderNeverTheSelectedEntries) {
  // The list shows the product folder's entries, one selected, while the tree has the key.
  qm::editor::addEntry(mainWindow->editor().project().folderAt(1), "C:\\app.exe");
  mainWindow->refreshFromModel();
  selectFolder({L"Моя компания"});
  selectRows({0});
  BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDNO}});
  releaseKey(tree, VK_DELETE);
  EXPECT_EQ(answerer.finish().at(0).text, L"Удалить папку Моя компания?");
  EXPECT_EQ(listRows(list), std::vector<std::wstring>{L"app.exe"});
}

TEST_F(EditorWindowTest, ClicksAndTypingInTheListChooseTheRowsTheCommandsActOn) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
    qm::editor::addEntry(mainWindow->editor().project().folderAt(1), std::string("C:\\") + name);
  }
  mainWindow->refreshFromModel();
  selectFolder({L"Моя компания"});
  ASSERT_TRUE(bringToFront(window));
  const qm::editor::Editor& editor = mainWindow->editor();
  // Whole rows are highlighted: the one column is as wide as the list without a scroll bar.
  RECT client = {};
  GetClientRect(list, &client);
  EXPECT_EQ(ListView_GetColumnWidth(list, 0), client.right);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
  // A hand's click on the middle of the row, with the modifiers held.
  const auto clickRow = [&](int row, const std::vector<std::wstring>& modifiers) {
    RECT area = {};
    ASSERT_TRUE(ListView_GetItemRect(list, row, &area, LVIR_LABEL));
    POINT centre = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ClientToScreen(list, &centre);
    std::vector<std::wstring> input;
    for (const auto& modifier : modifiers) input.insert(input.end(), {L"keydown", modifier});
    input.insert(input.end(), {L"mousemove", std::to_wstring(centre.x), std::to_wstring(centre.y), L"click", L"1"});
    for (const auto& modifier : modifiers) input.insert(input.end(), {L"keyup", modifier});
    realInput(input);
  };
  struct Step {
    int row;
    std::vector<std::wstring> modifiers;
    std::vector<std::size_t> selected;
  };
  const Step steps[] = {{1, {}, {1}}, {3, {L"shift"}, {1, 2, 3}}, {0, {L"ctrl"}, {0, 1, 2, 3}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.row);
    clickRow(step.row, step.modifiers);
    EXPECT_TRUE(serveMessagesUntil(
        [&] { return editor.selectedRows() == step.selected && editor.currentRow() == std::size_t(step.row); },
        std::chrono::seconds(10)));
    EXPECT_EQ(editor.selectedRows(), step.selected);
    // Every modifier is released, and this thread has read its release, before the next step.
    ASSERT_TRUE(serveMessagesUntil(
        [] {
          return GetAsyncKeyState(VK_SHIFT) >= 0 && GetAsyncKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0 &&
                 GetKeyState(VK_CONTROL) >= 0;
        },
        std::chrono::seconds(10)));
  }
  // A letter typed moves to the next row that begins with it.
  SendMessageW(list, WM_CHAR, L'E', 1);  // a repeat count of one, as a key typed gives
  EXPECT_EQ(focusedListRow(list), 4);
  EXPECT_TRUE(serveMessagesUntil([&] { return editor.currentRow() == std::size_t(4); }, std::chrono::seconds(5)));
  EXPECT_EQ(editor.selectedRows(), std::vector<std::size_t>{4});

  selectRows({0, 1, 2, 3}, 0);
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDYES}});
    releaseKey(list, VK_DELETE);
    ASSERT_TRUE(answerer.finish().at(0).found);
  }
  EXPECT_EQ(listRows(list), std::vector<std::wstring>{L"e.txt"});
}

TEST_F(EditorWindowTest, AThousandRowsShowAndTheCurrentRowOutlivesTheDeleteOfOthers) {
  qm::editor::Node& company = mainWindow->editor().project().folderAt(1);
  for (int file = 0; file < 1000; ++file) qm::editor::addEntry(company, "C:\\f\\file" + std::to_string(file) + ".txt");
  mainWindow->refreshFromModel();
  selectFolder({L"Моя компания"});
  EXPECT_EQ(ListView_GetItemCount(list), 1000);
  EXPECT_EQ(listRowText(list, 0), L"file0.txt");
  EXPECT_EQ(listRowText(list, 999), L"file999.txt");
  EXPECT_EQ(countLabel(), L"Файлов в папке: 1000");
  // One column as wide as the list beside its vertical scroll bar: no horizontal one.
  RECT client = {};
  GetClientRect(list, &client);
  EXPECT_EQ(ListView_GetColumnWidth(list, 0), client.right);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);

  // Rows 10 and 11 deleted while the focus rectangle is on row 900: it stays on that file, in sight.
  selectRows({10, 11}, 900);
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDYES}});
    releaseKey(list, VK_DELETE);
    ASSERT_TRUE(answerer.finish().at(0).found);
  }
  EXPECT_EQ(ListView_GetItemCount(list), 998);
  EXPECT_EQ(listRowText(list, 10), L"file12.txt");
  EXPECT_EQ(focusedListRow(list), 898);
  EXPECT_EQ(listRowText(list, 898), L"file900.txt");
  EXPECT_TRUE(selectedListRows(list).empty());
  const int top = ListView_GetTopIndex(list);
  EXPECT_LE(top, 898);
  EXPECT_LT(898, top + ListView_GetCountPerPage(list));

  // "Выделить все", then "Удалить": the list empties.
  command(ids::kCommandSelectAllEntries);
  EXPECT_EQ(ListView_GetSelectedCount(list), 998u);
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDYES}});
    command(ids::kCommandDeleteEntries);
    ASSERT_TRUE(answerer.finish().at(0).found);
  }
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  EXPECT_EQ(countLabel(), L"Файлов в папке: 0");
}

TEST_F(EditorWindowTest, ShortcutKeysTypedInTheListOpenTheEditorButCtrlAltLRunsNothing) {
  qm::editor::addEntry(mainWindow->editor().project().folderAt(1), "C:\\app.exe");
  mainWindow->refreshFromModel();
  selectFolder({L"Моя компания"});
  selectRows({0});
  EXPECT_EQ(countLabel(), L"Файлов в папке: 1");
  // Keys typed on the keyboard: Alt+L reaches the list as system keys. Ctrl+Alt+L runs nothing:
  // typed first, an editor it opened would take the Ctrl+L that follows, and show no name.
  struct Case {
    std::vector<std::vector<std::wstring>> modifiersOfEachL;
    std::wstring name;  // the name field of the editor that opens
  };
  const Case cases[] = {{{{L"ctrl", L"alt"}, {L"ctrl"}}, L"app.lnk"}, {{{L"alt"}}, L""}};
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << "last L with " << qm::win32::narrow(test.modifiersOfEachL.back().back()));
    ASSERT_TRUE(bringToFront(window));
    SetFocus(list);
    ASSERT_EQ(GetFocus(), list);
    std::vector<std::wstring> typing;
    for (const auto& modifiers : test.modifiersOfEachL) {
      const auto keys = keyWithModifiers(modifiers, L"l");
      typing.insert(typing.end(), keys.begin(), keys.end());
    }
    realInput(typing);
    HWND shortcutEditor = nullptr;
    ASSERT_TRUE(serveMessagesUntil(
        [&] { return (shortcutEditor = waitForWindow(L"Ярлык", std::chrono::milliseconds(0))) != nullptr; },
        std::chrono::seconds(10)));
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_EQ(windowText(GetDlgItem(shortcutEditor, 201)), test.name);
    EXPECT_EQ(windowText(GetDlgItem(shortcutEditor, 202)), L"Моя компания\\");
    // Every key typed is released before the next case types its own.
    ASSERT_TRUE(serveMessagesUntil([] { return GetAsyncKeyState(VK_MENU) >= 0 && GetAsyncKeyState(VK_CONTROL) >= 0; },
                                   std::chrono::seconds(10)));
    click(GetDlgItem(shortcutEditor, 102));  // "Закрыть", nothing typed: no question
    EXPECT_FALSE(IsWindow(shortcutEditor));
    EXPECT_TRUE(IsWindowEnabled(window));
  }
}

TEST_F(EditorWindowTest, NewShortcutWithAFolderFromThePickerLandsInThePickedFolder) {
  selectFolder({L"Моя компания"});
  click(buttonWithCaption(window, L"Новый ярлык"));
  HWND shortcutEditor = waitForWindow(L"Ярлык", std::chrono::milliseconds(0));
  ASSERT_NE(shortcutEditor, nullptr);
  EXPECT_FALSE(IsWindowEnabled(window));
  EXPECT_EQ(windowText(GetDlgItem(shortcutEditor, 202)), L"Моя компания\\");
  SendMessageW(GetDlgItem(shortcutEditor, 200), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Моя компания\\app.exe"));
  // ":" typed at the end of the name goes again at once.
  SendMessageW(GetDlgItem(shortcutEditor, 201), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Запуск:"));
  EXPECT_EQ(windowText(GetDlgItem(shortcutEditor, 201)), L"Запуск");

  HWND pickButton = GetDlgItem(shortcutEditor, 103);
  EXPECT_EQ(windowText(pickButton), L"Изменить");
  ASSERT_TRUE(IsWindowEnabled(pickButton));
  click(pickButton);
  HWND picker = waitForWindow(L"Выбор папки", std::chrono::milliseconds(0));
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(IsWindowEnabled(shortcutEditor));
  // A tool window without border icons, centred on the main window.
  EXPECT_TRUE(GetWindowLongPtrW(picker, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(GetWindowLongPtrW(picker, GWL_STYLE) & WS_SYSMENU);
  RECT pickerFrame, mainFrame;
  GetWindowRect(picker, &pickerFrame);
  GetWindowRect(window, &mainFrame);
  EXPECT_NEAR(pickerFrame.left - mainFrame.left, mainFrame.right - pickerFrame.right, 1);
  EXPECT_NEAR(pickerFrame.top - mainFrame.top, mainFrame.bottom - pickerFrame.bottom, 1);
  EXPECT_EQ(FindWindowExW(picker, nullptr, L"Button", L"Отмена") != nullptr, true);

  // The copy: the same folders, the root with image 3 and collapsed, read-only, no lines.
  HWND pickerTree = FindWindowExW(picker, nullptr, WC_TREEVIEWW, nullptr);
  ASSERT_NE(pickerTree, nullptr);
  EXPECT_EQ(treeOutline(pickerTree), treeOutline(tree));
  HTREEITEM pickerRoot = TreeView_GetRoot(pickerTree);
  TVITEMW rootItem = {};
  rootItem.mask = TVIF_IMAGE | TVIF_STATE;
  rootItem.hItem = pickerRoot;
  rootItem.stateMask = TVIS_EXPANDED;
  TreeView_GetItem(pickerTree, &rootItem);
  EXPECT_EQ(rootItem.iImage, 3);
  EXPECT_FALSE(rootItem.state & TVIS_EXPANDED);
  const LONG_PTR treeStyle = GetWindowLongPtrW(pickerTree, GWL_STYLE);
  EXPECT_FALSE(treeStyle & (TVS_EDITLABELS | TVS_HASLINES));
  EXPECT_TRUE(treeStyle & TVS_TRACKSELECT);
  EXPECT_TRUE(treeStyle & TVS_SHOWSELALWAYS);
  // A folder opened shows the open folder's picture and its children, closed the closed one.
  HTREEITEM companyItem = itemAt(pickerTree, {L"Моя компания"});
  ASSERT_NE(companyItem, nullptr);
  TreeView_SelectItem(pickerTree, companyItem);
  for (const auto& [key, image] : {std::pair{VK_ADD, 2}, std::pair{VK_SUBTRACT, 1}}) {
    SendMessageW(pickerTree, WM_KEYDOWN, key, 0);  // "+" and "-" of the keypad, as the user opens and closes
    EXPECT_EQ(itemImage(pickerTree, companyItem), image);
    EXPECT_EQ(itemText(pickerTree, TreeView_GetChild(pickerTree, companyItem)), L"Мой продукт");
  }

  HWND ok = FindWindowExW(picker, nullptr, L"Button", L"ОК");
  ASSERT_NE(ok, nullptr);
  {
    // The root cannot be chosen; the picker stays open.
    TreeView_SelectItem(pickerTree, pickerRoot);
    BoxAnswerer answerer({{L"Ошибка", std::nullopt, IDOK}});
    click(ok);
    EXPECT_EQ(answerer.finish().at(0).text, L"Эту папку нельзя выбрать");
    EXPECT_TRUE(IsWindow(picker));
    EXPECT_EQ(windowText(GetDlgItem(shortcutEditor, 202)), L"Моя компания\\");
  }
  TreeView_SelectItem(pickerTree, itemAt(pickerTree, {L"Моя компания", L"Мой продукт"}));
  click(ok);
  EXPECT_FALSE(IsWindow(picker));
  EXPECT_TRUE(IsWindowEnabled(shortcutEditor));
  EXPECT_EQ(windowText(GetDlgItem(shortcutEditor, 202)), L"Моя компания\\Мой продукт\\");

  click(GetDlgItem(shortcutEditor, 101));  // "Сохранить"
  EXPECT_FALSE(IsWindow(shortcutEditor));
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(TreeView_GetSelection(tree), itemAt(tree, {L"Моя компания", L"Мой продукт"}));
  EXPECT_EQ(listRows(list), std::vector<std::wstring>{L"Запуск.lnk"});
  EXPECT_EQ(countLabel(), L"Файлов в папке: 1");
  EXPECT_TRUE(saveEnabled(*mainWindow));
  selectFolder({L"Моя компания"});
  EXPECT_TRUE(listRows(list).empty());
}

TEST_F(EditorWindowTest, ClosingTheShortcutEditorAfterAChangeAsksAndNoKeepsIt) {
  selectFolder({L"Моя компания"});
  click(buttonWithCaption(window, L"Новый ярлык"));
  HWND shortcutEditor = waitForWindow(L"Ярлык", std::chrono::milliseconds(0));
  ASSERT_NE(shortcutEditor, nullptr);
  SendMessageW(GetDlgItem(shortcutEditor, 204), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDNO}});
    click(GetDlgItem(shortcutEditor, 102));
    EXPECT_EQ(answerer.finish().at(0).text, L"Сделанные изменения не сохранятся. Точно закрыть?");
  }
  EXPECT_TRUE(IsWindow(shortcutEditor));
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDYES}});
    click(GetDlgItem(shortcutEditor, 102));
    EXPECT_TRUE(answerer.finish().at(0).found);
  }
  EXPECT_FALSE(IsWindow(shortcutEditor));
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_FALSE(saveEnabled(*mainWindow));
}

TEST_F(EditorWindowTest, CloseQueryAlwaysAsksAndOnlyYesCloses) {
  {
    BoxAnswerer answerer({{L"Завершение программы", std::nullopt, IDNO}});
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(answerer.finish().at(0).text, L"Завершить работу программы?");
  }
  ASSERT_TRUE(IsWindow(window));
  click(buttonWithCaption(window, L"Создать"));
  {
    BoxAnswerer answerer({{L"Завершение программы", std::nullopt, IDNO}});
    command(ids::kCommandExit);  // posted: the close query runs when the queue is pumped
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_EQ(answerer.finish().at(0).text, L"Изменения в проекте не сохранены. Завершить работу программы?");
  }
  ASSERT_TRUE(IsWindow(window));
  {
    BoxAnswerer answerer({{L"Завершение программы", std::nullopt, IDYES}});
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(answerer.finish().at(0).text,
              L"Изменения в проекте не сохранены. Завершить работу программы?");
  }
  EXPECT_FALSE(IsWindow(window));
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(EditorWindowTest, AProjectBuiltInTheWindowSavesAndOpensAgainToTheSameBytes) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qm-editor-window-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path first = folder / "first.qmp";
  const std::filesystem::path second = folder / "second.qmp";

  // Folders, a token folder and a shortcut, all made through the window.
  selectFolder({L"Моя компания"});
  click(buttonWithCaption(window, L"Создать"));
  selectFolder({});
  command(ids::kCommandFirstToken);
  makeShortcut(L"Запуск", {L"Моя компания", L"Мой продукт"});
  ASSERT_EQ(treeOutline(tree).size(), 5u);
  // Folders without entries are not kept by the file; the shortcut's folder and its parents are.
  const std::vector<std::wstring> kept = {L"Папка для установки", L"  Моя компания", L"    Мой продукт"};
  const std::filesystem::path third = folder / "third.qmp";

  // Wine's common file dialog did not take a file name typed into it from the answering
  // thread, so the save and the open go through the editor's own calls with the path the
  // dialog would have given; everything around them goes through the window.
  saveAs(first);
  ASSERT_TRUE(std::filesystem::exists(first));
  EXPECT_EQ(windowText(window), L"Quillmaker (" + first.wstring() + L")");
  EXPECT_FALSE(saveEnabled(*mainWindow));

  command(ids::kCommandNewProject);  // unchanged since the save: no question
  EXPECT_EQ(windowText(window), L"Quillmaker");
  auto reopen = [&](const std::filesystem::path& path) {
    ASSERT_TRUE(mainWindow->editor().loadProjectFile(qm::win32::narrow(path.wstring())));
    mainWindow->refreshFromModel();
    EXPECT_EQ(treeOutline(tree), kept);
    selectFolder({L"Моя компания", L"Мой продукт"});
    EXPECT_EQ(listRows(list), std::vector<std::wstring>{L"Запуск.lnk"});
  };
  reopen(first);
  saveAs(second);
  reopen(second);
  saveAs(third);

  // The empty licence and description texts read back as one line break each, which the next
  // save writes as an empty line behind their tags; from then on the bytes stay the same.
  std::string expectedSecond = fileBytes(first);
  const std::string bareTags = "[5]=\r\n[6]=\r\n";
  const std::size_t tags = expectedSecond.find(bareTags);
  ASSERT_NE(tags, std::string::npos);
  expectedSecond.replace(tags, bareTags.size(), "[5]=\r\n\r\n[6]=\r\n\r\n");
  EXPECT_EQ(fileBytes(second), expectedSecond);
  EXPECT_EQ(fileBytes(third), fileBytes(second));
  std::filesystem::remove_all(folder);
}

// A tree of many levels, every folder closed, as a loaded project shows it: Фирма\Отдел\Группа
// with Склад and Архив in Группа, and a file in Склад.
class DeepFolderTreeTest : public EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    qm::editor::Tree& folders = mainWindow->editor().project().folderTree;
    qm::editor::Node& firm = folders.addLastChild(folders.root(), "Фирма");
    qm::editor::Node& group = folders.addLastChild(folders.addLastChild(firm, "Отдел"), "Группа");
    qm::editor::addEntry(folders.addLastChild(group, "Склад"), "C:\\Склад\\опись.txt");
    folders.addLastChild(group, "Архив");
    mainWindow->refreshFromModel();
  }
  // Opens the folder as the user does with the right arrow key on the selected item.
  void openWithKey(const std::vector<std::wstring>& names) {
    selectFolder(names);
    SendMessageW(tree, WM_KEYDOWN, VK_RIGHT, 0);
  }
  // Whether the item shows the "+" that opens it.
  bool showsOpenMark(const std::vector<std::wstring>& names) {
    TVITEMW item = {};
    item.mask = TVIF_CHILDREN;
    item.hItem = itemAt(tree, names);
    return TreeView_GetItem(tree, &item) && item.cChildren != 0;
  }
};

TEST_F(DeepFolderTreeTest, EachLevelShowsItsFoldersAndMarksWhenOpened) {
  EXPECT_TRUE(showsOpenMark({L"Фирма"}));
  struct Level {
    std::vector<std::wstring> opened;
    std::vector<std::wstring> children;
    std::vector<bool> childMarks;
  };
  const Level levels[] = {
      {{L"Фирма"}, {L"Отдел"}, {true}},
      {{L"Фирма", L"Отдел"}, {L"Группа"}, {true}},
      {{L"Фирма", L"Отдел", L"Группа"}, {L"Склад", L"Архив"}, {false, false}},
  };
  for (const Level& level : levels) {
    SCOPED_TRACE(testing::PrintToString(level.children));
    openWithKey(level.opened);
    HTREEITEM opened = itemAt(tree, level.opened);
    EXPECT_EQ(childTexts(tree, opened), level.children);
    EXPECT_EQ(qm::tests::itemImage(tree, opened), 2);
    for (std::size_t child = 0; child < level.children.size(); ++child) {
      std::vector<std::wstring> names = level.opened;
      names.push_back(level.children[child]);
      EXPECT_EQ(showsOpenMark(names), level.childMarks[child]);
    }
  }
  selectFolder({L"Фирма", L"Отдел", L"Группа", L"Склад"});
  EXPECT_EQ(listRows(list), std::vector<std::wstring>{L"опись.txt"});
}

TEST_F(DeepFolderTreeTest, TheShortcutEditorsSaveSelectsADeepClosedFolder) {
  // The save selects the folder picked for the shortcut, three closed levels down.
  selectFolder({L"Моя компания"});
  makeShortcut(L"Опись", {L"Фирма", L"Отдел", L"Группа", L"Склад"});
  HTREEITEM store = itemAt(tree, {L"Фирма", L"Отдел", L"Группа", L"Склад"});
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(TreeView_GetSelection(tree), store);
  EXPECT_EQ(childTexts(tree, itemAt(tree, {L"Фирма", L"Отдел", L"Группа"})),
            (std::vector<std::wstring>{L"Склад", L"Архив"}));
  EXPECT_EQ(listRows(list), (std::vector<std::wstring>{L"опись.txt", L"Опись.lnk"}));
  EXPECT_EQ(countLabel(), L"Файлов в папке: 2");

  // "Создать" there makes the folder under it and selects it.
  click(buttonWithCaption(window, L"Создать"));
  EXPECT_EQ(TreeView_GetSelection(tree), itemAt(tree, {L"Фирма", L"Отдел", L"Группа", L"Склад", L"Новая папка"}));
}

TEST_F(DeepFolderTreeTest, FoldersLeftOpenUnderAClosedFolderShowOpenWhenItOpensAfterARedraw) {
  openWithKey({L"Фирма"});
  openWithKey({L"Фирма", L"Отдел"});
  openWithKey({L"Фирма", L"Отдел", L"Группа"});
  selectFolder({L"Фирма"});
  SendMessageW(tree, WM_KEYDOWN, VK_LEFT, 0);
  // A command on the root redraws the whole tree.
  selectFolder({});
  click(buttonWithCaption(window, L"Создать"));
  EXPECT_EQ(childTexts(tree, TreeView_GetRoot(tree)),
            (std::vector<std::wstring>{L"Моя компания", L"Фирма", L"Новая папка"}));

  openWithKey({L"Фирма"});
  EXPECT_EQ(treeOutline(tree), (std::vector<std::wstring>{L"Папка для установки", L"  Моя компания",
                                                          L"    Мой продукт", L"  Фирма", L"    Отдел",
                                                          L"      Группа", L"        Склад", L"        Архив",
                                                          L"  Новая папка"}));
  HTREEITEM group = itemAt(tree, {L"Фирма", L"Отдел", L"Группа"});
  EXPECT_EQ(TreeView_GetItemState(tree, group, TVIS_EXPANDED) & TVIS_EXPANDED, static_cast<UINT>(TVIS_EXPANDED));
  EXPECT_EQ(qm::tests::itemImage(tree, group), 2);
}

}  // namespace
