/*
 * Moves project data between disk, the project in memory and the tab fields, and tracks the
 * selection in the shown folder's file list. The Description and Properties tabs work on copies:
 * entering one loads it from the settings and leaving it stores it back, so saving and starting
 * anew first switch to the Files tab. Loading checks the bytes, then runs startNewProject before
 * reading them in. The row flags must match the shown folder's entries, so selecting a folder and
 * appending or removing entries update them as well.
 */
#include "editor/editor.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "base/files.h"
#include "base/text.h"
#include "editor/project_file.h"

namespace qm::editor {

// No positions give "." alone, which clipboardPositions reads back as an empty list.
std::string clipboardRows(const std::vector<std::size_t>& positions) {
  std::string rows;
  for (const std::size_t position : positions) rows += std::to_string(position) + ",";
  return rows + ".";
}

// Each number is the text between start and the next comma. In "0,2,." the commas at 1 and 3 yield
// 0 and 2; start is then 4, no comma follows, and the final "." is never parsed. std::stoul throws
// for a piece that does not begin with a number.
std::vector<std::size_t> clipboardPositions(const std::string& rows) {
  std::vector<std::size_t> positions;
  std::size_t start = 0;
  for (std::size_t comma = rows.find(','); comma != std::string::npos; comma = rows.find(',', start)) {
    positions.push_back(std::stoul(rows.substr(start, comma - start)));
    start = comma + 1;
  }
  return positions;
}
namespace {

// The comparison is exact, so case counts: "a.QMP" does not match and is saved as "a.QMP.qmp".
bool endsWithProjectExtension(const std::string& path) {
  return text::lastCharacters(path, text::characterCount(kProjectFileExtension)) ==
         kProjectFileExtension;
}

std::string withProjectExtension(const std::string& path) {
  return endsWithProjectExtension(path) ? path : path + std::string(kProjectFileExtension);
}

constexpr std::string_view kConfirmationTitle = "Подтверждение";
constexpr std::string_view kExitTitle = "Завершение программы";
constexpr std::string_view kNewUnsavedQuestion = "Изменения в проекте не сохранены. Создать новый?";
constexpr std::string_view kOpenUnsavedQuestion =
    "Изменения в проекте не сохранены. Открыть другой?";
constexpr std::string_view kExitUnsavedQuestion =
    "Изменения в проекте не сохранены. Завершить работу программы?";
constexpr std::string_view kExitQuestion = "Завершить работу программы?";

// The entries the file list shows: none for the root, which never holds any.
const std::vector<std::string>* shownEntries(const Node* folder) {
  // A folder without a parent is the root. Callers take nullptr as a list of zero rows.
  if (!folder || !folder->parent) return nullptr;
  return &folder->items;
}

}  // namespace

// Only a reference to ui is kept, so it must outlive the editor.
Editor::Editor(EditorUi& ui) : ui_(ui) { resetToNewProject(); }

// --- Tabs ------------------------------------------------------------------------------------

void Editor::showTab(Tab tab) {
  if (tab == activeTab_) return;
  // The old tab stores its fields before the new one loads, so the new tab reads settings that are
  // up to date.
  leaveTab(activeTab_);
  activeTab_ = tab;
  enterTab(tab);
}

void Editor::leaveTab(Tab tab) {
  if (tab == Tab::Description) leaveDescriptionTab();
  if (tab == Tab::Properties) leavePropertiesTab();
}

void Editor::enterTab(Tab tab) {
  if (tab == Tab::Description) enterDescriptionTab();
  if (tab == Tab::Properties) enterPropertiesTab();
}

void Editor::enterDescriptionTab() { loadDescriptionTab(project_.settings, descriptionFields_); }

void Editor::leaveDescriptionTab() {
  storeDescriptionTab(descriptionFields_, project_.settings);
  // Merely leaving the tab marks the project modified, so a command that ends with a clear flag
  // must clear it after its showTab call.
  setModified();
}

void Editor::enterPropertiesTab() {
  pictureDialogFileName_.clear();
  musicDialogFileName_.clear();
  // A box whose tick changes runs its click handler, which marks the project modified.
  if (loadPropertiesTab(project_.settings, propertiesFields_)) setModified();
}

void Editor::leavePropertiesTab() {
  storePropertiesTab(propertiesFields_, project_.settings);
  setModified();
}

// --- New project -----------------------------------------------------------------------------

void Editor::resetToNewProject() {
  // The compression list starts on the first level, no compression.
  propertiesFields_.compressionIndex = static_cast<int>(CompressionLevel::None);
  project_.resetToNew();
  modified_ = false;
  // Reached with the Files tab already shown (at start, or after startNewProject), so this
  // stores nothing into the fresh settings.
  showTab(Tab::Files);
  projectFileName_.clear();
  caption_ = kProgramCaption;
  // The old project's positions mean nothing in the new one.
  emptyFileClipboard();
  emptyRegistryClipboard();
  // The key tree starts on its root, whose value list is empty.
  valueRowSelected_.clear();
  // The folder is selected already; the call is for rebuildFileList, since the row flags still
  // describe the old project's list.
  selectFolder(project_.folderTree.selected());
}

void Editor::startNewProject() {
  // Must come first: leaving a tab stores its fields, and here they still go into the old
  // settings, which are then reset. Left until after the reset, the old fields would end up in the
  // new project.
  showTab(Tab::Files);
  project_.folderTree.clear();
  project_.keyTree.clear();
  resetToNewProject();
}

// --- Saving and loading ----------------------------------------------------------------------

void Editor::setCaptionFor(const std::string& path) {
  caption_ = std::string(kProgramCaption) + " (" + path + ")";
}

void Editor::saveProjectFile(const std::string& path) {
  // Leaving an open Description or Properties tab puts its fields into the settings, which
  // writeProjectFile then reads.
  showTab(Tab::Files);
  // The whole file is made before anything touches the disk, and it replaces the old file only
  // once written in full; any failure leaves the previous file, the flag and the caption.
  const std::string bytes = writeProjectFile(project_);
  files::writeFileReplacing(withProjectExtension(path), bytes);
  modified_ = false;
  // The caption shows path as passed, without an added extension; saveProjectAs passes the
  // completed name.
  setCaptionFor(path);
}

bool Editor::loadProjectFile(const std::string& path) {
  // The file is read before loadProjectBytes starts, so a read error finds the open project
  // untouched.
  return loadProjectBytes(path, files::readFile(path));
}

std::string unknownCompressionLevelMessage(std::string_view level) {
  return "Проект указывает уровень сжатия «" + std::string(level) +
         "», которого эта версия Quillmaker не знает";
}

bool Editor::loadProjectBytes(const std::string& path, const std::string& bytes) {
  // Both checks look only at the bytes and come before startNewProject, so a refused file leaves
  // the open project in place.
  if (!hasAcceptedHeader(bytes)) {
    ui_.showError(std::string(kWrongVersionMessage));
    return false;
  }
  if (const std::string level = compressionSettingOf(bytes); !package::isKnownCompressionSetting(level)) {
    ui_.showError(unknownCompressionLevelMessage(level));
    return false;
  }
  modified_ = false;
  // The old project is gone from here on. This also clears the file name and resets the caption,
  // so both are set only afterwards.
  startNewProject();
  readProjectFile(bytes, project_);
  modified_ = false;
  projectFileName_ = path;
  if (projectOpened) projectOpened(path);
  setCaptionFor(path);
  return true;
}

void Editor::newProject() {
  if (modified_ &&
      !ui_.askYesNo(std::string(kNewUnsavedQuestion), std::string(kConfirmationTitle))) {
    return;
  }
  startNewProject();
}

void Editor::openProject() {
  if (modified_ &&
      !ui_.askYesNo(std::string(kOpenUnsavedQuestion), std::string(kConfirmationTitle))) {
    return;
  }
  const auto chosen = ui_.openDialog(std::string(kProjectFileFilter));
  // Nothing has been discarded yet, so cancelling the dialog keeps the project even after a Yes to
  // the question.
  if (!chosen) return;
  // The result can be ignored: loadProjectBytes has already shown the error for a refused file.
  loadProjectFile(*chosen);
}

bool Editor::confirmClose() {
  const std::string_view question = modified_ ? kExitUnsavedQuestion : kExitQuestion;
  return ui_.askYesNo(std::string(question), std::string(kExitTitle));
}

void Editor::saveProject() {
  // A project file that has since been deleted or moved leads to the save dialog instead of being
  // recreated at its old path.
  if (!projectFileName_.empty() && files::fileExists(projectFileName_)) {
    saveProjectFile(projectFileName_);
  } else {
    saveProjectAs();
  }
}

void Editor::saveProjectAs() {
  // The dialog adds the extension itself, so that its question about overwriting covers the
  // name written; a name ending in another extension still gets ".qmp" added here.
  const auto chosen = ui_.saveDialog(std::string(kProjectFileFilter),
                                     std::string(kProjectFileExtension.substr(1)));
  if (!chosen) return;
  projectFileName_ = withProjectExtension(*chosen);
  saveProjectFile(projectFileName_);
}

// --- Files tab ---------------------------------------------------------------------------------

void Editor::selectFolder(Node* node) {
  // The selection must change first, because rebuildFileList sizes the flags from the selected
  // folder.
  project_.folderTree.select(node);
  rebuildFileList();
}

std::vector<std::string> Editor::fileListRows() const {
  std::vector<std::string> rows;
  if (const auto* entries = shownEntries(project_.folderTree.selected())) {
    rows.reserve(entries->size());
    for (const std::string& entry : *entries) rows.push_back(displayText(entry));
  }
  return rows;
}

std::size_t Editor::fileListRowCount() const {
  const auto* entries = shownEntries(project_.folderTree.selected());
  return entries ? entries->size() : 0;
}

std::string Editor::fileListRow(std::size_t row) const {
  const auto* entries = shownEntries(project_.folderTree.selected());
  if (!entries || row >= entries->size()) {
    throw std::out_of_range("the file list has " + std::to_string(fileListRowCount()) + " rows");
  }
  return displayText((*entries)[row]);
}

std::optional<std::size_t> Editor::findFileListRow(std::string_view prefix, std::size_t start) const {
  const std::size_t rowCount = fileListRowCount();
  // Also keeps the remainder below from dividing by zero.
  if (rowCount == 0) return std::nullopt;
  const std::string foldedPrefix = text::foldCase(prefix);
  for (std::size_t step = 0; step < rowCount; ++step) {
    // With 5 rows and start 3 the order is 3, 4, 0, 1, 2; a start past the end wraps as well.
    const std::size_t row = (start + step) % rowCount;
    if (text::foldCase(fileListRow(row)).starts_with(foldedPrefix)) return row;
  }
  return std::nullopt;
}

std::string Editor::entryCountText() const { return std::to_string(fileListRowCount()); }

std::vector<std::size_t> Editor::selectedRows() const {
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < rowSelected_.size(); ++row) {
    if (rowSelected_[row]) rows.push_back(row);
  }
  return rows;
}

