#pragma once
// Tree views that show the editor's trees: the folder and key trees themselves, and the copies
// of the folder tree that the pickers offer (the folder picker's filled on demand).

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/folder_picker.h"
#include "editor/project_model.h"
#include "ui/win32/list_controls.h"

namespace qm::editor::win32 {

// Replaces the view's items with the tree: every node with its name and images and the node as
// the item's data; the expanded nodes, and always the root, open; the tree's selected node
// selected.
void showTree(win32ui::TreeView view, Tree& tree);

// A view of a tree that may hold tens of thousands of nodes (the folder tree), filled on demand:
// showing the tree inserts only the root, the children of every open node and the path to the
// selected node, each item with the "+" of its node's children. The children of any other item
// are inserted the first time they are needed: when the item opens (TVN_ITEMEXPANDING, which the
// view sends whether the user or the program opens it first, passed on to beforeOpening), or
// when a program asks the view for the item's first child, so that whoever walks the view's
// items finds the whole tree.
class TreeOnDemand {
 public:
  explicit TreeOnDemand(win32ui::TreeView view);

  // Replaces the view's items with the tree, which then shows as showTree shows it: the open
  // nodes, and the root unless openRoot is false and its node is closed, open; the tree's
  // selected node selected.
  void show(Tree& tree, bool openRoot = true);
  // The item is about to open: inserts its children, and opens those whose nodes are open.
  void beforeOpening(HTREEITEM item);

 private:
  struct Filling;
  // Shared with the view's message watcher, which lives as long as the view.
  std::shared_ptr<Filling> filling_;
};

// The node an item of such a view shows.
Node& nodeOf(const NMTREEVIEWW& change);

// Replaces the view's items with a copy of the folder tree (its nodes in absolute-index order
// with their depths), each item carrying its index as data. It opens collapsed: the user
// opens what the picker needs, whatever the main tree shows.
void showFolderCopy(win32ui::TreeView view, const std::vector<FolderCopyNode>& nodes,
                    const std::function<int(std::size_t)>& imageOf);

// The index that the selected item of such a copy carries.
std::optional<std::size_t> selectedFolderCopyIndex(win32ui::TreeView view);

// An item of such a copy was opened or closed (TVN_ITEMEXPANDED): it shows the picture that
// imageAfterToggle gives for its index and new state.
void showToggledFolderCopyItem(win32ui::TreeView view, const NMTREEVIEWW& change,
                               const std::function<int(std::size_t index, bool expanded)>& imageAfterToggle);

}  // namespace qm::editor::win32
