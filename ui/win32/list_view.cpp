/*
 * Drives a report-view list through window messages, widening text before it is sent. The wrapper
 * stores no rows, so each question goes to the control itself. A list that holds its rows is
 * filled with insertRow and then setCell; a virtual one is given just a number of rows, and its
 * owner answers the requests for text with answerTextRequest.
 */
#include "ui/win32/list_controls.h"

#include <algorithm>
#include <string>

#include "platform/win32/wide_text.h"

namespace qm::win32ui {

using qm::win32::widen;

void ListView::setExtendedStyle(DWORD style) const {
  // The style serves as its own mask, so the bits named here are switched on and the others stay
  // as they were; this call cannot switch one off.
  SendMessageW(handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, style, style);
}

void ListView::addColumn(int column, std::string_view caption, int width) const {
  const std::wstring text = widen(caption);
  LVCOLUMNW header = {};
  header.mask = LVCF_WIDTH | LVCF_SUBITEM;
  // With an empty caption LVCF_TEXT stays out of the mask, and the list does not read pszText.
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
  SendMessageW(handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0));
}

int ListView::columnWidth(int column) const {
  return static_cast<int>(SendMessageW(handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

void ListView::clear() const { SendMessageW(handle(), LVM_DELETEALLITEMS, 0, 0); }

std::size_t ListView::rowCount() const {
  return static_cast<std::size_t>(SendMessageW(handle(), LVM_GETITEMCOUNT, 0, 0));
}

// Creates the row with the text of its first column; setCell can fill the other columns only once
// the row exists.
void ListView::insertRow(std::size_t row, std::string_view text, bool selected) const {
  const std::wstring name = widen(text);
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_STATE;
  item.iItem = static_cast<int>(row);
  item.pszText = const_cast<wchar_t*>(name.c_str());
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  SendMessageW(handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void ListView::setCell(std::size_t row, int column, std::string_view text) const {
  // Kept in a named variable because the item carries a bare pointer to the text, which must stay
  // valid until SendMessageW returns.
  const std::wstring cell = widen(text);
  LVITEMW item = {};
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
  // The mask limits the change to the selection bit, so the row's focus is left alone.
  state.stateMask = LVIS_SELECTED;
  state.state = selected ? LVIS_SELECTED : 0;
  SendMessageW(handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

std::vector<std::size_t> ListView::selectedRows() const {
  std::vector<std::size_t> rows;
  // The search begins after the row it is given, so -1 lets row 0 be found. Rows come out in
  // ascending order, and a result of -1 ends the loop.
  for (int row = ListView_GetNextItem(handle(), -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(handle(), row, LVNI_SELECTED)) {
    rows.push_back(static_cast<std::size_t>(row));
  }
  return rows;
}

std::optional<std::size_t> ListView::rowAt(POINT point) const {
  LVHITTESTINFO hit = {};
  hit.pt = point;
  const LRESULT row = SendMessageW(handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // A point that is on no row gives -1, which must not reach the unsigned cast.
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

std::optional<RECT> ListView::rowLabelArea(std::size_t row) const {
  RECT area = {};
  if (!ListView_GetItemRect(handle(), static_cast<int>(row), &area, LVIR_LABEL)) return std::nullopt;
  return area;
}

void ListView::redrawRow(std::size_t row) const {
  // The message takes a first and a last row; giving the same one twice redraws just that row.
  SendMessageW(handle(), LVM_REDRAWITEMS, static_cast<WPARAM>(row), static_cast<LPARAM>(row));
}

void ListView::setVirtualRowCount(std::size_t count) const {
  SendMessageW(handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
}

void ListView::setAllSelected(bool selected) const {
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED;
  state.state = selected ? LVIS_SELECTED : 0;
  // Item -1 stands for all the items, which spares a message for each row.
  SendMessageW(handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

std::optional<std::size_t> ListView::focusedRow() const {
  const int row = ListView_GetNextItem(handle(), -1, LVNI_FOCUSED);
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

void ListView::setFocusedRow(std::size_t row) const {
  LVITEMW state = {};
  state.stateMask = LVIS_FOCUSED;
  state.state = LVIS_FOCUSED;
  SendMessageW(handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  SendMessageW(handle(), LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(row));
}

void ListView::scrollTo(std::size_t row) const {
  // FALSE means that a row only partly in sight does not count as visible and is scrolled in
  // whole.
  SendMessageW(handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void answerTextRequest(NMLVDISPINFOW& request, std::string_view text) {
  LVITEMW& item = request.item;
  // A request may be for something other than text. The check on cchTextMax also protects the
  // subtraction below: a size of 0 would give -1, a huge length once unsigned.
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  const std::wstring wide = widen(text);
  // One place is kept for the terminator: with room for 10 characters, a text of 15 is cut to 9.
  const std::size_t length = std::min(wide.size(), static_cast<std::size_t>(item.cchTextMax - 1));
  std::copy_n(wide.data(), length, item.pszText);
  item.pszText[length] = L'\0';
}

}  // namespace qm::win32ui
