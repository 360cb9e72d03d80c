// The Registry tab of the main window, created in this process and driven through its controls:
// the tab control's change, button clicks, menu commands, the views' own selection messages,
// key releases and double clicks, with the boxes answered from a second thread.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "editor/registry_commands.h"
#include "editor/win32/command_ids.h"
#include "editor/win32/main_window.h"
#include "editor/win32/registry_page.h"
#include "platform/win32/wide_text.h"
#include "tests/win32/box_answerer.h"
#include "tests/win32/window_test_support.h"

namespace {

using qm::editor::Node;
using qm::editor::win32::MainWindow;
using qm::tests::AnsweredBox;
using qm::tests::BoxAnswer;
using qm::tests::BoxAnswerer;
using qm::tests::bringToFront;
using qm::tests::drainMessages;
using qm::tests::itemText;
using qm::tests::itemAt;
using qm::tests::treeOutline;
using qm::tests::itemImage;
using qm::tests::windowText;
using Texts = std::vector<std::wstring>;
namespace ids = qm::editor::win32;

std::wstring cellText(HWND list, int row, int column) {
  wchar_t text[256] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

// The value list as "name | data | type", one a row.
Texts listRows(HWND list) {
  Texts rows;
  const int count = ListView_GetItemCount(list);
  for (int row = 0; row < count; ++row) {
    rows.push_back(cellText(list, row, 0) + L" | " + cellText(list, row, 1) + L" | " +
                   cellText(list, row, 2));
  }
  return rows;
}

std::vector<int> selectedListRows(HWND list) {
  std::vector<int> rows;
  for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
    rows.push_back(row);
  }
  return rows;
}

int captionWidth(HWND button) {
  HDC context = GetDC(button);
  HGDIOBJ previous =
      SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  const std::wstring text = windowText(button);
  SIZE size = {};
  GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(context, previous);
  ReleaseDC(button, context);
  return size.cx;
}

Texts columnCaptions(HWND list) {
  Texts captions;
  HWND header = ListView_GetHeader(list);
  const int count = Header_GetItemCount(header);
  for (int column = 0; column < count; ++column) {
    wchar_t text[64] = {};
    LVCOLUMNW data = {};
    data.mask = LVCF_TEXT;
    data.pszText = text;
    data.cchTextMax = 64;
    SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&data));
    captions.emplace_back(text);
  }
  return captions;
}

// A key's values as "name = data (type)", in entry order.
Texts valuesOf(const Node& key) {
  Texts values;
  for (const std::string& entry : key.items) {
    const auto fields = qm::editor::registryValueFields(entry);
    values.push_back(
        qm::win32::widen(fields.name + " = " + fields.data + " (" + fields.type + ")"));
  }
  return values;
}

// The texts of a pop-up menu's items, a submenu's items indented below its own, the default item
// marked with "*".
void menuOutline(HMENU menu, const std::wstring& indent, Texts& lines) {
  const UINT defaultItem = GetMenuDefaultItem(menu, TRUE, 0);
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    lines.push_back(indent + text + (static_cast<UINT>(position) == defaultItem ? L" *" : L""));
    if (HMENU submenu = GetSubMenu(menu, position)) menuOutline(submenu, indent + L"  ", lines);
  }
}

// Reads the pop-up menu that a command opens while the test's thread is inside the menu's own
// loop, then presses keys in it: Escape closes it, arrows and Enter choose an item.
class MenuReader {
 public:
  explicit MenuReader(std::vector<WPARAM> keys)
      : keys_(std::move(keys)), thread_([this] { run(); }) {}
  ~MenuReader() {
    if (thread_.joinable()) thread_.join();
  }
  Texts finish() {
    if (thread_.joinable()) thread_.join();
    return items_;
  }

 private:
  static BOOL CALLBACK findMenu(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
        std::wstring(name) != L"#32768") {
      return TRUE;
    }
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  void run() {
    HWND menuWindow = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!menuWindow && std::chrono::steady_clock::now() < deadline) {
      EnumWindows(&findMenu, reinterpret_cast<LPARAM>(&menuWindow));
      if (!menuWindow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!menuWindow) return;
    constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU
    auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, kGetMenuHandle, 0, 0));
    menuOutline(menu, L"", items_);
    for (WPARAM key : keys_) {
      PostMessageW(menuWindow, WM_KEYDOWN, key, 0);
      PostMessageW(menuWindow, WM_KEYUP, key, 0);
    }
  }

  std::vector<WPARAM> keys_;
  Texts items_;
  std::thread thread_;
};