bool Editor::isRowSelected(std::size_t row) const {
  // A row the list lacks is simply not selected; nothing is thrown.
  return row < rowSelected_.size() && rowSelected_[row];
}

void Editor::setRowSelection(const std::vector<std::size_t>& rows,
                             std::optional<std::size_t> current) {
  const std::size_t rowCount = rowSelected_.size();
  const auto outside = [rowCount](std::size_t row) { return row >= rowCount; };
  // All rows are checked before a flag changes, so a throw leaves the previous selection whole.
  if (std::any_of(rows.begin(), rows.end(), outside) || (current && outside(*current))) {
    throw std::out_of_range("the file list has " + std::to_string(rowCount) + " rows");
  }
  rowSelected_.assign(rowCount, false);
  for (const std::size_t row : rows) rowSelected_[row] = true;
  currentRow_ = current;
}

void Editor::selectAllRows() { rowSelected_.assign(rowSelected_.size(), true); }

void Editor::appendEntry(Node& folder, std::string entry) {
  folder.items.push_back(std::move(entry));
  // Flags exist only for the shown folder; an entry added to another folder must not add one.
  if (&folder == project_.folderTree.selected()) rowSelected_.push_back(false);
}

void Editor::removeEntry(Node& folder, std::size_t position) { removeEntries(folder, {position}); }

