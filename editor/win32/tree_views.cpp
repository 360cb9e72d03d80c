#include "editor/win32/tree_views.h"

#include <utility>

namespace qm::editor::win32 {

void showTree(win32ui::TreeView view, Tree& tree) {
  view.setRedraw(false);
  view.clear();
  HTREEITEM selectedItem = nullptr;
  std::vector<HTREEITEM> openItems;
  // Depth-first with a stack of (node, parent item), so a deep tree cannot exhaust the stack.
  std::vector<std::pair<Node*, HTREEITEM>> pending = {{&tree.root(), TVI_ROOT}};
  while (!pending.empty()) {
    auto [node, parentItem] = pending.back();
    pending.pop_back();
    HTREEITEM item = view.add(parentItem, node->name, node->image, node->selectedImage,
                              reinterpret_cast<LPARAM>(node));
    if (node == tree.selected()) selectedItem = item;
    if (node->expanded || node == &tree.root()) openItems.push_back(item);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.emplace_back(&*child, item);
    }
  }
  for (HTREEITEM item : openItems) view.expand(item);
  if (selectedItem) view.select(selectedItem);
  view.setRedraw(true);
}

Node& nodeOf(const NMTREEVIEWW& change) { return *reinterpret_cast<Node*>(change.itemNew.lParam); }

void showFolderCopy(win32ui::TreeView view, const std::vector<FolderCopyNode>& nodes,
                    const std::function<int(std::size_t)>& imageOf) {
  view.clear();
  // The last item seen at each depth is the parent of the next node one level deeper.
  std::vector<HTREEITEM> lastAtDepth;
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    const std::size_t depth = nodes[index].depth;
    const int image = imageOf(index);
    HTREEITEM item = view.add(depth == 0 ? TVI_ROOT : lastAtDepth[depth - 1], nodes[index].name,
                              image, image, static_cast<LPARAM>(index));
    lastAtDepth.resize(depth + 1);
    lastAtDepth[depth] = item;
  }
}

std::optional<std::size_t> selectedFolderCopyIndex(win32ui::TreeView view) {
  const std::optional<LPARAM> data = view.dataOf(view.selected());
  if (!data) return std::nullopt;
  return static_cast<std::size_t>(*data);
}

void showToggledFolderCopyItem(win32ui::TreeView view, const NMTREEVIEWW& change,
                               const std::function<int(std::size_t index, bool expanded)>& imageAfterToggle) {
  if (!(change.action & (TVE_EXPAND | TVE_COLLAPSE))) return;
  const auto index = static_cast<std::size_t>(change.itemNew.lParam);
  const int image = imageAfterToggle(index, (change.action & TVE_EXPAND) != 0);
  view.setImages(change.itemNew.hItem, image, image);
}

}  // namespace qm::editor::win32