class RegistryTab : public ::testing::Test {
 protected:
  void SetUp() override {
    drainMessages();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    mainWindow = MainWindow::create(GetModuleHandleW(nullptr));
    ASSERT_NE(mainWindow, nullptr);
    window = mainWindow->handle();
    ShowWindow(window, SW_SHOW);
    tree = GetDlgItem(window, ids::kRegistryKeyTree);
    list = GetDlgItem(window, ids::kRegistryValueList);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(list, nullptr);
    showRegistryTab();
  }
  void TearDown() override {
    if (IsWindow(window)) DestroyWindow(window);
    drainMessages();
  }

  // What a click on the tab "Реестр" does: the tab control selects it and tells its parent.
  void showRegistryTab() {
    HWND tabs = mainWindow->tabs();
    TabCtrl_SetCurSel(tabs, 1);
    NMHDR change = {tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)),
                    static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(window, WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
  }

  qm::editor::Editor& editor() { return mainWindow->editor(); }
  Node& keyAt(std::size_t index) { return editor().project().keyAt(index); }

  // The visible button with this caption; occurrence counts the ones before it, left to right.
  HWND button(const std::wstring& caption, int occurrence = 0) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (IsWindowVisible(child) && windowText(child) == caption && occurrence-- == 0) return child;
    }
    ADD_FAILURE() << "no visible button " << qm::win32::narrow(caption);
    return nullptr;
  }
  void click(HWND control) { SendMessageW(control, BM_CLICK, 0, 0); }
  void command(unsigned id) { SendMessageW(window, WM_COMMAND, id, 0); }

  void selectKey(const Texts& names) {
    HTREEITEM item = itemAt(tree, names);
    ASSERT_NE(item, nullptr);
    TreeView_SelectItem(tree, item);
  }
  std::wstring selectedKey() { return itemText(tree, TreeView_GetSelection(tree)); }
  // Selects these rows as clicks do: the list tells the window of every change of state.
  void selectRows(const std::vector<int>& rows) {
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
  }
  // Releases key over control with Ctrl held as asked.
  static void releaseKey(HWND control, WPARAM key, bool ctrl = false) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(state);
    SendMessageW(control, WM_KEYUP, key, 0);
    state[VK_CONTROL] = state[VK_LCONTROL] = 0;
    SetKeyboardState(state);
  }
  static void doubleClickAt(HWND control, const RECT& place) {
    const LPARAM point = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    SendMessageW(control, WM_LBUTTONUP, 0, point);
  }

  // Runs action with the boxes of script answered; what each box showed.
  static std::vector<AnsweredBox> answering(std::vector<BoxAnswer> script,
                                            const std::function<void()>& action) {
    BoxAnswerer answerer(std::move(script));
    action();
    return answerer.finish();
  }
  // Runs action, which must show exactly one error box; its text.
  static std::wstring errorOf(const std::function<void()>& action) {
    const auto boxes = answering({{L"Ошибка", std::nullopt, IDOK}}, action);
    if (boxes.empty() || !boxes[0].found) return L"(no error box)";
    return boxes[0].text;
  }

  // HKEY_CURRENT_USER\Vendor with a string and a DWORD value, made through the window.
  void makeVendorKeyWithTwoValues() {
    selectKey({L"HKEY_CURRENT_USER"});
    click(button(L"Создать"));
    answering({{L"Переименование", L"Vendor", IDOK}}, [&] { releaseKey(tree, 'R', true); });
    click(button(L"Новое строковое"));
    click(button(L"Новое DWORD"));
    ASSERT_EQ(listRows(list), (Texts{L"Новый(0) |  | string", L"Новый(1) | 0 | dword"}));
  }

  MainWindow* mainWindow = nullptr;
  HWND window = nullptr;
  HWND tree = nullptr;
  HWND list = nullptr;
};

