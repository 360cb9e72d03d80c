#pragma once
// The list controls: the list box, the list view in report view (its rows held or asked for),
// the tree view and the tab control (a list of tabs).

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/win32/controls.h"

namespace qm::win32ui {

// A list box that selects one row at a time.
class ListBox : public Control {
 public:
  using Control::Control;
  void clear() const;
  void add(std::string_view row) const;
  std::optional<std::size_t> selectedRow() const;
};

// A list view in report view: rows of cells under column headers.
class ListView : public Control {
 public:
  using Control::Control;
  void setExtendedStyle(DWORD style) const;
  void addColumn(int column, std::string_view caption, int width) const;
  void setColumnWidth(int column, int width) const;
  int columnWidth(int column) const;
  void clear() const;
  std::size_t rowCount() const;
  void insertRow(std::size_t row, std::string_view text, bool selected = false) const;
  void setCell(std::size_t row, int column, std::string_view text) const;
  bool isSelected(std::size_t row) const;
  void setSelected(std::size_t row, bool selected) const;
  std::vector<std::size_t> selectedRows() const;
  // The row at a point of the list's client area.
  std::optional<std::size_t> rowAt(POINT point) const;
  // The rectangle of the row's first cell text, in client coordinates.
  std::optional<RECT> rowLabelArea(std::size_t row) const;
  void redrawRow(std::size_t row) const;

  // A list that asks its owner for the text of each row it draws (LVS_OWNERDATA) holds only the
  // rows' number, their selection and the focus: setting the number costs the same for ten rows
  // as for a hundred thousand.
  void setVirtualRowCount(std::size_t count) const;
  // Every row selected or none, in one message.
  void setAllSelected(bool selected) const;
  // The row with the focus rectangle, when there is one.
  std::optional<std::size_t> focusedRow() const;
  // Gives the row the focus rectangle and makes it where a shift-click extends the selection from.
  void setFocusedRow(std::size_t row) const;
  // Scrolls the list so that the row is in sight.
  void scrollTo(std::size_t row) const;
};

// Answers a list's request for the text of a row it draws (LVN_GETDISPINFOW): text, cut to the
// room the list gives, when the list asks for text.
void answerTextRequest(NMLVDISPINFOW& request, std::string_view text);

class TreeView : public Control {
 public:
  using Control::Control;
  void setImageList(HIMAGELIST images) const;
  void clear() const;
  // A new last child of parent (TVI_ROOT for a top item) with its two pictures and its data.
  HTREEITEM add(HTREEITEM parent, std::string_view text, int image, int selectedImage,
                LPARAM data) const;
  // The same for an item whose children are inserted later: it shows the "+" that opens it as
  // hasChildren says, whether or not they are inserted yet.
  HTREEITEM addWithChildrenMark(HTREEITEM parent, std::string_view text, int image, int selectedImage,
                                LPARAM data, bool hasChildren) const;
  void setImages(HTREEITEM item, int image, int selectedImage) const;
  void expand(HTREEITEM item) const;
  void select(HTREEITEM item) const;
  HTREEITEM selected() const;
  HTREEITEM root() const;
  // The item's first child and its next sibling; nullptr when there is none.
  HTREEITEM firstChild(HTREEITEM item) const;
  HTREEITEM nextSibling(HTREEITEM item) const;
  std::optional<LPARAM> dataOf(HTREEITEM item) const;
  // The item whose picture or text lies at a point of the tree's client area.
  HTREEITEM itemAt(POINT point) const;
  // The rectangle of the item's text, in client coordinates.
  std::optional<RECT> textArea(HTREEITEM item) const;
};

class TabControl : public Control {
 public:
  using Control::Control;
  void setImageList(HIMAGELIST images) const;
  // A tab at index with its caption and, when image is not -1, the picture of that position.
  void insert(std::size_t index, std::string_view caption, int image = -1) const;
  void clear() const;
  std::optional<std::size_t> selected() const;
  void select(std::size_t index) const;
  RECT tabArea(std::size_t index) const;
};

}  // namespace qm::win32ui
