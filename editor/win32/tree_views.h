#pragma once
// Tree views that show the editor's trees: the folder and key trees themselves, and the copies
// of the folder tree that the pickers offer.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "editor/folder_picker.h"
#include "editor/project_model.h"

namespace qm::editor::win32 {

// Replaces the view's items with the tree: every node with its name and images and the node as
// the item's data; the expanded nodes, and always the root, open; the tree's selected node
// selected.
void showTree(HWND view, Tree& tree);

// Replaces the view's items with a copy of the folder tree (its nodes in absolute-index order
// with their depths), each item carrying its index as data; the root opens on its folders, as
// the main tree does.
void showFolderCopy(HWND view, const std::vector<FolderCopyNode>& nodes,
                    const std::function<int(std::size_t)>& imageOf);

// The index that the selected item of such a copy carries.
std::optional<std::size_t> selectedFolderCopyIndex(HWND view);

}  // namespace qm::editor::win32
