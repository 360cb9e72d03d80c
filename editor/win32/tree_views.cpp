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

namespace {

Node& nodeOfItem(win32ui::TreeView view, HTREEITEM item) {
  return *reinterpret_cast<Node*>(view.dataOf(item).value());
}

HTREEITEM addNode(win32ui::TreeView view, HTREEITEM parentItem, Node& node) {
  return view.add(parentItem, node.name, node.image, node.selectedImage, reinterpret_cast<LPARAM>(&node));
}

// The items of the node's children under its item, unless they are there: a node's children are
// always inserted all together, in order.
void insertChildren(win32ui::TreeView view, HTREEITEM item, Node& node) {
  if (node.children.empty() || view.firstChild(item)) return;
  for (Node& child : node.children) addNode(view, item, child);
}

// What an open item shows: its children, each with its own children so that it shows its mark;
// then the same for every child whose node is open. The items to open are collected parents
// first, for the caller to open once they all exist.
void insertOpenItem(win32ui::TreeView view, HTREEITEM item, Node& node, std::vector<HTREEITEM>& itemsToOpen) {
  // Depth-first with a stack, so a deep tree cannot exhaust the call stack.
  std::vector<std::pair<HTREEITEM, Node*>> pending = {{item, &node}};
  while (!pending.empty()) {
    auto [openItem, openNode] = pending.back();
    pending.pop_back();
    itemsToOpen.push_back(openItem);
    insertChildren(view, openItem, *openNode);
    for (HTREEITEM childItem = view.firstChild(openItem); childItem; childItem = view.nextSibling(childItem)) {
      Node& child = nodeOfItem(view, childItem);
      insertChildren(view, childItem, child);
      if (child.expanded) pending.emplace_back(childItem, &child);
    }
  }
}

// The item of the node, inserted with every ancestor's children (and their marks) as needed.
HTREEITEM insertPathTo(win32ui::TreeView view, HTREEITEM rootItem, Node& node) {
  std::vector<Node*> path;
  for (Node* step = &node; step->parent; step = step->parent) path.push_back(step);
  HTREEITEM item = rootItem;
  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    Node& parent = *(*step)->parent;
    insertChildren(view, item, parent);
    HTREEITEM childItem = view.firstChild(item);
    for (; childItem; childItem = view.nextSibling(childItem)) insertChildren(view, childItem, nodeOfItem(view, childItem));
    for (childItem = view.firstChild(item); childItem && &nodeOfItem(view, childItem) != *step;
         childItem = view.nextSibling(childItem)) {
    }
    if (!childItem) return nullptr;
    item = childItem;
  }
  return item;
}

}  // namespace

void showTreeOnDemand(win32ui::TreeView view, Tree& tree) {
  view.setRedraw(false);
  view.clear();
  Node& root = tree.root();
  HTREEITEM rootItem = addNode(view, TVI_ROOT, root);
  std::vector<HTREEITEM> itemsToOpen;
  insertOpenItem(view, rootItem, root, itemsToOpen);
  HTREEITEM selectedItem = tree.selected() ? insertPathTo(view, rootItem, *tree.selected()) : nullptr;
  for (HTREEITEM item : itemsToOpen) view.expand(item);
  if (selectedItem) view.select(selectedItem);
  view.setRedraw(true);
}

void insertBeforeOpening(win32ui::TreeView view, HTREEITEM item) {
  std::vector<HTREEITEM> itemsToOpen;
  insertOpenItem(view, item, nodeOfItem(view, item), itemsToOpen);
  // The item itself is opening already; the children that were open open with it.
  for (HTREEITEM open : itemsToOpen) {
    if (open != item) view.expand(open);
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
