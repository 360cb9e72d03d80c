#pragma once
// The folder picker "Выбор папки" apart from its window: a copy of the folder tree (names and
// nesting only, in the same depth-first order, so a copied node has the absolute index of the
// folder it copies), the images its nodes show, and what "ОК" gives for the selection.
//
// The picker serves three openers, told apart by its mode: the shortcut editor's "Изменить"
// (the chosen path goes into the shortcut's folder field) and the two "Выбрать" buttons of the
// Properties tab (the uninstall folder and the uninstall shortcut folder). The window shows the
// copy, reports the selection and the user's "ОК", and shows the refusal this class answers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project_model.h"

namespace qm::editor {

inline constexpr std::string_view kFolderPickerTitle = "Выбор папки";
inline constexpr std::string_view kFolderPickerRootRefused = "Эту папку нельзя выбрать";
inline constexpr std::string_view kFolderPickerNothingSelected = "Выберите папку";

enum class FolderPickerMode {
  None = 0,                     // as created, before the opener sets it
  ShortcutFolder = 1,           // the shortcut editor's folder field
  UninstallFolder = 2,          // setting 11, "Папка для программы удаления"
  UninstallShortcutFolder = 3,  // setting 12, "Ярлык для программы удаления"
};

// One node of the copy: its name and how many levels below the root it is.
struct FolderCopyNode {
  std::string name;
  std::size_t depth = 0;
};

// The folder chosen with "ОК": its absolute index in the folder tree and its project path.
struct FolderChoice {
  std::size_t absoluteIndex = 0;
  std::string projectPath;
  bool operator==(const FolderChoice&) const = default;
};

// What "ОК" answers: the choice, after which the picker closes, or the message that refuses
// the selection, after which it stays open.
struct FolderPickerAnswer {
  std::optional<FolderChoice> choice;
  std::string refusal;
};

class FolderPicker {
 public:
  // Copies the folder tree as it is now; later changes of the tree do not reach the copy.
  explicit FolderPicker(const Tree& folderTree);

  FolderPickerMode mode() const { return mode_; }
  void setMode(FolderPickerMode mode) { mode_ = mode; }

  // The copy in absolute-index order; the first node is the root.
  const std::vector<FolderCopyNode>& nodes() const { return nodes_; }
  // The same copy as a tree, for a view that inserts its items as they are opened: every node
  // closed, showing imageOf its index (as image and selected image), nothing selected.
  Tree& folderCopy() { return folderCopy_; }
  // The absolute index of a node of folderCopy (std::logic_error for a node of another tree).
  std::size_t indexOf(const Node& copied) const { return folderCopy_.absoluteIndex(copied); }
  // The user opened or closed a node of folderCopy: it keeps its state and shows the image that
  // imageAfterToggle gives.
  void setExpanded(Node& copied, bool expanded) const;
  // The image a copied node shows: the root the install-root image, the others the closed
  // folder until expanded.
  int imageOf(std::size_t absoluteIndex) const;
  // The image after the user expanded or collapsed the node; the root keeps its own.
  int imageAfterToggle(std::size_t absoluteIndex, bool expanded) const;

  // The project path of a copied node: the names from the root's child down to it, each
  // followed by "\"; empty for the root.
  std::string projectPathOf(std::size_t absoluteIndex) const;

  // "ОК" with the node selected in the picker's tree, nothing when no node is selected.
  FolderPickerAnswer confirm(std::optional<std::size_t> selectedIndex) const;

 private:
  std::vector<FolderCopyNode> nodes_;
  Tree folderCopy_;
  FolderPickerMode mode_ = FolderPickerMode::None;
};

}  // namespace qm::editor
