#include "editor/win32/tree_views.h"

#include <unordered_set>
#include <utility>

#include "ui/win32/subclass.h"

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

struct TreeOnDemand::Filling {
  win32ui::TreeView view;
  // The items whose children are in the view; emptied with the view, which reuses handles.
  std::unordered_set<HTREEITEM> itemsFilled;

  Node* nodeOfItem(HTREEITEM item) const {
    const std::optional<LPARAM> data = view.dataOf(item);
    return data ? reinterpret_cast<Node*>(*data) : nullptr;
  }

  HTREEITEM addNode(HTREEITEM parentItem, Node& node) const {
    return view.addWithChildrenMark(parentItem, node.name, node.image, node.selectedImage,
                                    reinterpret_cast<LPARAM>(&node), !node.children.empty());
  }

  // The items of the node's children, all together and in order, unless they are there.
  void insertChildren(HTREEITEM item) {
    if (!item || itemsFilled.contains(item)) return;
    Node* node = nodeOfItem(item);
    if (!node) return;
    itemsFilled.insert(item);
    for (Node& child : node->children) addNode(item, child);
  }

  // What an open item shows: its children, and the same for every child whose node is open. The
  // items to open are collected parents first, for the caller to open once they all exist.
  void insertOpenItem(HTREEITEM item, std::vector<HTREEITEM>& itemsToOpen) {
    // Depth-first with a stack, so a deep tree cannot exhaust the call stack.
    std::vector<HTREEITEM> pending = {item};
    while (!pending.empty()) {
      HTREEITEM openItem = pending.back();
      pending.pop_back();
      itemsToOpen.push_back(openItem);
      insertChildren(openItem);
      for (HTREEITEM childItem = view.firstChild(openItem); childItem; childItem = view.nextSibling(childItem)) {
        const Node* child = nodeOfItem(childItem);
        if (child && child->expanded) pending.push_back(childItem);
      }
    }
  }

  // The item of the node, with the children of each of its ancestors inserted on the way.
  HTREEITEM insertPathTo(HTREEITEM rootItem, Node& node) {
    std::vector<const Node*> path;
    for (const Node* step = &node; step->parent; step = step->parent) path.push_back(step);
    HTREEITEM item = rootItem;
    for (auto step = path.rbegin(); step != path.rend() && item; ++step) {
      insertChildren(item);
      HTREEITEM childItem = view.firstChild(item);
      while (childItem && nodeOfItem(childItem) != *step) childItem = view.nextSibling(childItem);
      item = childItem;
    }
    return item;
  }
};

TreeOnDemand::TreeOnDemand(win32ui::TreeView view) : filling_(std::make_shared<Filling>()) {
  filling_->view = view;
  // A program walking the items asks for an item's first child before anything else of it.
  win32ui::watchMessages(view.handle(), [filling = filling_](UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TVM_GETNEXTITEM && wParam == TVGN_CHILD) {
      filling->insertChildren(reinterpret_cast<HTREEITEM>(lParam));
    }
  });
}

void TreeOnDemand::show(Tree& tree, bool openRoot) {
  Filling& filling = *filling_;
  filling.view.setRedraw(false);
  filling.view.clear();
  filling.itemsFilled.clear();
  HTREEITEM rootItem = filling.addNode(TVI_ROOT, tree.root());
  std::vector<HTREEITEM> itemsToOpen;
  if (openRoot || tree.root().expanded) filling.insertOpenItem(rootItem, itemsToOpen);
  HTREEITEM selectedItem = tree.selected() ? filling.insertPathTo(rootItem, *tree.selected()) : nullptr;
  for (HTREEITEM item : itemsToOpen) filling.view.expand(item);
  if (selectedItem) filling.view.select(selectedItem);
  filling.view.setRedraw(true);
}

void TreeOnDemand::beforeOpening(HTREEITEM item) {
  std::vector<HTREEITEM> itemsToOpen;
  filling_->insertOpenItem(item, itemsToOpen);
  // The item itself is opening already; its children that were open open with it.
  for (HTREEITEM open : itemsToOpen) {
    if (open != item) filling_->view.expand(open);
  }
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
