#pragma once
// The program picker "Программа для запуска" apart from its window: a copy of the folder tree
// (names and nesting, in the same depth-first order, so a copied node has the absolute index of
// the folder it copies), the entry list of the folder selected in it, and what "OK" gives: the
// folder's project path followed by the chosen row's text, for the program to start after
// installation.
//
// The copy carries no entries: the list is read from the folder tree's node with the same
// absolute index each time a folder is selected, so the picker must not outlive a change of the
// folder tree (the main window is disabled while it is open).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/folder_picker.h"
#include "editor/project_model.h"

namespace qm::editor {

inline constexpr std::string_view kProgramPickerTitle = "Программа для запуска";
inline constexpr std::string_view kProgramPickerNoRow = "Выберите файл";
inline constexpr std::string_view kProgramPickerNoFolder = "Выберите папку";
inline constexpr std::string_view kProgramPickerChooseItem = "Выбрать";

// What "OK" answers: the program, after which the picker closes, or the message that refuses
// the selection, after which it stays open.
struct ProgramPickerAnswer {
  std::optional<std::string> program;
  std::string refusal;
};

class ProgramPicker {
 public:
  explicit ProgramPicker(const Tree& folderTree);

  // The copy in absolute-index order, the root first, and the images its nodes show.
  const std::vector<FolderCopyNode>& nodes() const { return copy_.nodes(); }
  int imageOf(std::size_t absoluteIndex) const { return copy_.imageOf(absoluteIndex); }
  int imageAfterToggle(std::size_t absoluteIndex, bool expanded) const {
    return copy_.imageAfterToggle(absoluteIndex, expanded);
  }

  // The folder at selectedIndex is now selected in the picker's tree (nothing when no node is).
  // The entry list then shows one row per entry of that folder, in order: a file's name, a
  // shortcut's name. The root, an index the folder tree lacks or no selection give an empty list.
  void showFolder(std::optional<std::size_t> selectedIndex);
  // The entry list's rows.
  const std::vector<std::string>& rows() const { return rows_; }

  // "OK" and the list's "Выбрать" with the folder selected in the tree and the row selected in
  // the list (nothing for none): "Выберите файл" without a row of the selected folder's list,
  // "Выберите папку" without a folder, otherwise the folder's project path followed by the row's
  // text.
  ProgramPickerAnswer confirm(std::optional<std::size_t> selectedFolder,
                              std::optional<std::size_t> selectedRow) const;

 private:
  const Tree& folderTree_;
  FolderPicker copy_;
  // The folder whose entries the list shows, and its rows.
  std::optional<std::size_t> listedFolder_;
  std::vector<std::string> rows_;
};

}  // namespace qm::editor
