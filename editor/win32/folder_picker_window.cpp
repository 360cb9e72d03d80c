#include "editor/win32/folder_picker_window.h"

#include "editor/editor.h"
#include "editor/win32/resource_ids.h"
#include "editor/win32/tree_views.h"
#include "ui/win32/graphics.h"
#include "ui/win32/message_boxes.h"

namespace qm::editor::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillmakerFolderPicker";
constexpr int kClientWidth = 300;
constexpr int kClientHeight = 330;
constexpr int kOkId = 101;      // "ОК"
constexpr int kCancelId = 102;  // "Отмена"
// A tool window without border icons: a caption but no system menu, so no close button either;
// the picker closes through its own buttons.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;

}  // namespace

FolderPickerWindow::FolderPickerWindow(HWND opener, HFONT font, std::unique_ptr<FolderPicker> picker,
                                       std::function<void(const FolderChoice&)> picked)
    : ToolWindow(kProgramCaption, opener, font), picker_(std::move(picker)), picked_(std::move(picked)) {}

FolderPickerWindow::~FolderPickerWindow() {
  if (images_) ImageList_Destroy(images_);
}

FolderPickerWindow* FolderPickerWindow::show(HWND opener, HWND centreOn, HFONT font,
                                             std::unique_ptr<FolderPicker> picker,
                                             std::function<void(const FolderChoice&)> picked) {
  auto* pickerWindow = new FolderPickerWindow(opener, font, std::move(picker), std::move(picked));
  const Look look{kWindowClass, std::string(kFolderPickerTitle), kClientWidth, kClientHeight,
                  kWindowStyle, kWindowExtendedStyle};
  if (!pickerWindow->create(look, centreOn)) {
    delete pickerWindow;
    return nullptr;
  }
  pickerWindow->createControls();
  // It opens collapsed: the user opens what the picker needs, whatever the main tree shows.
  pickerWindow->treeItems_->show(pickerWindow->picker_->folderCopy(), false);
  pickerWindow->showOverOwner(pickerWindow->tree_.handle());
  return pickerWindow;
}

void FolderPickerWindow::createControls() {
  // Read-only (no label editing), no lines, the item under the mouse highlighted, and the
  // selection still shown while a button has the focus.
  tree_ = win32ui::TreeView(
      addControl(WC_TREEVIEWW, L"", WS_TABSTOP | TVS_HASBUTTONS | TVS_TRACKSELECT | TVS_SHOWSELALWAYS,
                 8, 8, kClientWidth - 16, kClientHeight - 52, 0, WS_EX_CLIENTEDGE));
  images_ = win32ui::loadImageStrip(GetModuleHandleW(nullptr), IDB_FOLDER_IMAGES,
                                    win32ui::Dpi::ofWindow(handle()));
  tree_.setImageList(images_);
  treeItems_ = std::make_unique<TreeOnDemand>(tree_);
  addControl(WC_BUTTONW, L"ОК", WS_TABSTOP | BS_DEFPUSHBUTTON, kClientWidth - 176, kClientHeight - 34,
             80, 24, kOkId);
  addControl(WC_BUTTONW, L"Отмена", WS_TABSTOP, kClientWidth - 88, kClientHeight - 34, 80, 24,
             kCancelId);
}

void FolderPickerWindow::onOk() {
  std::optional<std::size_t> selectedIndex;
  if (const std::optional<LPARAM> data = tree_.dataOf(tree_.selected())) {
    selectedIndex = picker_->indexOf(*reinterpret_cast<const Node*>(*data));
  }
  const FolderPickerAnswer answer = picker_->confirm(selectedIndex);
  if (!answer.choice) {
    win32ui::showError(handle(), answer.refusal);
    return;
  }
  if (picked_) picked_(*answer.choice);
  close();
}

LRESULT FolderPickerWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kOkId || LOWORD(wParam) == IDOK) onOk();
      else if (LOWORD(wParam) == kCancelId || LOWORD(wParam) == IDCANCEL) close();
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!tree_.is(header->hwndFrom)) return 0;
      const auto& change = *reinterpret_cast<const NMTREEVIEWW*>(lParam);
      // Items come as their parents open.
      if (header->code == TVN_ITEMEXPANDINGW && (change.action & TVE_EXPAND)) {
        treeItems_->beforeOpening(change.itemNew.hItem);
      }
      if (header->code == TVN_ITEMEXPANDEDW && (change.action & (TVE_EXPAND | TVE_COLLAPSE))) {
        Node& copied = nodeOf(change);
        picker_->setExpanded(copied, (change.action & TVE_EXPAND) != 0);
        tree_.setImages(change.itemNew.hItem, copied.image, copied.selectedImage);
      }
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::editor::win32
