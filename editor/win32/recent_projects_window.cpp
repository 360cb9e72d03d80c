/*
 * Runs a small owned window that lists project paths and loads the chosen one into the editor.
 * Creation, controls and filling follow in that order, and each row carries its index into the
 * stored vector, which is how a selection is turned back into a path. Closing ends the object's
 * life, so nothing may touch its members afterwards.
 */
#include "editor/win32/recent_projects_window.h"

#include "editor/win32/resource_ids.h"
#include "ui/win32/graphics.h"

namespace qm::editor::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillmakerRecentProjects";
// A dialog frame without title-bar buttons.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_DLGMODALFRAME;

}  // namespace

RecentProjectsWindow::RecentProjectsWindow(HWND mainWindow, HFONT font, Editor& editor,
                                           platform::System& system,
                                           std::function<void()> projectOpened)
    : ToolWindow(kProgramCaption, mainWindow, font), editor_(editor), system_(system),
      projectOpened_(std::move(projectOpened)) {}

RecentProjectsWindow::~RecentProjectsWindow() {
  // The tree view does not free an image list assigned to it, so the window does; the handle is
  // still null when creation failed before the controls were made.
  if (images_) ImageList_Destroy(images_);
}

RecentProjectsWindow* RecentProjectsWindow::show(HWND mainWindow, HFONT font, Editor& editor,
                                                 platform::System& system,
                                                 std::function<void()> projectOpened) {
  auto* recentWindow = new RecentProjectsWindow(mainWindow, font, editor, system, std::move(projectOpened));
  const Look look{kWindowClass, std::string(kRecentProjectsTitle), kClientWidth, kClientHeight,
                  kWindowStyle, kWindowExtendedStyle};
  // Until creation succeeds the object belongs to this function, hence the delete; afterwards
  // closing the window disposes of it, and the caller must not delete the returned pointer.
  if (!recentWindow->create(look, mainWindow)) {
    delete recentWindow;
    return nullptr;
  }
  recentWindow->createControls();
  recentWindow->fillList();
  return recentWindow;
}

void RecentProjectsWindow::createControls() {
  // One level of rows: no lines, no root lines, whole-row selection, no in-place editing.
  list_ = win32ui::TreeView(addControl(WC_TREEVIEWW, L"", WS_TABSTOP | TVS_FULLROWSELECT | TVS_SHOWSELALWAYS,
                                       8, 8, kClientWidth - 16, kClientHeight - 52, 0, WS_EX_CLIENTEDGE));
  images_ = win32ui::loadImageStrip(GetModuleHandleW(nullptr), IDB_RECENT_IMAGES,
                                    win32ui::Dpi::ofWindow(handle()));
  list_.setImageList(images_);
  // With a client width of 450 the buttons span 274 to 354 and 362 to 442, so the second ends
  // level with the list's right edge.
  addControl(WC_BUTTONW, L"Открыть", WS_TABSTOP | BS_DEFPUSHBUTTON, kClientWidth - 176,
             kClientHeight - 34, 80, 25, kOpenId);
  addControl(WC_BUTTONW, L"Отмена", WS_TABSTOP, kClientWidth - 88, kClientHeight - 34, 80, 25,
             kCancelId);
}

void RecentProjectsWindow::fillList() {
  rows_ = recentProjectRows(system_);
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    const int image = rows_[row].fileExists ? kFileThereImage : kFileGoneImage;
    // The same picture serves the normal and the selected state, so selecting a row keeps its
    // mark.
    list_.add(TVI_ROOT, rows_[row].path, image, image, static_cast<LPARAM>(row));
  }
  showOverOwner();
}

void RecentProjectsWindow::openSelectedProject() {
  std::optional<std::string> selectedPath;
  // Without a selected row the path stays empty, and openRecentProject decides what follows.
  if (const std::optional<LPARAM> row = list_.dataOf(list_.selected());
      row && static_cast<std::size_t>(*row) < rows_.size()) {
    selectedPath = rows_[static_cast<std::size_t>(*row)].path;
  }
  // On false the window stays open with its list unchanged.
  if (!openRecentProject(editor_, selectedPath)) return;
  // Copied to a local because close() destroys this object together with projectOpened_.
  std::function<void()> projectOpened = projectOpened_;
  close();
  if (projectOpened) projectOpened();
}

void RecentProjectsWindow::cancel() { close(); }

LRESULT RecentProjectsWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kOpenId:
        // IDOK and IDCANCEL are what dialog keyboard handling sends for Enter and Esc.
        case IDOK:
          openSelectedProject();
          return 0;
        case kCancelId:
        case IDCANCEL:
          cancel();
          return 0;
      }
      break;
    case WM_CLOSE:
      cancel();
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::editor::win32
