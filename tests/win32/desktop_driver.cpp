#include "tests/win32/desktop_driver.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "tests/win32/bitmap_file.h"

namespace qm::testing {

namespace {

std::string narrowForMessage(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

[[noreturn]] void fail(const std::string& what, const std::wstring& subject = {}) {
  throw DriverError(subject.empty() ? what : what + ": " + narrowForMessage(subject));
}

std::wstring className(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Hands a click or command to the program without waiting for its handler, which may open a
// modal window. Sent rather than posted: the program takes sent messages in the order they come,
// before any posted one, so a later round trip through its messages (WM_NULL) is answered only
// once this one has been handled or has opened its modal window.
void deliver(HWND window, UINT message, WPARAM wParam) {
  if (!SendNotifyMessageW(window, message, wParam, 0)) fail("the program does not take the message");
}

bool sameClass(HWND window, const wchar_t* expected) {
  return expected == nullptr || lstrcmpiW(className(window).c_str(), expected) == 0;
}

// Memory in the driven program, for the control messages whose arguments are pointers.
class RemoteMemory {
 public:
  RemoteMemory(HWND control, std::size_t size) : size_(size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(control, &processId);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process_) fail("cannot open the driven process");
    address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!address_) {
      CloseHandle(process_);
      fail("cannot reserve memory in the driven process");
    }
  }
  ~RemoteMemory() {
    VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    CloseHandle(process_);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  void* address(std::size_t offset = 0) const { return static_cast<char*>(address_) + offset; }
  void write(const void* data, std::size_t size, std::size_t offset = 0) {
    if (!WriteProcessMemory(process_, address(offset), data, size, nullptr)) fail("cannot write to the driven process");
  }
  void read(void* data, std::size_t size, std::size_t offset = 0) const {
    if (!ReadProcessMemory(process_, address(offset), data, size, nullptr)) fail("cannot read from the driven process");
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  std::size_t size_;
};

constexpr std::size_t kTextCapacity = 1024;

struct WindowSearch {
  DWORD processId;
  const std::wstring* title;
  HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window) && windowText(window) == *search->title) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND findWindowNow(DWORD processId, const std::wstring& title) {
  WindowSearch search = {processId, &title, nullptr};
  EnumWindows(&matchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Visible descendants: a control inside a hidden page does not count, as a user cannot see it.
bool visibleUpTo(HWND control, HWND top) {
  for (HWND window = control; window && window != top; window = GetParent(window)) {
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE)) return false;
  }
  return true;
}

std::vector<HWND> descendants(HWND window) {
  std::vector<HWND> found;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM parameter) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool isListView(HWND list) { return sameClass(list, WC_LISTVIEWW); }

std::wstring listViewText(HWND list, int row) {
  RemoteMemory memory(list, sizeof(LVITEMW) + kTextCapacity * sizeof(wchar_t));
  LVITEMW item = {};
  item.iSubItem = 0;
  item.cchTextMax = kTextCapacity;
  item.pszText = static_cast<wchar_t*>(memory.address(sizeof item));
  memory.write(&item, sizeof item);
  const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                   reinterpret_cast<LPARAM>(memory.address()));
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  memory.read(text.data(), text.size() * sizeof(wchar_t), sizeof item);
  return text;
}

void setListViewState(HWND list, int row, UINT state, UINT mask) {
  RemoteMemory memory(list, sizeof(LVITEMW));
  LVITEMW item = {};
  item.state = state;
  item.stateMask = mask;
  memory.write(&item, sizeof item);
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.address()));
}

std::wstring treeItemText(HWND tree, HTREEITEM node) {
  RemoteMemory memory(tree, sizeof(TVITEMW) + kTextCapacity * sizeof(wchar_t));
  TVITEMW item = {};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = node;
  item.cchTextMax = kTextCapacity;
  item.pszText = static_cast<wchar_t*>(memory.address(sizeof item));
  memory.write(&item, sizeof item);
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory.address()))) return {};
  std::wstring text(kTextCapacity, L'\0');
  memory.read(text.data(), text.size() * sizeof(wchar_t), sizeof item);
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

