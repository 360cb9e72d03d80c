#include "editor/win32/program_picker_window.h"

#include <windowsx.h>

#include <vector>

#include "editor/win32/resource_ids.h"
#include "editor/win32/tree_views.h"
#include "editor/win32/window_placement.h"
#include "editor/win32/window_plumbing.h"
#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::widen;

constexpr wchar_t kWindowClass[] = L"QuillmakerProgramPicker";
constexpr int kClientWidth = 480;
constexpr int kClientHeight = 330;
constexpr int kTreeId = 100;
constexpr int kListId = 101;
constexpr int kOkId = 102;      // "OK"
constexpr int kCancelId = 103;  // "Отмена"
constexpr int kChooseId = 104;  // the list's pop-up item "Выбрать"
constexpr COLORREF kImageMask = RGB(255, 0, 255);
// A fixed dialog border with the close button alone.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_DLGMODALFRAME;

}  // namespace

ProgramPickerWindow* ProgramPickerWindow::show(HWND owner, HFONT font,
                                               std::unique_ptr<ProgramPicker> picker,
                                               std::function<void(const std::string&)> picked) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance, kWindowClass)) return nullptr;
  const RECT frame =
      centredFrame(owner, kClientWidth, kClientHeight, kWindowStyle, kWindowExtendedStyle);

  auto* pickerWindow = new ProgramPickerWindow();
  pickerWindow->owner_ = owner;
  pickerWindow->picker_ = std::move(picker);
  pickerWindow->picked_ = std::move(picked);
  HWND window =
      CreateWindowExW(kWindowExtendedStyle, kWindowClass, widen(kProgramPickerTitle).c_str(),
                      kWindowStyle, frame.left, frame.top, frame.right - frame.left,
                      frame.bottom - frame.top, owner, nullptr, instance, nullptr);
  if (!window) {
    delete pickerWindow;
    return nullptr;
  }
  pickerWindow->window_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pickerWindow));
  SetWindowLongPtrW(window, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&ProgramPickerWindow::windowProcedure));
  pickerWindow->createControls(font);
  pickerWindow->fillTree();
  EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetFocus(pickerWindow->tree_);
  return pickerWindow;
}

void ProgramPickerWindow::createControls(HFONT font) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto create = [&](const wchar_t* className, const wchar_t* text, DWORD style, DWORD extendedStyle,
                    int x, int y, int width, int height, int id) {
    HWND control = CreateWindowExW(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y,
                                   width, height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  const int columnWidth = (kClientWidth - 24) / 2;
  const int columnHeight = kClientHeight - 52;
  // Read-only (no label editing), no lines, the item under the mouse highlighted, and the
  // selection still shown while the list has the focus.
  tree_ =
      create(WC_TREEVIEWW, L"", WS_TABSTOP | TVS_HASBUTTONS | TVS_TRACKSELECT | TVS_SHOWSELALWAYS,
             WS_EX_CLIENTEDGE, 8, 8, columnWidth, columnHeight, kTreeId);
  images_ = ImageList_LoadImageW(instance, MAKEINTRESOURCEW(IDB_FOLDER_IMAGES), 16, 0, kImageMask,
                                 IMAGE_BITMAP, LR_CREATEDIBSECTION);
  TreeView_SetImageList(tree_, images_, TVSIL_NORMAL);
  list_ = create(WC_LISTBOXW, L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                 WS_EX_CLIENTEDGE, 16 + columnWidth, 8, columnWidth, columnHeight, kListId);
  create(WC_BUTTONW, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, kClientWidth - 176,
         kClientHeight - 34, 80, 24, kOkId);
  create(WC_BUTTONW, L"Отмена", WS_TABSTOP, 0, kClientWidth - 88, kClientHeight - 34, 80, 24,
         kCancelId);

  listMenu_ = CreatePopupMenu();
  AppendMenuW(listMenu_, MF_STRING, kChooseId, widen(kProgramPickerChooseItem).c_str());
}

void ProgramPickerWindow::fillTree() {
  showFolderCopy(tree_, picker_->nodes(),
                 [this](std::size_t index) { return picker_->imageOf(index); });
}

std::optional<std::size_t> ProgramPickerWindow::selectedFolder() const {
  return selectedFolderCopyIndex(tree_);
}

void ProgramPickerWindow::TreeView1Click() {
  // The list follows every change of the tree's selection, by mouse or keyboard, so its rows
  // always belong to the folder selected.
  picker_->TreeView1Click(selectedFolder());
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  for (const std::string& row : picker_->rows()) {
    SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(row).c_str()));
  }
}

void ProgramPickerWindow::Button2Click() {
  const LRESULT row = SendMessageW(list_, LB_GETCURSEL, 0, 0);
  std::optional<std::size_t> selectedRow;
  if (row != LB_ERR) selectedRow = static_cast<std::size_t>(row);
  const ProgramPickerAnswer answer = picker_->Button2Click(selectedFolder(), selectedRow);
  if (!answer.program) {
    MessageBoxW(window_, widen(answer.refusal).c_str(), L"Ошибка", MB_OK | MB_ICONERROR);
    return;
  }
  if (picked_) picked_(*answer.program);
  close();
}

void ProgramPickerWindow::showListMenu(POINT where) {
  // From the keyboard the menu comes with (-1, -1): put it at the list's corner.
  if (where.x == -1 && where.y == -1) {
    where = {0, 0};
    ClientToScreen(list_, &where);
  }
  TrackPopupMenu(listMenu_, TPM_RIGHTBUTTON, where.x, where.y, 0, window_, nullptr);
}

void ProgramPickerWindow::onItemExpanded(const NMTREEVIEWW& change) {
  if (!(change.action & (TVE_EXPAND | TVE_COLLAPSE))) return;
  const auto index = static_cast<std::size_t>(change.itemNew.lParam);
  TVITEMW item = {};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = change.itemNew.hItem;
  item.iImage = picker_->imageAfterToggle(index, (change.action & TVE_EXPAND) != 0);
  item.iSelectedImage = item.iImage;
  TreeView_SetItem(tree_, &item);
}

void ProgramPickerWindow::close() {
  // The owner is enabled before the picker goes, so the activation passes back to it.
  EnableWindow(owner_, TRUE);
  SetForegroundWindow(owner_);
  DestroyWindow(window_);
}

LRESULT CALLBACK ProgramPickerWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
  return dispatchToWindow(window, message, wParam, lParam, &ProgramPickerWindow::handleMessage);
}

LRESULT ProgramPickerWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kOkId:
        case kChooseId:  // N1Click runs "OK"
        case IDOK:
          Button2Click();
          break;
        case kCancelId:
        case IDCANCEL:
          close();
          break;
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom != tree_) return 0;
      if (header->code == TVN_SELCHANGEDW) TreeView1Click();
      if (header->code == TVN_ITEMEXPANDEDW) onItemExpanded(*reinterpret_cast<const NMTREEVIEWW*>(lParam));
      return 0;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == list_) {
        showListMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      break;
    case WM_CLOSE:
      close();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      if (images_) ImageList_Destroy(images_);
      if (listMenu_) DestroyMenu(listMenu_);
      delete this;
      return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qm::editor::win32
