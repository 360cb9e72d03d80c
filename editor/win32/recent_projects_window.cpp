#include "editor/win32/recent_projects_window.h"

#include "editor/win32/resource_ids.h"
#include "editor/win32/window_placement.h"
#include "editor/win32/window_plumbing.h"
#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::widen;

constexpr wchar_t kWindowClass[] = L"QuillmakerRecentProjects";
// A dialog frame without title-bar buttons.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_DLGMODALFRAME;
constexpr COLORREF kImageMask = RGB(255, 0, 255);

}  // namespace

RecentProjectsWindow::RecentProjectsWindow(HWND mainWindow, Editor& editor,
                                           platform::System& system,
                                           std::function<void()> projectOpened)
    : mainWindow_(mainWindow), editor_(editor), system_(system),
      projectOpened_(std::move(projectOpened)) {}

RecentProjectsWindow* RecentProjectsWindow::show(HWND mainWindow, HFONT font, Editor& editor,
                                                 platform::System& system,
                                                 std::function<void()> projectOpened) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance, kWindowClass)) return nullptr;
  const RECT frame =
      centredFrame(mainWindow, kClientWidth, kClientHeight, kWindowStyle, kWindowExtendedStyle);
  auto* recentWindow = new RecentProjectsWindow(mainWindow, editor, system, std::move(projectOpened));
  HWND window = CreateWindowExW(kWindowExtendedStyle, kWindowClass,
                                widen(kRecentProjectsTitle).c_str(), kWindowStyle, frame.left,
                                frame.top, frame.right - frame.left, frame.bottom - frame.top,
                                mainWindow, nullptr, instance, nullptr);
  if (!window) {
    delete recentWindow;
    return nullptr;
  }
  recentWindow->window_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(recentWindow));
  SetWindowLongPtrW(window, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&RecentProjectsWindow::windowProcedure));
  recentWindow->createControls(font);
  recentWindow->FormShow();
  ShowWindow(window, SW_SHOW);
  return recentWindow;
}

void RecentProjectsWindow::createControls(HFONT font) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto create = [&](const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                    int width, int height, int id, DWORD extendedStyle = 0) {
    HWND control = CreateWindowExW(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style,
                                   x, y, width, height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                   nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  // One level of rows: no lines, no root lines, whole-row selection, no in-place editing.
  list_ = create(WC_TREEVIEWW, L"", WS_TABSTOP | TVS_FULLROWSELECT | TVS_SHOWSELALWAYS, 8, 8,
                 kClientWidth - 16, kClientHeight - 52, 0, WS_EX_CLIENTEDGE);
  images_ = ImageList_LoadImageW(instance, MAKEINTRESOURCEW(IDB_RECENT_IMAGES), 16, 0, kImageMask,
                                 IMAGE_BITMAP, LR_CREATEDIBSECTION);
  TreeView_SetImageList(list_, images_, TVSIL_NORMAL);
  create(WC_BUTTONW, L"Открыть", WS_TABSTOP | BS_DEFPUSHBUTTON, kClientWidth - 176,
         kClientHeight - 34, 80, 25, kOpenId);
  create(WC_BUTTONW, L"Отмена", WS_TABSTOP, kClientWidth - 88, kClientHeight - 34, 80, 25,
         kCancelId);
}

void RecentProjectsWindow::FormShow() {
  EnableWindow(mainWindow_, FALSE);
  rows_ = recentProjectRows(system_);
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    const std::wstring path = widen(rows_[row].path);
    TVINSERTSTRUCTW insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(path.c_str());
    insert.item.iImage = insert.item.iSelectedImage =
        rows_[row].fileExists ? kFileThereImage : kFileGoneImage;
    insert.item.lParam = static_cast<LPARAM>(row);
    TreeView_InsertItem(list_, &insert);
  }
}

void RecentProjectsWindow::Button2Click() {
  std::optional<std::string> selectedPath;
  if (HTREEITEM selected = TreeView_GetSelection(list_)) {
    TVITEMW item = {};
    item.mask = TVIF_PARAM;
    item.hItem = selected;
    if (TreeView_GetItem(list_, &item) && static_cast<std::size_t>(item.lParam) < rows_.size()) {
      selectedPath = rows_[static_cast<std::size_t>(item.lParam)].path;
    }
  }
  if (!openRecentProject(editor_, selectedPath)) return;
  std::function<void()> projectOpened = projectOpened_;
  close();
  if (projectOpened) projectOpened();
}

void RecentProjectsWindow::Button1Click() { close(); }

void RecentProjectsWindow::close() {
  // The main window is enabled first, so that it takes the activation back.
  EnableWindow(mainWindow_, TRUE);
  SetForegroundWindow(mainWindow_);
  DestroyWindow(window_);
}

LRESULT CALLBACK RecentProjectsWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                       LPARAM lParam) {
  return dispatchToWindow(window, message, wParam, lParam, &RecentProjectsWindow::handleMessage);
}

LRESULT RecentProjectsWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kOpenId:
        case IDOK:
          Button2Click();
          return 0;
        case kCancelId:
        case IDCANCEL:
          Button1Click();
          return 0;
      }
      break;
    case WM_CLOSE:
      Button1Click();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      if (images_) ImageList_Destroy(images_);
      delete this;
      return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qm::editor::win32
