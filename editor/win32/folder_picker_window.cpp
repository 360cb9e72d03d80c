#include "editor/win32/folder_picker_window.h"

#include <cwchar>
#include <string>
#include <vector>

#include "editor/win32/resource_ids.h"
#include "editor/win32/tree_views.h"
#include "editor/win32/window_placement.h"
#include "editor/win32/window_plumbing.h"
#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::widen;

constexpr wchar_t kWindowClass[] = L"QuillmakerFolderPicker";
constexpr int kClientWidth = 300;
constexpr int kClientHeight = 330;
constexpr int kOkId = 101;      // "ОК"
constexpr int kCancelId = 102;  // "Отмена"
constexpr COLORREF kImageMask = RGB(255, 0, 255);
// A tool window without border icons: a caption but no system menu, so no close button either;
// the picker closes through its own buttons.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;

}  // namespace

FolderPickerWindow* FolderPickerWindow::show(HWND opener, HWND centreOn, HFONT font,
                                             std::unique_ptr<FolderPicker> picker,
                                             std::function<void(const FolderChoice&)> picked) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance, kWindowClass)) return nullptr;
  const RECT frame =
      centredFrame(centreOn, kClientWidth, kClientHeight, kWindowStyle, kWindowExtendedStyle);

  auto* pickerWindow = new FolderPickerWindow();
  pickerWindow->opener_ = opener;
  pickerWindow->picker_ = std::move(picker);
  pickerWindow->picked_ = std::move(picked);
  HWND window =
      CreateWindowExW(kWindowExtendedStyle, kWindowClass, widen(kFolderPickerTitle).c_str(),
                      kWindowStyle, frame.left, frame.top, frame.right - frame.left,
                      frame.bottom - frame.top, opener, nullptr, instance, nullptr);
  if (!window) {
    delete pickerWindow;
    return nullptr;
  }
  pickerWindow->window_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pickerWindow));
  SetWindowLongPtrW(window, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&FolderPickerWindow::windowProcedure));
  pickerWindow->createControls(font);
  pickerWindow->fillTree();
  EnableWindow(opener, FALSE);
  ShowWindow(window, SW_SHOW);
  SetFocus(pickerWindow->tree_);
  return pickerWindow;
}

void FolderPickerWindow::createControls(HFONT font) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto create = [&](const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                    int width, int height, int id) {
    HWND control = CreateWindowExW(std::wcscmp(className, WC_TREEVIEWW) == 0 ? WS_EX_CLIENTEDGE : 0, className, text,
                                   WS_CHILD | WS_VISIBLE | style, x, y, width, height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  // Read-only (no label editing), no lines, the item under the mouse highlighted, and the
  // selection still shown while a button has the focus.
  tree_ =
      create(WC_TREEVIEWW, L"", WS_TABSTOP | TVS_HASBUTTONS | TVS_TRACKSELECT | TVS_SHOWSELALWAYS,
             8, 8, kClientWidth - 16, kClientHeight - 52, 0);
  images_ = ImageList_LoadImageW(instance, MAKEINTRESOURCEW(IDB_FOLDER_IMAGES), 16, 0, kImageMask,
                                 IMAGE_BITMAP, LR_CREATEDIBSECTION);
  TreeView_SetImageList(tree_, images_, TVSIL_NORMAL);
  create(WC_BUTTONW, L"ОК", WS_TABSTOP | BS_DEFPUSHBUTTON, kClientWidth - 176, kClientHeight - 34,
         80, 24, kOkId);
  create(WC_BUTTONW, L"Отмена", WS_TABSTOP, kClientWidth - 88, kClientHeight - 34, 80, 24,
         kCancelId);
}

void FolderPickerWindow::fillTree() {
  showFolderCopy(tree_, picker_->nodes(),
                 [this](std::size_t index) { return picker_->imageOf(index); });
}

void FolderPickerWindow::onOk() {
  const FolderPickerAnswer answer = picker_->Button1Click(selectedFolderCopyIndex(tree_));
  if (!answer.choice) {
    MessageBoxW(window_, widen(answer.refusal).c_str(), L"Ошибка", MB_OK | MB_ICONERROR);
    return;
  }
  if (picked_) picked_(*answer.choice);
  close();
}

void FolderPickerWindow::onItemExpanded(const NMTREEVIEWW& change) {
  const auto index = static_cast<std::size_t>(change.itemNew.lParam);
  if (!(change.action & (TVE_EXPAND | TVE_COLLAPSE))) return;
  TVITEMW item = {};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = change.itemNew.hItem;
  item.iImage = picker_->imageAfterToggle(index, (change.action & TVE_EXPAND) != 0);
  item.iSelectedImage = item.iImage;
  TreeView_SetItem(tree_, &item);
}

void FolderPickerWindow::close() {
  // The opener is enabled before the picker goes, so the activation passes back to it.
  EnableWindow(opener_, TRUE);
  SetForegroundWindow(opener_);
  DestroyWindow(window_);
}

LRESULT CALLBACK FolderPickerWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
  return dispatchToWindow(window, message, wParam, lParam, &FolderPickerWindow::handleMessage);
}

LRESULT FolderPickerWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kOkId || LOWORD(wParam) == IDOK) onOk();
      else if (LOWORD(wParam) == kCancelId || LOWORD(wParam) == IDCANCEL) close();
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == tree_ && header->code == TVN_ITEMEXPANDEDW) {
        onItemExpanded(*reinterpret_cast<const NMTREEVIEWW*>(lParam));
      }
      return 0;
    }
    case WM_NCDESTROY: {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      if (images_) ImageList_Destroy(images_);
      delete this;
      return 0;
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qm::editor::win32