TEST_F(RegistryTab, ShowsTheKeyTreeTheValueListAndItsButtonsInPlaceOfTheFilesTab) {
  EXPECT_TRUE(IsWindowVisible(tree));
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_FALSE(IsWindowVisible(mainWindow->folderTree()));
  EXPECT_FALSE(IsWindowVisible(mainWindow->fileList()));
  EXPECT_EQ(editor().activeTab(), qm::editor::Tab::Registry);

  EXPECT_EQ(treeOutline(tree),
            (Texts{L"Компьютер", L"  HKEY_CLASSES_ROOT", L"  HKEY_CURRENT_USER",
                   L"  HKEY_LOCAL_MACHINE", L"  HKEY_USERS", L"  HKEY_CURRENT_CONFIG"}));
  EXPECT_EQ(TreeView_GetSelection(tree), TreeView_GetRoot(tree));
  EXPECT_EQ(itemImage(tree, TreeView_GetRoot(tree)), 4);
  EXPECT_EQ(itemImage(tree, itemAt(tree, {L"HKEY_USERS"})), 1);
  const LONG_PTR treeStyle = GetWindowLongPtrW(tree, GWL_STYLE);
  EXPECT_FALSE(treeStyle & (TVS_EDITLABELS | TVS_HASLINES));
  EXPECT_TRUE(treeStyle & TVS_SHOWSELALWAYS);
  EXPECT_TRUE(treeStyle & TVS_TRACKSELECT);

  EXPECT_EQ(columnCaptions(list), (Texts{L"Имя", L"Данные", L"Тип"}));
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  const LONG_PTR listStyle = GetWindowLongPtrW(list, GWL_STYLE);
  EXPECT_EQ(listStyle & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_FALSE(listStyle & (LVS_SINGLESEL | LVS_EDITLABELS));
  EXPECT_TRUE(listStyle & LVS_SHOWSELALWAYS);
  EXPECT_TRUE(listStyle & LVS_NOSORTHEADER);
  EXPECT_TRUE(ListView_GetExtendedListViewStyle(list) & LVS_EX_FULLROWSELECT);

  // The eight buttons, line by line and left to right: three under the tree, five under the
  // list (on one line or two, as the font's widths allow).
  Texts captions;
  std::vector<std::pair<std::pair<LONG, LONG>, std::wstring>> placed;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (!IsWindowVisible(child) || _wcsicmp(name, L"Button") != 0) continue;
    RECT place;
    GetWindowRect(child, &place);
    placed.push_back({{place.top, place.left}, windowText(child)});
    // Inside the window, below the views.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_LE(place.right, MainWindow::kClientWidth);
    EXPECT_LE(place.bottom, MainWindow::kClientHeight);
    RECT view;
    GetWindowRect(list, &view);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&view), 2);
    EXPECT_GE(place.top, view.bottom);
    // No caption is cut: the button is wider than its text.
    EXPECT_GT(place.right - place.left, captionWidth(child))
        << qm::win32::narrow(windowText(child));
  }
  std::sort(placed.begin(), placed.end());
  for (const auto& [place, caption] : placed) captions.push_back(caption);
  EXPECT_EQ(captions, (Texts{L"Создать", L"Переименовать", L"Удалить", L"Новое строковое",
                             L"Новое DWORD", L"Изменить", L"Переименовать", L"Удалить"}));

  // Back on "Файлы", the tab's controls go.
  HWND tabs = mainWindow->tabs();
  TabCtrl_SetCurSel(tabs, 0);
  NMHDR change = {tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)),
                  static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(window, WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
  EXPECT_FALSE(IsWindowVisible(tree));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_TRUE(IsWindowVisible(mainWindow->folderTree()));
}

