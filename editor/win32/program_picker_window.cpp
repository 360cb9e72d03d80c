/*
 * Lets the user choose a program from a copy of the folder tree, with the result delivered through
 * the picked callback rather than the return value. show() creates the window and fills the tree
 * from the picker. Each change of the tree's selection makes the picker work out new rows for the
 * list, and confirm() hands both selections back to the picker, which answers with a program or a
 * refusal. The window owns the picker, the image list and the pop-up menu.
 */
#include "editor/win32/program_picker_window.h"

#include <windowsx.h>

#include "editor/editor.h"
#include "editor/win32/resource_ids.h"
#include "editor/win32/tree_views.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/graphics.h"
#include "ui/win32/message_boxes.h"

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
// A fixed dialog border with the close button alone.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_DLGMODALFRAME;

}  // namespace

ProgramPickerWindow::ProgramPickerWindow(HWND owner, HFONT font, std::unique_ptr<ProgramPicker> picker,
                                         std::function<void(const std::string&)> picked)
    : ToolWindow(kProgramCaption, owner, font), picker_(std::move(picker)), picked_(std::move(picked)) {}

ProgramPickerWindow::~ProgramPickerWindow() {
  // The tree view does not destroy its image list, and a pop-up menu attached to no window is not
  // destroyed by Windows either.
  if (images_) ImageList_Destroy(images_);
  if (listMenu_) DestroyMenu(listMenu_);
}

ProgramPickerWindow* ProgramPickerWindow::show(HWND owner, HFONT font,
                                               std::unique_ptr<ProgramPicker> picker,
                                               std::function<void(const std::string&)> picked) {
  auto* pickerWindow = new ProgramPickerWindow(owner, font, std::move(picker), std::move(picked));
  const Look look{kWindowClass, std::string(kProgramPickerTitle), kClientWidth, kClientHeight,
                  kWindowStyle, kWindowExtendedStyle};
  // On failure the picker passed in is destroyed with the object, and picked does not run.
  if (!pickerWindow->create(look, owner)) {
    delete pickerWindow;
    return nullptr;
  }
  pickerWindow->createControls();
  // The tree must exist before this call, so createControls() comes first. The function passed in
  // gives the image for each node by its index.
  showFolderCopy(pickerWindow->tree_, pickerWindow->picker_->nodes(),
                 [pickerWindow](std::size_t index) { return pickerWindow->picker_->imageOf(index); });
  pickerWindow->showOverOwner(pickerWindow->tree_.handle());
  return pickerWindow;
}

void ProgramPickerWindow::createControls() {
  // Two equal columns with a margin of 8 around and between them: (480 - 24) / 2 = 228, so the
  // tree spans 8 to 236 and the list 244 to 472. Both end at 286, above the buttons at 296.
  const int columnWidth = (kClientWidth - 24) / 2;
  const int columnHeight = kClientHeight - 52;
  // Read-only (no label editing), no lines, the item under the mouse highlighted, and the
  // selection still shown while the list has the focus.
  tree_ = win32ui::TreeView(
      addControl(WC_TREEVIEWW, L"", WS_TABSTOP | TVS_HASBUTTONS | TVS_TRACKSELECT | TVS_SHOWSELALWAYS,
                 8, 8, columnWidth, columnHeight, kTreeId, WS_EX_CLIENTEDGE));
  images_ = win32ui::loadImageStrip(GetModuleHandleW(nullptr), IDB_FOLDER_IMAGES,
                                    win32ui::Dpi::ofWindow(handle()));
  tree_.setImageList(images_);
  list_ = win32ui::ListBox(addControl(WC_LISTBOXW, L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                                      16 + columnWidth, 8, columnWidth, columnHeight, kListId,
                                      WS_EX_CLIENTEDGE));
  addControl(WC_BUTTONW, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, kClientWidth - 176, kClientHeight - 34,
             80, 24, kOkId);
  addControl(WC_BUTTONW, L"Отмена", WS_TABSTOP, kClientWidth - 88, kClientHeight - 34, 80, 24,
             kCancelId);

  listMenu_ = CreatePopupMenu();
  AppendMenuW(listMenu_, MF_STRING, kChooseId, widen(kProgramPickerChooseItem).c_str());
}

std::optional<std::size_t> ProgramPickerWindow::selectedFolder() const {
  return selectedFolderCopyIndex(tree_);
}

void ProgramPickerWindow::showSelectedFolder() {
  // The list follows every change of the tree's selection, by mouse or keyboard, so its rows
  // always belong to the folder selected.
  picker_->showFolder(selectedFolder());
  // showFolder() must come before rows(), which then belong to the new folder. The list box has no
  // LBS_SORT, so a row's number in it is its number in the picker, as confirm() needs.
  list_.clear();
  for (const std::string& row : picker_->rows()) list_.add(row);
}

void ProgramPickerWindow::confirm() {
  const ProgramPickerAnswer answer = picker_->confirm(selectedFolder(), list_.selectedRow());
  if (!answer.program) {
    // After a refusal the window stays open with its selections, so the user can choose again.
    win32ui::showError(handle(), answer.refusal);
    return;
  }
  // The callback runs before close(), which destroys the window and this object with it. Nothing
  // may use a member after that call.
  if (picked_) picked_(*answer.program);
  close();
}

void ProgramPickerWindow::showListMenu(POINT where) {
  // From the keyboard the menu comes with (-1, -1): put it at the list's corner.
  if (where.x == -1 && where.y == -1) {
    where = {0, 0};
    ClientToScreen(list_.handle(), &where);
  }
  // Without TPM_RETURNCMD the chosen item comes back as WM_COMMAND with kChooseId.
  TrackPopupMenu(listMenu_, TPM_RIGHTBUTTON, where.x, where.y, 0, handle(), nullptr);
}

LRESULT ProgramPickerWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kOkId:
        case kChooseId:  // the list's "Выбрать" runs "OK"
        // IDOK and IDCANCEL are the ids that Windows dialog keyboard handling uses for Enter and
        // Esc.
        case IDOK:
          confirm();
          break;
        case kCancelId:
        case IDCANCEL:
          close();
          break;
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!tree_.is(header->hwndFrom)) return 0;
      if (header->code == TVN_SELCHANGEDW) showSelectedFolder();
      if (header->code == TVN_ITEMEXPANDEDW) {
        // The cast is valid only for the tree's own notifications of this kind, hence the checks
        // of sender and code before it.
        showToggledFolderCopyItem(tree_, *reinterpret_cast<const NMTREEVIEWW*>(lParam),
                                  [this](std::size_t index, bool expanded) {
                                    return picker_->imageAfterToggle(index, expanded);
                                  });
      }
      return 0;
    }
    case WM_CONTEXTMENU:
      if (list_.is(reinterpret_cast<HWND>(wParam))) {
        showListMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      break;
    case WM_CLOSE:
      // close() also enables the owner again, which the default handling of WM_CLOSE would not do.
      close();
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::editor::win32
