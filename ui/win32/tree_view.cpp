/*
 * Wraps a tree control whose items are known by HTREEITEM and carry an LPARAM for the caller. Both
 * ways of adding go through lastChild, so items land under their parent in the order of the calls.
 * The tree is walked with root, firstChild and nextSibling, where nullptr means there is no
 * further item.
 */
#include "ui/win32/list_controls.h"

#include <string>

#include "platform/win32/wide_text.h"

namespace qm::win32ui {

using qm::win32::widen;

void TreeView::setImageList(HIMAGELIST images) const {
  TreeView_SetImageList(handle(), images, TVSIL_NORMAL);
}

void TreeView::clear() const { TreeView_DeleteAllItems(handle()); }

namespace {

// The struct only points into text, so the string must live until the insert is done; callers keep
// it in a local. A null parent makes a top-level item.
TVINSERTSTRUCTW lastChild(HTREEITEM parent, const std::wstring& text, int image, int selectedImage, LPARAM data) {
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<wchar_t*>(text.c_str());
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.lParam = data;
  return insert;
}

}  // namespace

HTREEITEM TreeView::add(HTREEITEM parent, std::string_view text, int image, int selectedImage,
                        LPARAM data) const {
  const std::wstring name = widen(text);
  TVINSERTSTRUCTW insert = lastChild(parent, name, image, selectedImage, data);
  return TreeView_InsertItem(handle(), &insert);
}

HTREEITEM TreeView::addWithChildrenMark(HTREEITEM parent, std::string_view text, int image, int selectedImage,
                                        LPARAM data, bool hasChildren) const {
  const std::wstring name = widen(text);
  TVINSERTSTRUCTW insert = lastChild(parent, name, image, selectedImage, data);
  // With this bit the control takes the caller's word for the expand button: 1 shows it on an item
  // whose children have not been added yet.
  insert.item.mask |= TVIF_CHILDREN;
  insert.item.cChildren = hasChildren ? 1 : 0;
  return TreeView_InsertItem(handle(), &insert);
}

void TreeView::setImages(HTREEITEM item, int image, int selectedImage) const {
  TVITEMW shown = {};
  shown.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  shown.hItem = item;
  shown.iImage = image;
  shown.iSelectedImage = selectedImage;
  TreeView_SetItem(handle(), &shown);
}

void TreeView::expand(HTREEITEM item) const { TreeView_Expand(handle(), item, TVE_EXPAND); }

void TreeView::select(HTREEITEM item) const { TreeView_SelectItem(handle(), item); }

HTREEITEM TreeView::selected() const { return TreeView_GetSelection(handle()); }

HTREEITEM TreeView::root() const { return TreeView_GetRoot(handle()); }

HTREEITEM TreeView::firstChild(HTREEITEM item) const { return TreeView_GetChild(handle(), item); }

HTREEITEM TreeView::nextSibling(HTREEITEM item) const { return TreeView_GetNextSibling(handle(), item); }

// nullopt sets a missing item apart from one whose data is 0.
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
  // The hit test also names an item for points on its button, its indent or right of its text;
  // those give nullptr here.
  return item && (hit.flags & TVHT_ONITEM) ? item : nullptr;
}

std::optional<RECT> TreeView::textArea(HTREEITEM item) const {
  RECT area = {};
  // TRUE asks for the text alone, not the whole line. The call fails for an item under a collapsed
  // parent.
  if (!item || !TreeView_GetItemRect(handle(), item, &area, TRUE)) return std::nullopt;
  return area;
}

}  // namespace qm::win32ui