void Editor::removeEntries(Node& folder, const std::vector<std::size_t>& positions) {
  if (positions.empty()) return;
  // The positions ascend, so checking the last one covers them all, and nothing has been moved if
  // this throws.
  if (positions.back() >= folder.items.size()) {
    throw std::out_of_range("no entry " + std::to_string(positions.back()) + " in folder " + folder.name);
  }
  const bool shown = &folder == project_.folderTree.selected();
  std::optional<std::size_t> current;
  auto removed = positions.begin();
  // The next slot to fill; it never passes position, so entries move only onto places already
  // read. Removing {1, 2} from a, b, c, d keeps a at 0, moves d from 3 to 1 and ends with kept at
  // 2.
  std::size_t kept = 0;
  for (std::size_t position = 0; position < folder.items.size(); ++position) {
    if (removed != positions.end() && *removed == position) {
      ++removed;
      continue;
    }
    // The rows below a removed one move up with their selection, as in the list.
    if (kept != position) {
      folder.items[kept] = std::move(folder.items[position]);
      if (shown) rowSelected_[kept] = rowSelected_[position];
    }
    // The current row follows its entry to the new place. If that entry is removed, or no row was
    // current, current stays empty.
    if (currentRow_ == position) current = kept;
    ++kept;
  }
  folder.items.resize(kept);
  // For a folder that is not shown, the flags and the current row belong to another list and must
  // stay as they are.
  if (!shown) return;
  rowSelected_.resize(kept);
  currentRow_ = current;
}

void Editor::rebuildFileList() {
  const auto* entries = shownEntries(project_.folderTree.selected());
  rowSelected_.assign(entries ? entries->size() : 0, false);
  currentRow_.reset();
}

}  // namespace qm::editor
