#include "editor/win32/tree_views.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {

using qm::win32::widen;

namespace {

HTREEITEM insertItem(HWND view, HTREEITEM parent, const std::string& name, int image,
                     int selectedImage, LPARAM data) {
  const std::wstring text = widen(name);
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<wchar_t*>(text.c_str());
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.lParam = data;
  return TreeView_InsertItem(view, &insert);
}

}  // namespace

void showTree(HWND view, Tree& tree) {
  SendMessageW(view, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(view);
  HTREEITEM selectedItem = nullptr;
  std::vector<HTREEITEM> openItems;
  // Depth-first with a stack of (node, parent item), so a deep tree cannot exhaust the stack.
  std::vector<std::pair<Node*, HTREEITEM>> pending = {{&tree.root(), TVI_ROOT}};
  while (!pending.empty()) {
    auto [node, parentItem] = pending.back();
    pending.pop_back();
    HTREEITEM item = insertItem(view, parentItem, node->name, node->image, node->selectedImage,
                                reinterpret_cast<LPARAM>(node));
    if (node == tree.selected()) selectedItem = item;
    if (node->expanded || node == &tree.root()) openItems.push_back(item);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.emplace_back(&*child, item);
    }
  }
  for (HTREEITEM item : openItems) TreeView_Expand(view, item, TVE_EXPAND);
  if (selectedItem) TreeView_SelectItem(view, selectedItem);
  SendMessageW(view, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(view, nullptr, TRUE);
}

void showFolderCopy(HWND view, const std::vector<FolderCopyNode>& nodes,
                    const std::function<int(std::size_t)>& imageOf) {
  TreeView_DeleteAllItems(view);
  // The last item seen at each depth is the parent of the next node one level deeper.
  std::vector<HTREEITEM> lastAtDepth;
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    const std::size_t depth = nodes[index].depth;
    const int image = imageOf(index);
    HTREEITEM item = insertItem(view, depth == 0 ? TVI_ROOT : lastAtDepth[depth - 1],
                                nodes[index].name, image, image, static_cast<LPARAM>(index));
    lastAtDepth.resize(depth + 1);
    lastAtDepth[depth] = item;
  }
  if (!lastAtDepth.empty()) TreeView_Expand(view, TreeView_GetRoot(view), TVE_EXPAND);
}

std::optional<std::size_t> selectedFolderCopyIndex(HWND view) {
  HTREEITEM item = TreeView_GetSelection(view);
  if (!item) return std::nullopt;
  TVITEMW data = {};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  if (!TreeView_GetItem(view, &data)) return std::nullopt;
  return static_cast<std::size_t>(data.lParam);
}

}  // namespace qm::editor::win32
