#pragma once
// Tree views that show the editor's trees: the folder and key trees themselves, and the copies
// of the folder tree that the pickers offer.

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <functional>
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

// The same as showTree for a tree too large to insert at once: only the items the user can reach
// are inserted, the root, the children of every open node and, one level further, the children
// of those, so that every closed item has its real children and shows its "+" exactly when its
// node has some. Deeper items are inserted when their parent opens (insertBeforeOpening). The
// tree's selected node gets its item and is selected wherever it lies, which opens its
// ancestors as before.
void showTreeOnDemand(win32ui::TreeView view, Tree& tree);

// An item of a view filled by showTreeOnDemand is about to open (TVN_ITEMEXPANDING, which the
// view sends whether the user or the program opens it first): inserts what the opened item shows,
// its children's children, and opens the children whose nodes are open.
void insertBeforeOpening(win32ui::TreeView view, HTREEITEM item);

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
