/*
 * Copies a folder tree into two parallel forms filled by one walk: a flat list of names with
 * depths, and a tree whose nodes carry images. A node's position in the walk is the index that
 * ties the two together. Image choice, path building and the answer to a confirmation all work
 * from that index, with 0 standing for the root.
 */
#include "editor/folder_picker.h"

#include <stdexcept>

namespace qm::editor {

FolderPicker::FolderPicker(const Tree& folderTree) {
  if (folderTree.empty()) return;
  const Node& root = folderTree.root();
  // The last copied node at each depth is the parent of the next node one level deeper.
  std::vector<Node*> lastAtDepth;
  folderTree.walk([&](const Node& node) {
    std::size_t depth = 0;
    for (const Node* above = &node; above != &root; above = above->parent) ++depth;
    // Taken before the push below, while the size still equals this node's index; the root gets 0.
    const int image = imageOf(nodes_.size());
    nodes_.push_back({node.name, depth});
    Node& copied = depth == 0 ? folderCopy_.resetToRoot(node.name, image)
                              : folderCopy_.addLastChild(*lastAtDepth[depth - 1], node.name, image);
    // Shrinking drops the entries of the branch just left, so no deeper node can serve as a parent
    // by mistake.
    lastAtDepth.resize(depth + 1);
    lastAtDepth[depth] = &copied;
    return true;
  });
}

void FolderPicker::setExpanded(Node& copied, bool expanded) const {
  copied.expanded = expanded;
  copied.image = copied.selectedImage = imageAfterToggle(indexOf(copied), expanded);
}

int FolderPicker::imageOf(std::size_t absoluteIndex) const {
  return absoluteIndex == 0 ? kImageInstallRoot : kImageFolder;
}

int FolderPicker::imageAfterToggle(std::size_t absoluteIndex, bool expanded) const {
  if (absoluteIndex == 0) return kImageInstallRoot;
  return expanded ? kImageOpenFolder : kImageFolder;
}

std::string FolderPicker::projectPathOf(std::size_t absoluteIndex) const {
  if (absoluteIndex >= nodes_.size()) throw std::out_of_range("folder picker: no node at this index");
  // Walk back towards the root, taking the nearest node one level up each time.
  std::vector<const std::string*> names;
  std::size_t depth = nodes_[absoluteIndex].depth;
  // Starts at the node itself. With depths 0, 1, 2, 2, 1 and index 3, it takes 3, skips 2 because
  // depth 1 is now wanted, takes 1 and stops.
  for (std::size_t index = absoluteIndex + 1; index-- > 0 && depth > 0;) {
    if (nodes_[index].depth == depth) {
      names.push_back(&nodes_[index].name);
      --depth;
    }
  }
  std::string path;
  for (auto name = names.rbegin(); name != names.rend(); ++name) path += **name + "\\";
  return path;
}

FolderPickerAnswer FolderPicker::confirm(std::optional<std::size_t> selectedIndex) const {
  // The range check also keeps projectPathOf from throwing below.
  if (!selectedIndex || *selectedIndex >= nodes_.size()) {
    return {std::nullopt, std::string(kFolderPickerNothingSelected)};
  }
  if (*selectedIndex == 0) return {std::nullopt, std::string(kFolderPickerRootRefused)};
  return {FolderChoice{*selectedIndex, projectPathOf(*selectedIndex)}, {}};
}

}  // namespace qm::editor