TEST_F(RegistryTab, KeysAreMadeRenamedAndDeletedThroughButtonsKeysAndTheDoubleClick) {
  // "Создать" under HKEY_CURRENT_USER, then Ins in the tree under the new key.
  selectKey({L"HKEY_CURRENT_USER"});
  click(button(L"Создать"));
  EXPECT_EQ(selectedKey(), L"Новый(0)");
  releaseKey(tree, VK_INSERT);
  EXPECT_EQ(treeOutline(tree)[2], L"  HKEY_CURRENT_USER");
  EXPECT_EQ(treeOutline(tree)[3], L"    Новый(0)");
  EXPECT_EQ(treeOutline(tree)[4], L"      Новый(0)");
  EXPECT_EQ(itemImage(tree, TreeView_GetSelection(tree)), 1);
  // The key above the new one opened, with the open picture.
  EXPECT_EQ(itemImage(tree, itemAt(tree, {L"HKEY_CURRENT_USER", L"Новый(0)"})), 2);
  EXPECT_TRUE(editor().modified());

  // Ctrl+R renames; R without Ctrl does nothing.
  releaseKey(tree, 'R');
  auto boxes = answering({{L"Переименование", L"Sub", IDOK}}, [&] { releaseKey(tree, 'R', true); });
  ASSERT_TRUE(boxes.at(0).found);
  EXPECT_EQ(boxes[0].text, L"Введите новое имя ключа");
  EXPECT_EQ(selectedKey(), L"Sub");

  // The button under the tree, and the double click, rename too; a colon and a sibling's name
  // are refused with their messages.
  selectKey({L"HKEY_CURRENT_USER", L"Новый(0)"});
  boxes = answering({{L"Переименование", L"Ven:dor", IDOK}, {L"Ошибка", std::nullopt, IDOK}},
                    [&] { click(button(L"Переименовать")); });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, L"В названии недопустимый символ :");
  RECT place;
  HTREEITEM item = TreeView_GetSelection(tree);
  TreeView_GetItemRect(tree, item, &place, TRUE);
  boxes = answering({{L"Переименование", L"Vendor", IDOK}}, [&] { doubleClickAt(tree, place); });
  ASSERT_TRUE(boxes.at(0).found);
  EXPECT_EQ(selectedKey(), L"Vendor");
  EXPECT_EQ(keyAt(3).name, "Vendor");
  // The double click only renamed: the key is still open.
  EXPECT_TRUE(TreeView_GetItemState(tree, TreeView_GetSelection(tree), TVIS_EXPANDED) &
              TVIS_EXPANDED);

  // A key named like a root key is protected wherever it stands.
  selectKey({L"HKEY_CURRENT_USER", L"Vendor", L"Sub"});
  answering({{L"Переименование", L"HKEY_USERS", IDOK}}, [&] { releaseKey(tree, 'R', true); });
  EXPECT_EQ(errorOf([&] { releaseKey(tree, VK_DELETE); }), L"Удаление этой ветки невозможно!");
  EXPECT_EQ(errorOf([&] { click(button(L"Переименовать")); }),
            L"Переименование этого элемента невозможно!");
  EXPECT_EQ(errorOf([&] { click(button(L"Новое строковое")); }),
            L"В этот ключ добавление значений недопустимо!");

  // "Удалить" asks; No keeps the key, Yes removes it with everything below and selects the root.
  selectKey({L"HKEY_CURRENT_USER", L"Vendor"});
  boxes = answering({{L"Подтверждение", std::nullopt, IDNO}}, [&] { click(button(L"Удалить")); });
  EXPECT_EQ(boxes.at(0).text, L"Удалить ветку Vendor?");
  EXPECT_EQ(selectedKey(), L"Vendor");
  answering({{L"Подтверждение", std::nullopt, IDYES}}, [&] { releaseKey(tree, VK_DELETE); });
  EXPECT_EQ(treeOutline(tree).size(), 6u);
  EXPECT_EQ(TreeView_GetSelection(tree), TreeView_GetRoot(tree));
  EXPECT_EQ(editor().project().keyTree.nodeCount(), 6u);
}

