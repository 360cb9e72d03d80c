#include "editor/program_picker.h"

namespace qm::editor {

ProgramPicker::ProgramPicker(const Tree& folderTree) : folderTree_(folderTree), copy_(folderTree) {}

void ProgramPicker::showFolder(std::optional<std::size_t> selectedIndex) {
  rows_.clear();
  listedFolder_ = selectedIndex;
  if (!selectedIndex || *selectedIndex == 0 || *selectedIndex >= copy_.nodes().size()) return;
  const Node* folder = folderTree_.nodeAt(*selectedIndex);
  if (!folder) return;
  for (const std::string& entry : folder->items) rows_.push_back(displayText(entry));
}

ProgramPickerAnswer ProgramPicker::confirm(std::optional<std::size_t> selectedFolder,
                                           std::optional<std::size_t> selectedRow) const {
  if (!selectedRow || *selectedRow >= rows_.size()) return {std::nullopt, std::string(kProgramPickerNoRow)};
  if (!selectedFolder) return {std::nullopt, std::string(kProgramPickerNoFolder)};
  // Rows listed for another folder than the one now selected (the root included) do not belong
  // to it: the selected folder's own list has no row chosen.
  if (selectedFolder != listedFolder_) return {std::nullopt, std::string(kProgramPickerNoRow)};
  return {copy_.projectPathOf(*selectedFolder) + rows_[*selectedRow], {}};
}

}  // namespace qm::editor
