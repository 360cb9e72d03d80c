/*
 * Puts typed methods over four system controls: list box, list view, tree and tab control. Each
 * method turns its arguments into a message for the control's window and its answer into a plain
 * value; rows, items and selection live in the control, so the methods are const. Captions and row
 * texts pass through widen first, and the wide copy has to outlive the message that points to it.
 * Where a lookup can find nothing, the control's negative or failed answer becomes nullopt,
 * nullptr or an empty list.
 */
#include "win32ui/list_controls.h"

#include <string>

#include "platform/win32/wide_text.h"

namespace qm::win32ui {

using qm::win32::widen;

// --- ListBox --------------------------------------------------------------------------------------

void ListBox::clear() const { SendMessageW(handle(), LB_RESETCONTENT, 0, 0); }

void ListBox::add(std::string_view row) const {
  // The temporary wide string lives until the end of this statement, thus through the whole call;
  // a list box that holds strings copies the text by then.
  SendMessageW(handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(row).c_str()));
}

std::size_t ListBox::count() const {
  const LRESULT count = SendMessageW(handle(), LB_GETCOUNT, 0, 0);
  // LB_ERR is negative and would turn into a huge number as std::size_t, so a failure counts as no
  // rows.
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void ListBox::setRowHeight(int height) const {
  // The 0 is a row index: where all rows share one height it must be 0 and the height applies to
  // them all.
  SendMessageW(handle(), LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(height));
}

// For single-selection boxes: with multiple selection LB_GETCURSEL tells the focused row, selected
// or not, and selectedRows is the one to ask.
std::optional<std::size_t> ListBox::selectedRow() const {
  const LRESULT row = SendMessageW(handle(), LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return std::nullopt;
  return static_cast<std::size_t>(row);
}

std::vector<std::size_t> ListBox::selectedRows() const {
  const LRESULT count = SendMessageW(handle(), LB_GETSELCOUNT, 0, 0);
  // A single-selection box answers LB_ERR here, so it gives an empty list even when a row is
  // selected.
  if (count <= 0) return {};
  // LB_GETSELITEMS writes ints, so the rows are fetched into an int buffer of exactly the selected
  // count and converted on return.
  std::vector<int> rows(static_cast<std::size_t>(count));
  SendMessageW(handle(), LB_GETSELITEMS, static_cast<WPARAM>(count),
               reinterpret_cast<LPARAM>(rows.data()));
  return {rows.begin(), rows.end()};
}

// Works on multiple-selection boxes only; a single-selection box refuses LB_SETSEL and keeps its
// selection.
void ListBox::setSelected(std::size_t row, bool selected) const {
  SendMessageW(handle(), LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(row));
}

std::optional<std::size_t> ListBox::caretRow() const {
  const LRESULT caret = SendMessageW(handle(), LB_GETCARETINDEX, 0, 0);
  // The count check rejects a caret on a row the box does not have: in an empty box a caret of 0
  // gives nullopt, as 0 >= 0.
  if (caret < 0 || static_cast<std::size_t>(caret) >= count()) return std::nullopt;
  return static_cast<std::size_t>(caret);
}

void ListBox::setCaretRow(std::size_t row) const {
  // FALSE scrolls until the row is fully visible; TRUE would settle for part of it.
  SendMessageW(handle(), LB_SETCARETINDEX, static_cast<WPARAM>(row), FALSE);
}

// --- ListView -------------------------------------------------------------------------------------

void ListView::setExtendedStyle(DWORD style) const {
  // The style is both the mask and the value, so the given bits are switched on and the others
  // keep their state; this method cannot switch a bit off.
  SendMessageW(handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, style, style);
}

void ListView::addColumn(int column, std::string_view caption, int width) const {
  const std::wstring text = widen(caption);
  LVCOLUMNW header = {};
  // LVCF_SUBITEM ties the column to the cells that setCell writes under the same number.
  header.mask = LVCF_WIDTH | LVCF_SUBITEM;
  if (!text.empty()) {
    header.mask |= LVCF_TEXT;
    header.pszText = const_cast<wchar_t*>(text.c_str());
  }
  header.cx = width;
  header.iSubItem = column;
  SendMessageW(handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
               reinterpret_cast<LPARAM>(&header));
}

void ListView::setColumnWidth(int column, int width) const {
  // The width travels in the low word of the LPARAM, so only its low 16 bits reach the control.
  SendMessageW(handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0));
}

int ListView::columnWidth(int column) const {
  return static_cast<int>(SendMessageW(handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

void ListView::clear() const { SendMessageW(handle(), LVM_DELETEALLITEMS, 0, 0); }

std::size_t ListView::rowCount() const {
  return static_cast<std::size_t>(SendMessageW(handle(), LVM_GETITEMCOUNT, 0, 0));
}

// Creates the row with its first column only; the other cells are filled by setCell, which needs
// the row to exist. Rows from this index on move down by one.
void ListView::insertRow(std::size_t row, std::string_view text, bool selected) const {
  const std::wstring name = widen(text);
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_STATE;
  item.iItem = static_cast<int>(row);
  item.pszText = const_cast<wchar_t*>(name.c_str());
  // The control reads only the state bits named in stateMask; without it the selected flag would
  // be ignored.
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  SendMessageW(handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void ListView::setCell(std::size_t row, int column, std::string_view text) const {
  const std::wstring cell = widen(text);
  LVITEMW item = {};
  // LVM_SETITEMTEXTW takes the row from wParam and needs no mask; column 0 replaces the text given
  // to insertRow.
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(cell.c_str());
  SendMessageW(handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool ListView::isSelected(std::size_t row) const {
  return (SendMessageW(handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
          LVIS_SELECTED) != 0;
}

void ListView::setSelected(std::size_t row, bool selected) const {
  LVITEMW state = {};
  // Limits the change to the selection, so the row keeps its focus and other states.
  state.stateMask = LVIS_SELECTED;
  state.state = selected ? LVIS_SELECTED : 0;
  SendMessageW(handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

std::vector<std::size_t> ListView::selectedRows() const {
  std::vector<std::size_t> rows;
  // The search starts after the row it is given, so -1 includes row 0. With rows 1 and 4 selected
  // it goes from -1 to 1, from 1 to 4, then gets -1 and stops; the result is in ascending order.
  for (int row = ListView_GetNextItem(handle(), -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(handle(), row, LVNI_SELECTED)) {
    rows.push_back(static_cast<std::size_t>(row));
  }
  return rows;
}

// The point is in the list view's client coordinates, so a screen position has to be converted
// first.
std::optional<std::size_t> ListView::rowAt(POINT point) const {
  LVHITTESTINFO hit = {};
  hit.pt = point;
  const LRESULT row = SendMessageW(handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

std::optional<RECT> ListView::rowLabelArea(std::size_t row) const {
  RECT area = {};
  // The macro hands LVIR_LABEL over in area.left, which the answer then overwrites; the area is
  // meaningful only when the call succeeds.
  if (!ListView_GetItemRect(handle(), static_cast<int>(row), &area, LVIR_LABEL)) return std::nullopt;
  return area;
}

void ListView::redrawRow(std::size_t row) const {
  // First and last row are the same, so one row is marked for repainting; the drawing itself comes
  // with the next paint message.
  SendMessageW(handle(), LVM_REDRAWITEMS, static_cast<WPARAM>(row), static_cast<LPARAM>(row));
}

// --- TreeView -------------------------------------------------------------------------------------

void TreeView::setImageList(HIMAGELIST images) const {
  TreeView_SetImageList(handle(), images, TVSIL_NORMAL);
}

void TreeView::clear() const { TreeView_DeleteAllItems(handle()); }

HTREEITEM TreeView::add(HTREEITEM parent, std::string_view text, int image, int selectedImage,
                        LPARAM data) const {
  const std::wstring name = widen(text);
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent;
  // Siblings keep the order in which they are added.
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<wchar_t*>(name.c_str());
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.lParam = data;
  return TreeView_InsertItem(handle(), &insert);
}

void TreeView::setImages(HTREEITEM item, int image, int selectedImage) const {
  TVITEMW shown = {};
  // Fields outside the mask stay as they are, so the item keeps its text and data.
  shown.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  shown.hItem = item;
  shown.iImage = image;
  shown.iSelectedImage = selectedImage;
  TreeView_SetItem(handle(), &shown);
}

void TreeView::expand(HTREEITEM item) const { TreeView_Expand(handle(), item, TVE_EXPAND); }

// nullptr leaves the tree with no selected item.
void TreeView::select(HTREEITEM item) const { TreeView_SelectItem(handle(), item); }

HTREEITEM TreeView::selected() const { return TreeView_GetSelection(handle()); }

HTREEITEM TreeView::root() const { return TreeView_GetRoot(handle()); }

// The optional is needed because 0 is a valid LPARAM: an item with data 0 gives 0, no item gives
// nullopt.
std::optional<LPARAM> TreeView::dataOf(HTREEITEM item) const {
  if (!item) return std::nullopt;
  TVITEMW data = {};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  if (!TreeView_GetItem(handle(), &data)) return std::nullopt;
  return data.lParam;
}

HTREEITEM TreeView::itemAt(POINT point) const {
  TVHITTESTINFO hit = {};
  hit.pt = point;
  HTREEITEM item = TreeView_HitTest(handle(), &hit);
  // TVHT_ONITEM covers the icon, the state icon and the text; a click on the expand button or in
  // the empty space of the line finds no item.
  return item && (hit.flags & TVHT_ONITEM) ? item : nullptr;
}

std::optional<RECT> TreeView::textArea(HTREEITEM item) const {
  RECT area = {};
  // Fails for an item that is not shown because a parent is collapsed; otherwise the rectangle
  // bounds the text alone, in client coordinates.
  if (!item || !TreeView_GetItemRect(handle(), item, &area, TRUE)) return std::nullopt;
  return area;
}

// --- TabControl -----------------------------------------------------------------------------------

void TabControl::setImageList(HIMAGELIST images) const { TabCtrl_SetImageList(handle(), images); }

void TabControl::insert(std::size_t index, std::string_view caption, int image) const {
  const std::wstring text = widen(caption);
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  // With -1, for example, the image field stays out of the mask and the tab has text only.
  if (image >= 0) {
    item.mask |= TCIF_IMAGE;
    item.iImage = image;
  }
  SendMessageW(handle(), TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void TabControl::clear() const { SendMessageW(handle(), TCM_DELETEALLITEMS, 0, 0); }

std::optional<std::size_t> TabControl::selected() const {
  const LRESULT index = SendMessageW(handle(), TCM_GETCURSEL, 0, 0);
  // The control answers -1 when no tab is selected.
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// Changes the selection without a TCN_SELCHANGE to the parent, unlike a click.
void TabControl::select(std::size_t index) const {
  SendMessageW(handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

RECT TabControl::tabArea(std::size_t index) const {
  // Zeroed first, so an index without a tab yields an empty rectangle rather than random values.
  RECT area = {};
  SendMessageW(handle(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&area));
  return area;
}

}  // namespace qm::win32ui