TEST_F(RegistryTab, ValuesAreAddedEditedAndRenamedThroughButtonsMenusKeysAndTheDoubleClick) {
  makeVendorKeyWithTwoValues();
  Node& vendor = keyAt(3);
  // The menu items "Строковое" and "DWORD", and Ctrl+S / Ctrl+D released in the list.
  command(ids::kRegistryNewStringValue);
  releaseKey(list, 'D', true);
  releaseKey(list, 'S');  // without Ctrl: nothing
  releaseKey(list, 'S', true);
  EXPECT_EQ(listRows(list),
            (Texts{L"Новый(0) |  | string", L"Новый(1) | 0 | dword", L"Новый(2) |  | string",
                   L"Новый(3) | 0 | dword", L"Новый(4) |  | string"}));

  // DWORD data must be a signed 32-bit number; an accepted edit moves the value to the last row.
  selectRows({1});
  auto boxes = answering({{L"Изменение", L"12a", IDOK}, {L"Ошибка", std::nullopt, IDOK}},
                         [&] { click(button(L"Изменить")); });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Введите новые данные");
  EXPECT_EQ(boxes[1].text, L"Для ввода разрешены только цифры");
  answering({{L"Изменение", L"2147483648", IDOK}, {L"Ошибка", std::nullopt, IDOK}},
            [&] { command(ids::kRegistryEditData); });
  answering({{L"Изменение", L"-5", IDOK}}, [&] { command(ids::kRegistryEditData); });
  EXPECT_EQ(listRows(list).back(), L"Новый(1) | -5 | dword");
  EXPECT_TRUE(selectedListRows(list).empty());

  // A double click on a row edits its data.
  selectRows({0});
  RECT place;
  ListView_GetItemRect(list, 0, &place, LVIR_LABEL);
  answering({{L"Изменение", L"C:\\Program Files\\App", IDOK}}, [&] { doubleClickAt(list, place); });
  EXPECT_EQ(listRows(list).back(), L"Новый(0) | C:\\Program Files\\App | string");

  // Names and data holding the entry's field marker are refused: they would split the entry.
  const std::wstring markerMessage =
      L"Имя и данные значения не могут содержать \"?reg?\": этим сочетанием разделяются поля "
      L"значения в проекте";
  selectRows({4});
  boxes = answering({{L"Переименование", L"a?reg?b", IDOK}, {L"Ошибка", std::nullopt, IDOK}},
                    [&] { releaseKey(list, 'R', true); });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Введите новое имя");
  EXPECT_EQ(boxes[1].text, markerMessage);
  selectRows({4});
  boxes = answering({{L"Изменение", L"x?reg?", IDOK}, {L"Ошибка", std::nullopt, IDOK}},
                    [&] { click(button(L"Изменить")); });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, markerMessage);

  // Rename through the button under the list; Cancel changes nothing.
  selectRows({4});
  answering({{L"Переименование", L"Path", IDOK}}, [&] { click(button(L"Переименовать", 1)); });
  selectRows({0});
  answering({{L"Переименование", L"ignored", IDCANCEL}},
            [&] { command(ids::kRegistryRenameValue); });
  EXPECT_EQ(listRows(list),
            (Texts{L"Новый(2) |  | string", L"Новый(3) | 0 | dword", L"Новый(4) |  | string",
                   L"Новый(1) | -5 | dword", L"Path | C:\\Program Files\\App | string"}));
  EXPECT_EQ(valuesOf(vendor),
            (Texts{L"Новый(2) =  (string)", L"Новый(3) = 0 (dword)", L"Новый(4) =  (string)",
                   L"Новый(1) = -5 (dword)", L"Path = C:\\Program Files\\App (string)"}));

  // Edit and rename want exactly one row.
  selectRows({});
  EXPECT_EQ(errorOf([&] { click(button(L"Изменить")); }), L"Выберите элемент");
  selectRows({0, 1});
  EXPECT_EQ(errorOf([&] { releaseKey(list, 'R', true); }), L"Выберите один элемент");
}