HTREEITEM treeNext(HWND tree, HTREEITEM node, WPARAM relation) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(node)));
}

std::vector<std::pair<HTREEITEM, std::wstring>> treeNodes(HWND tree, HTREEITEM parent) {
  std::vector<std::pair<HTREEITEM, std::wstring>> nodes;
  HTREEITEM node = parent ? treeNext(tree, parent, TVGN_CHILD) : treeNext(tree, nullptr, TVGN_ROOT);
  for (; node; node = treeNext(tree, node, TVGN_NEXT)) nodes.emplace_back(node, treeItemText(tree, node));
  return nodes;
}

void expandTreeNode(HWND tree, HTREEITEM node) {
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
}

// Follows path from the roots, expanding every node on the way; throws naming the missing step.
// A tree that the program is filling again shows its nodes a moment later: each step is waited for.
HTREEITEM treeNodeAt(HWND tree, const std::vector<std::wstring>& path) {
  HTREEITEM parent = nullptr;
  for (const auto& step : path) {
    HTREEITEM found = nullptr;
    waitUntil(
        [&] {
          if (parent) expandTreeNode(tree, parent);
          for (const auto& [node, text] : treeNodes(tree, parent)) {
            if (text == step) found = node;
            if (found) break;
          }
          return found != nullptr;
        },
        10s);
    if (!found) fail("no tree node", step);
    parent = found;
  }
  return parent;
}

bool equalIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// A node of the shell's folder tree whose text holds marker, searched breadth first from the
// roots down to a few levels (the drives lie below "My Computer").
HTREEITEM findShellNode(HWND tree, const std::wstring& marker) {
  std::vector<HTREEITEM> level = {nullptr};
  for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
    std::vector<HTREEITEM> next;
    for (HTREEITEM parent : level) {
      if (parent) expandTreeNode(tree, parent);
      for (const auto& [node, text] : treeNodes(tree, parent)) {
        if (text.find(marker) != std::wstring::npos) return node;
        next.push_back(node);
      }
    }
    level = std::move(next);
  }
  return nullptr;
}

void writeBitmap(const std::wstring& path, int width, int height, const std::string& rows) {
  const std::string bytes = tests::bitmapFile(width, height, rows);
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write the screenshot", path);
}

}  // namespace

RunningProgram::RunningProgram(const std::wstring& program, const std::wstring& currentFolder,
                               const std::wstring& arguments) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  std::vector<wchar_t> mutableCommandLine(commandLine.begin(), commandLine.end());
  mutableCommandLine.push_back(L'\0');
  // Wine on a loaded machine now and then fails to start a process with ERROR_INTERNAL_ERROR
  // and starts it fine a moment later; any other failure, or a third one, is the test's.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(program.c_str(), mutableCommandLine.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, currentFolder.c_str(), &startup, &process_)) {
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
      throw std::runtime_error("CreateProcessW failed with code " + std::to_string(error));
    }
    std::this_thread::sleep_for(500ms);
  }
  WaitForInputIdle(process_.hProcess, 30000);
}