TEST_F(RegistryTab, ValuesAreDeletedCopiedAndPastedThroughTheRegistryClipboard) {
  makeVendorKeyWithTwoValues();
  Node& vendor = keyAt(3);
  // The target first, as a new key empties the clipboard.
  selectKey({L"HKEY_LOCAL_MACHINE"});
  click(button(L"Создать"));
  Node& target = *editor().project().keyTree.selected();

  // Ctrl+A selects every row, in the list and for the commands.
  selectKey({L"HKEY_CURRENT_USER", L"Vendor"});
  releaseKey(list, 'A', true);
  EXPECT_EQ(selectedListRows(list), (std::vector<int>{0, 1}));
  releaseKey(list, 'C', true);
  EXPECT_EQ(editor().registryClipboard().sourceKey, "3");
  EXPECT_EQ(editor().registryClipboard().rows, "0,1,.");

  // Into the empty key: both values, in order.
  selectKey({L"HKEY_LOCAL_MACHINE", L"Новый(0)"});
  releaseKey(list, 'V', true);
  EXPECT_EQ(listRows(list), (Texts{L"Новый(0) |  | string", L"Новый(1) | 0 | dword"}));
  // Again: each name exists; Yes passes one, No stops the paste.
  auto boxes =
      answering({{L"Подтверждение", std::nullopt, IDYES}, {L"Подтверждение", std::nullopt, IDNO}},
                [&] { command(ids::kRegistryPasteValues); });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text,
            L"Значение \"Новый(0)\" уже существует в этой папке. Пропустить это значение и "
            L"продолжить копирование?");
  EXPECT_EQ(boxes[1].text,
            L"Значение \"Новый(1)\" уже существует в этой папке. Пропустить это значение и "
            L"продолжить копирование?");
  EXPECT_EQ(target.items.size(), 2u);

  // An edit in the source moves its value to the end and empties the clipboard, whose places
  // would now name other values.
  selectKey({L"HKEY_CURRENT_USER", L"Vendor"});
  selectRows({0});
  answering({{L"Изменение", L"text", IDOK}}, [&] { click(button(L"Изменить")); });
  ASSERT_EQ(valuesOf(vendor), (Texts{L"Новый(1) = 0 (dword)", L"Новый(0) = text (string)"}));
  EXPECT_TRUE(editor().registryClipboard().sourceKey.empty());
  selectKey({L"HKEY_LOCAL_MACHINE", L"Новый(0)"});
  EXPECT_EQ(errorOf([&] { command(ids::kRegistryPasteValues); }), L"Нет файлов для вставки");
  EXPECT_EQ(target.items.size(), 2u);

  // A paste takes what stands at the copied places and passes places that hold nothing.
  selectKey({L"HKEY_CURRENT_USER", L"Vendor"});
  selectRows({1});
  command(ids::kRegistryCopyValues);
  editor().registryClipboard().rows = "1,5,.";
  selectKey({L"HKEY_LOCAL_MACHINE", L"Новый(0)"});
  boxes = answering({{L"Подтверждение", std::nullopt, IDYES}},
                    [&] { command(ids::kRegistryPasteValues); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            L"Значение \"Новый(0)\" уже существует в этой папке. Пропустить это значение и "
            L"продолжить копирование?");
  EXPECT_EQ(target.items.size(), 2u);
  EXPECT_EQ(errorOf([&] { click(button(L"Удалить", 1)); }), L"Выберите элемент");

  // Del in the list deletes the selected values, never the key; one row is named, several not.
  selectRows({1});
  boxes = answering({{L"Подтверждение", std::nullopt, IDNO}}, [&] { releaseKey(list, VK_DELETE); });
  EXPECT_EQ(boxes.at(0).text, L"Удалить элемент Новый(1)?");
  selectRows({0, 1});
  boxes =
      answering({{L"Подтверждение", std::nullopt, IDYES}}, [&] { click(button(L"Удалить", 1)); });
  EXPECT_EQ(boxes.at(0).text, L"Удалить выбранные элементы?");
  EXPECT_TRUE(listRows(list).empty());
  EXPECT_TRUE(target.items.empty());
  EXPECT_EQ(selectedKey(), L"Новый(0)");

  // Deleting values emptied the clipboard.
  EXPECT_EQ(errorOf([&] { releaseKey(list, 'V', true); }), L"Нет файлов для вставки");
  // Keys in the tree and letters in the list do nothing elsewhere.
  releaseKey(tree, 'S', true);
  releaseKey(button(L"Создать"), VK_INSERT);
  EXPECT_TRUE(listRows(list).empty());
  EXPECT_EQ(treeOutline(tree).size(), 8u);
}

TEST_F(RegistryTab, ThePopUpMenusOfTheTreeAndTheListRunTheirCommands) {
  makeVendorKeyWithTwoValues();
  // A user's menu opens over the window in front.
  ASSERT_TRUE(bringToFront(window));
  // The menu key over the tree: its menu at the selected key. Escape closes it.
  MenuReader treeMenu({VK_ESCAPE});
  SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(-1, -1));
  EXPECT_EQ(treeMenu.finish(),
            (Texts{L"Создать (Ins)", L"Переименовать (Ctrl+R) *", L"Удалить (Del)"}));

  // The list's menu; Enter on the first item runs "Изменить" on the selected row.
  selectRows({1});
  MenuReader listMenu({VK_DOWN, VK_RETURN});
  BoxAnswerer answerer({{L"Изменение", L"7", IDOK}});
  SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
  // The chosen item comes as a posted WM_COMMAND.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(listMenu.finish(),
            (Texts{L"Изменить *", L"Добавить значение", L"  Строковое (Ctrl+S)",
                   L"  DWORD (Ctrl+D)", L"Переименовать (Ctrl+R)", L"Удалить (Del)",
                   L"Копировать (Ctrl+C)", L"Вставить (Ctrl+V)", L"Выделить все (Ctrl+A)"}));
  const auto boxes = answerer.finish();
  ASSERT_TRUE(boxes.at(0).found);
  EXPECT_EQ(listRows(list).back(), L"Новый(1) | 7 | dword");

  // Each remaining item's command, as the menu sends it.
  command(ids::kRegistrySelectAllValues);
  EXPECT_EQ(selectedListRows(list), (std::vector<int>{0, 1}));
  command(ids::kRegistryCopyValues);
  EXPECT_EQ(editor().registryClipboard().rows, "0,1,.");
  command(ids::kRegistryNewDwordValue);
  EXPECT_EQ(listRows(list).back(), L"Новый(2) | 0 | dword");
  answering({{L"Подтверждение", std::nullopt, IDYES}}, [&] {
    selectRows({2});
    command(ids::kRegistryDeleteValues);
  });
  EXPECT_EQ(listRows(list).size(), 2u);
  command(ids::kRegistryNewKey);
  EXPECT_EQ(selectedKey(), L"Новый(0)");
  answering({{L"Переименование", L"Sub", IDOK}}, [&] { command(ids::kRegistryRenameKey); });
  EXPECT_EQ(selectedKey(), L"Sub");
  answering({{L"Подтверждение", std::nullopt, IDYES}}, [&] { command(ids::kRegistryDeleteKey); });
  EXPECT_EQ(TreeView_GetSelection(tree), TreeView_GetRoot(tree));
  EXPECT_EQ(errorOf([&] { command(ids::kRegistryPasteValues); }),
            L"В этот ключ добавление значений недопустимо!");
}

TEST_F(RegistryTab, ARightClickOnAKeySelectsItBeforeItsMenuOpens) {
  selectKey({L"HKEY_CLASSES_ROOT"});
  HTREEITEM clicked = itemAt(tree, {L"HKEY_USERS"});
  RECT place;
  TreeView_GetItemRect(tree, clicked, &place, TRUE);
  POINT point = {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  POINT onScreen = point;
  ClientToScreen(tree, &onScreen);
  SetCursorPos(onScreen.x, onScreen.y);
  ASSERT_TRUE(bringToFront(window));
  MenuReader menu({VK_ESCAPE});
  // The tree follows the button until it is released.
  PostMessageW(tree, WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
  SendMessageW(tree, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
  EXPECT_EQ(menu.finish().size(), 3u);
  EXPECT_EQ(TreeView_GetSelection(tree), clicked);
  EXPECT_EQ(editor().project().keyTree.selected(), &keyAt(4));
}

TEST_F(RegistryTab, ANewProjectEmptiesTheTabAndItsClipboard) {
  makeVendorKeyWithTwoValues();
  releaseKey(list, 'A', true);
  releaseKey(list, 'C', true);
  const auto boxes = answering({{L"Подтверждение", std::nullopt, IDYES}},
                               [&] { command(ids::kCommandNewProject); });
  EXPECT_EQ(boxes.at(0).text, L"Изменения в проекте не сохранены. Создать новый?");
  EXPECT_EQ(treeOutline(tree).size(), 6u);
  EXPECT_TRUE(listRows(list).empty());
  EXPECT_TRUE(editor().registryClipboard().sourceKey.empty());
}

}  // namespace