RunningProgram::~RunningProgram() {
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool RunningProgram::waitForExit(std::chrono::milliseconds timeout) {
  return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

std::optional<DWORD> RunningProgram::exitCode() const {
  DWORD code = 0;
  if (!GetExitCodeProcess(process_.hProcess, &code) || code == STILL_ACTIVE) return std::nullopt;
  return code;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::wstring windowText(HWND window) {
  const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = static_cast<int>(
      SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

HWND waitForWindow(DWORD processId, const std::wstring& title, std::chrono::milliseconds timeout) {
  HWND found = nullptr;
  waitUntil([&] { return (found = findWindowNow(processId, title)) != nullptr; }, timeout);
  return found;
}

HWND requireWindow(DWORD processId, const std::wstring& title, std::chrono::milliseconds timeout) {
  HWND window = waitForWindow(processId, title, timeout);
  if (!window) fail("no window appeared with the title", title);
  return window;
}

bool hasWindow(DWORD processId, const std::wstring& title) { return findWindowNow(processId, title) != nullptr; }

std::wstring messageBoxText(HWND box) {
  // The message of a message box is its static control with the id 0xFFFF.
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? windowText(text) : std::wstring();
}

void pressButton(HWND dialog, int buttonId) {
  HWND button = GetDlgItem(dialog, buttonId);
  if (!button) throw std::runtime_error("no button " + std::to_string(buttonId));
  deliver(button, BM_CLICK, 0);
}

std::wstring answerBox(DWORD processId, const std::wstring& title, int buttonId,
                       std::chrono::milliseconds timeout) {
  HWND box = requireWindow(processId, title, timeout);
  // The text is filled in while the box is created; wait for it rather than read it too early.
  std::wstring text;
  waitUntil([&] { return !(text = messageBoxText(box)).empty(); }, 5s);
  pressButton(box, buttonId);
  waitUntil([&] { return !IsWindow(box); }, timeout);
  return text;
}

std::vector<HWND> visibleControls(HWND window, const wchar_t* className) {
  std::vector<HWND> found;
  for (HWND child : descendants(window)) {
    if (sameClass(child, className) && visibleUpTo(child, window)) found.push_back(child);
  }
  std::stable_sort(found.begin(), found.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return std::pair(ra.top, ra.left) < std::pair(rb.top, rb.left);
  });
  return found;
}

HWND findControl(HWND window, const std::wstring& caption, const wchar_t* className) {
  for (HWND child : visibleControls(window, className)) {
    if (windowText(child) == caption) return child;
  }
  return nullptr;
}

HWND requireControl(HWND window, const std::wstring& caption, const wchar_t* className) {
  HWND control = findControl(window, caption, className);
  if (!control) fail("no visible control with the caption", caption);
  return control;
}

HWND controlAt(HWND window, const wchar_t* className, int index) {
  const auto controls = visibleControls(window, className);
  if (index < 0 || index >= static_cast<int>(controls.size())) fail("no control at that place", className);
  return controls[static_cast<std::size_t>(index)];
}

bool isEnabled(HWND control) { return IsWindowEnabled(control) != FALSE; }

bool isChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void click(HWND button) {
  if (!IsWindowVisible(button)) fail("the button is hidden", windowText(button));
  if (!isEnabled(button)) fail("the button is disabled", windowText(button));
  deliver(button, BM_CLICK, 0);
}

void clickButton(HWND window, const std::wstring& caption) { click(requireControl(window, caption, WC_BUTTONW)); }

void menuCommand(HWND window, unsigned commandId) {
  if (!isEnabled(window)) fail("the window is disabled", windowText(window));
  deliver(window, WM_COMMAND, MAKEWPARAM(commandId, 0));
}

void setFieldText(HWND field, const std::wstring& text) {
  if (!isEnabled(field)) fail("the field is disabled");
  if (!sameClass(field, WC_EDITW)) {
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return;
  }
  // Selected in full and pasted over, as a user does: unlike WM_SETTEXT, this tells the owner of
  // a multi-line field that its text changed (EN_CHANGE).
  SendMessageW(field, EM_SETSEL, 0, -1);
  SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::vector<std::wstring> listItems(HWND list) {
  std::vector<std::wstring> items;
  if (isListView(list)) {
    const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int row = 0; row < count; ++row) items.push_back(listViewText(list, row));
    return items;
  }
  const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int row = 0; row < count; ++row) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
    items.push_back(text);
  }
  return items;
}

std::vector<std::wstring> selectedListItems(HWND list) {
  std::vector<std::wstring> selected;
  const auto items = listItems(list);
  for (std::size_t row = 0; row < items.size(); ++row) {
    const bool isSelected =
        isListView(list)
            ? (SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0
            : SendMessageW(list, LB_GETSEL, row, 0) > 0;
    if (isSelected) selected.push_back(items[row]);
  }
  return selected;
}

void selectListRow(HWND list, const std::wstring& text, bool extend) {
  const auto items = listItems(list);
  const auto found = std::find(items.begin(), items.end(), text);
  if (found == items.end()) fail("no list row", text);
  const int row = static_cast<int>(found - items.begin());
  if (isListView(list)) {
    if (!extend) setListViewState(list, -1, 0, LVIS_SELECTED);
    setListViewState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return;
  }
  const bool multiple = (GetWindowLongW(list, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0;
  if (multiple) {
    if (!extend) SendMessageW(list, LB_SETSEL, FALSE, -1);
    SendMessageW(list, LB_SETSEL, TRUE, row);
    SendMessageW(list, LB_SETCARETINDEX, row, FALSE);
  } else {
    SendMessageW(list, LB_SETCURSEL, row, 0);
  }
  // A click tells the owner that the selection changed.
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

std::vector<std::wstring> treeChildren(HWND tree, const std::vector<std::wstring>& path) {
  HTREEITEM parent = path.empty() ? nullptr : treeNodeAt(tree, path);
  if (parent) expandTreeNode(tree, parent);
  std::vector<std::wstring> texts;
  for (const auto& [node, text] : treeNodes(tree, parent)) texts.push_back(text);
  return texts;
}

void selectTreeNode(HWND tree, const std::vector<std::wstring>& path) {
  HTREEITEM node = treeNodeAt(tree, path);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
}

std::wstring selectedTreeNodeText(HWND tree) {
  HTREEITEM node = treeNext(tree, nullptr, TVGN_CARET);
  return node ? treeItemText(tree, node) : std::wstring();
}

void selectTab(HWND tabs, const std::wstring& caption) {
  const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  RemoteMemory memory(tabs, sizeof(TCITEMW) + kTextCapacity * sizeof(wchar_t));
  for (int index = 0; index < count; ++index) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.cchTextMax = kTextCapacity;
    item.pszText = static_cast<wchar_t*>(memory.address(sizeof item));
    memory.write(&item, sizeof item);
    if (!SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(memory.address()))) continue;
    std::wstring text(kTextCapacity, L'\0');
    memory.read(text.data(), text.size() * sizeof(wchar_t), sizeof item);
    text.resize(wcsnlen(text.c_str(), text.size()));
    if (text != caption) continue;
    // A click in the middle of the tab: the control tells its owner, as for a user's click.
    SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(memory.address()));
    RECT place;
    memory.read(&place, sizeof place);
    const LPARAM point = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(tabs, WM_LBUTTONUP, 0, point);
    if (!waitUntil([&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == index; }, 10s)) {
      fail("the tab did not become current", caption);
    }
    return;
  }
  fail("no tab", caption);
}

HWND fieldUnder(HWND window, const std::wstring& label) {
  HWND labelControl = requireControl(window, label);
  RECT labelPlace;
  GetWindowRect(labelControl, &labelPlace);
  HWND nearest = nullptr;
  LONG nearestTop = 0;
  for (HWND field : visibleControls(window, WC_EDITW)) {
    RECT place;
    GetWindowRect(field, &place);
    const bool below = place.top > labelPlace.top;
    const bool overlaps = place.left < labelPlace.right && labelPlace.left < place.right;
    if (below && overlaps && (!nearest || place.top < nearestTop)) {
      nearest = field;
      nearestTop = place.top;
    }
  }
  if (!nearest) fail("no field under the label", label);
  return nearest;
}

void selectComboItem(HWND combo, const std::wstring& text) {
  const auto index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (index == CB_ERR) fail("no item in the drop-down list", text);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
}

void chooseInFolderBrowser(HWND browser, const std::wstring& folder) {
  HWND tree = nullptr;
  if (!waitUntil([&] { return (tree = FindWindowExW(browser, nullptr, WC_TREEVIEWW, nullptr)) != nullptr; }, 10s)) {
    fail("the folder browser has no tree");
  }
  if (folder.size() < 2 || folder[1] != L':') fail("not a full path", folder);
  const std::wstring driveMarker = L"(" + folder.substr(0, 2) + L")";
  HTREEITEM node = nullptr;
  waitUntil([&] { return (node = findShellNode(tree, driveMarker)) != nullptr; }, 10s);
  if (!node) fail("the folder browser shows no drive", driveMarker);

  std::size_t start = 3;
  while (start < folder.size()) {
    std::size_t end = folder.find(L'\\', start);
    if (end == std::wstring::npos) end = folder.size();
    const std::wstring name = folder.substr(start, end - start);
    expandTreeNode(tree, node);
    HTREEITEM child = nullptr;
    for (const auto& [candidate, text] : treeNodes(tree, node)) {
      if (equalIgnoringCase(text, name)) child = candidate;
    }
    if (!child) fail("the folder browser shows no folder", name);
    node = child;
    start = end + 1;
  }
  // The browser may still be selecting its start folder while the tree fills: select again
  // until the choice holds, as a user clicks again.
  int pollsHeld = 0;
  const bool held = waitUntil(
      [&] {
        if (treeNext(tree, nullptr, TVGN_CARET) == node) return ++pollsHeld > 4;
        pollsHeld = 0;
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
        return false;
      },
      10s);
  if (!held) fail("the folder browser does not keep the selection", folder);
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(node));
  pressButton(browser, IDOK);
}

namespace {

// The file name field of a common file dialog: the combo box of the Explorer-style dialog, or
// the plain field.
HWND fileNameField(HWND dialog) {
  HWND field = GetDlgItem(dialog, 0x47c);
  return field ? field : GetDlgItem(dialog, 0x480);
}

}  // namespace

HWND waitForTopLevelWindow(DWORD processId, const std::function<bool(HWND)>& matches,
                           std::chrono::milliseconds timeout) {
  struct Search {
    DWORD processId;
    const std::function<bool(HWND)>& matches;
    HWND found;
  } search = {processId, matches, nullptr};
  waitUntil(
      [&] {
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
              auto* search = reinterpret_cast<Search*>(parameter);
              DWORD owner = 0;
              GetWindowThreadProcessId(window, &owner);
              if (owner == search->processId && IsWindowVisible(window) && search->matches(window)) {
                search->found = window;
                return FALSE;
              }
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeout);
  return search.found;
}

bool isDialogBox(HWND window) { return sameClass(window, L"#32770"); }

HWND waitForFileDialog(DWORD processId, std::chrono::milliseconds timeout) {
  HWND found = waitForTopLevelWindow(
      processId, [](HWND window) { return isDialogBox(window) && fileNameField(window) != nullptr; },
      timeout);
  if (!found) fail("no file dialog appeared");
  return found;
}

void chooseInFileDialog(HWND dialog, const std::wstring& path) {
  HWND field = nullptr;
  waitUntil([&] { return (field = fileNameField(dialog)) != nullptr; }, 10s);
  if (!field) fail("the file dialog has no file name field");
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  pressButton(dialog, IDOK);
}

void screenshot(HWND window, const std::wstring& bmpPath) {
  RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (window) GetWindowRect(window, &area);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) fail("nothing to take a screenshot of");

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  SelectObject(memory, previous);

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::string pixels(stride * static_cast<std::size_t>(height), '\0');
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  writeBitmap(bmpPath, width, height, pixels);
}

void realInput(const std::vector<std::wstring>& arguments) {
  wchar_t program[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"QM_XDOTOOL", program, MAX_PATH) == 0) {
    fail("QM_XDOTOOL names no program for real input");
  }
  std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
  for (const auto& argument : arguments) commandLine += L" \"" + argument + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    fail("the input program does not start", commandLine);
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

std::vector<std::wstring> keyWithModifiers(const std::vector<std::wstring>& modifiers, const std::wstring& key) {
  std::vector<std::wstring> arguments;
  for (const auto& modifier : modifiers) arguments.insert(arguments.end(), {L"keydown", modifier});
  arguments.insert(arguments.end(), {L"keydown", key, L"keyup", key});
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
    arguments.insert(arguments.end(), {L"keyup", *modifier});
  }
  return arguments;
}

std::vector<std::wstring> mouseClickOn(HWND window) {
  RECT frame = {};
  if (!GetWindowRect(window, &frame)) fail("no window to click");
  const long x = (frame.left + frame.right) / 2;
  const long y = (frame.top + frame.bottom) / 2;
  return {L"mousemove", std::to_wstring(x), std::to_wstring(y), L"click", L"1"};
}

}  // namespace qm::testing
