#pragma once
// The editor's state and project commands, apart from its windows: the one project in memory,
// the modified flag, the current project file name, the caption, the active tab, and what the
// Description and Properties tabs show. The main window mirrors this state and calls these
// commands from its handlers.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_ui.h"
#include "editor/project_model.h"
#include "editor/settings.h"

namespace qm::editor {

enum class Tab { Files, Registry, Description, Properties };

inline constexpr std::string_view kProgramCaption = "Quillmaker";
inline constexpr std::string_view kWrongVersionMessage = "Неверная версия файла проекта";
// A project whose compression level this version does not know is neither opened nor packed,
// so that it is never packed at another level: the message names the level.
std::string unknownCompressionLevelMessage(std::string_view level);
inline constexpr std::string_view kEntryCountLabel = "Файлов в папке:";

// The Files tab's own clipboard for entries, independent of the system clipboard. It names the
// copied entries by position, so every command that shifts folder indices or entry positions
// empties it.
struct FileClipboard {
  // Absolute index of the folder the rows were copied from, in decimal; empty when there is
  // nothing to paste.
  std::string sourceFolder;
  // The positions of the copied rows in ascending order, each followed by ",", then a final
  // "." ("0,2,." for rows 0 and 2).
  std::string rows;
};

// The Registry tab's clipboard for values, shaped like the file clipboard and emptied by the
// same kind of commands: it too names values by position.
struct RegistryClipboard {
  // Absolute index of the key the rows were copied from, in decimal; empty when there is
  // nothing to paste.
  std::string sourceKey;
  // The positions of the copied values in the key's entries, ascending, each followed by ",",
  // then a final ".".
  std::string rows;
};

// Both clipboards' rows field: the positions in ascending order, each followed by ",", then a
// final "."; and the positions read back from it.
std::string clipboardRows(const std::vector<std::size_t>& positions);
std::vector<std::size_t> clipboardPositions(const std::string& rows);

class Editor {
 public:
  // Builds a new project (the window's creation runs resetToNewProject).
  explicit Editor(EditorUi& ui);

  Project& project() { return project_; }
  const Project& project() const { return project_; }
  EditorUi& ui() { return ui_; }

  bool modified() const { return modified_; }
  // Every change of the project sets the flag, whether or not a value changed.
  void setModified() { modified_ = true; }
  const std::string& projectFileName() const { return projectFileName_; }
  const std::string& caption() const { return caption_; }

  // The controls of the Description and Properties tabs. Between showing a tab and leaving it
  // the controls hold the newer values; the settings follow when the tab is left.
  DescriptionFields& descriptionFields() { return descriptionFields_; }
  PropertiesFields& propertiesFields() { return propertiesFields_; }

  // The file names that the Properties tab's open dialogs start on: the last choice of the
  // picture dialog (shared by both picture fields) and of the music dialog. Showing the tab
  // forgets both, so a dialog never opens on a file chosen before.
  std::string& pictureDialogFileName() { return pictureDialogFileName_; }
  std::string& musicDialogFileName() { return musicDialogFileName_; }

  Tab activeTab() const { return activeTab_; }
  // Leaves the active tab (running its hide handler) and shows tab (running its show handler).
  // Showing the tab that is already active does nothing.
  void showTab(Tab tab);

  void enterDescriptionTab();
  void leaveDescriptionTab();
  void enterPropertiesTab();
  void leavePropertiesTab();

  // A new project: default folders and keys, settings reset, modified flag clear, Files tab,
  // no file name, caption "Quillmaker", the file clipboard empty and the root shown with no row
  // selected. Reached at start and through startNewProject.
  void resetToNewProject();
  // "Новый" once it has been confirmed: shows the Files tab (so an open Description or
  // Properties tab stores its fields first), throws the project away and runs resetToNewProject.
  void startNewProject();

  // Writes the project to path, with ".qmp" added unless path ends in exactly ".qmp". Throws
  // qm::files::FileError or qm::text::UnencodableText; the previous file then stays as it was,
  // the modified flag stays set and the caption unchanged.
  void saveProjectFile(const std::string& path);
  // Replaces the project by the file's content. A file with a wrong first line is reported
  // ("Неверная версия файла проекта") and changes nothing; returns whether the project was
  // loaded. Throws qm::files::FileError when the file cannot be read, changing nothing.
  bool loadProjectFile(const std::string& path);
  // The same for a file's bytes that the caller has read itself (through another machine's
  // files).
  bool loadProjectBytes(const std::string& path, const std::string& bytes);

  // "Сохранить": saves to the current project file when it exists, else runs "Сохранить как...".
  void saveProject();
  // "Сохранить как...": asks for a name, adds ".qmp" unless the name ends in exactly ".qmp",
  // makes it the current project file name and saves.
  void saveProjectAs();

  // "Новый": asks "Изменения в проекте не сохранены. Создать новый?" when the project is
  // modified, then startNewProject. Redraw everything afterwards.
  void newProject();
  // "Открыть": asks "Изменения в проекте не сохранены. Открыть другой?" when the project is
  // modified, then the open dialog for projects, then loadProjectFile. Redraw everything
  // afterwards.
  // Throws qm::files::FileError when the chosen file cannot be read, changing nothing.
  void openProject();
  // Closing the main window in any way: always asks under "Завершение программы"; true when the
  // window may close. Nothing is saved.
  bool confirmClose();

  // Told the path of every project loaded, for the recent projects list. May be empty.
  std::function<void(const std::string&)> projectOpened;

  // --- Files tab: the folder shown and the file list -----------------------------------------
  // The file list always shows the entries of the folder selected in the folder tree; the editor
  // keeps which rows are selected and which is the current one, as the list does.

  // The folder selected in the folder tree; none right after a project was loaded, until the
  // user selects one.
  Node* selectedFolder() { return project_.folderTree.selected(); }
  // Selects node (or nothing) in the folder tree and shows its entries, no row selected. The
  // window calls it when the user moves the tree's selection; commands call it too.
  void selectFolder(Node* node);

  // The file list's rows: the display texts of the selected folder's entries in order; none for
  // the root or when no folder is selected.
  std::vector<std::string> fileListRows() const;
  // The same one row at a time, for a list that asks for the rows it draws: their number, and
  // the text of one of them (std::out_of_range for a row the list does not have).
  std::size_t fileListRowCount() const;
  std::string fileListRow(std::size_t row) const;
  // The first row from start on, wrapping round to the top, whose text begins with prefix
  // without regard to case: where typing a name moves the list. None when no row matches.
  std::optional<std::size_t> findFileListRow(std::string_view prefix, std::size_t start) const;
  // The number shown after kEntryCountLabel: the selected folder's entry count, "0" for none.
  std::string entryCountText() const;
  std::vector<std::size_t> selectedRows() const;
  bool isRowSelected(std::size_t row) const;
  // The list's current row (the one with the focus rectangle), if any.
  std::optional<std::size_t> currentRow() const { return currentRow_; }
  // The window reports the list's selection whenever the user changes it. Throws
  // std::out_of_range for a row the list does not have.
  void setRowSelection(const std::vector<std::size_t>& rows, std::optional<std::size_t> current);
  void selectAllRows();

  // Every change to the shown folder's entries goes through these, so the rows' selection
  // stays in step with them. removeEntry throws std::out_of_range for an entry the folder lacks.
  void appendEntry(Node& folder, std::string entry);
  void removeEntry(Node& folder, std::size_t position);
  // The entries at these positions (ascending, each once) removed in one pass, as removeEntry
  // would one by one from the last, but in time linear in the folder whatever their number.
  void removeEntries(Node& folder, const std::vector<std::size_t>& positions);
  // The file list filled again from its folder: no row selected, no current row.
  void rebuildFileList();

  const FileClipboard& fileClipboard() const { return fileClipboard_; }
  FileClipboard& fileClipboard() { return fileClipboard_; }
  // Forgets the copied rows: a paste then reports that there is nothing to paste.
  void emptyFileClipboard() { fileClipboard_.sourceFolder.clear(); }

  // --- Registry tab: the value list's selection and the registry clipboard -------------------
  // The commands of registry_commands.h keep the flags in step with the value list, one per row.
  std::vector<bool>& valueRowSelection() { return valueRowSelected_; }
  const std::vector<bool>& valueRowSelection() const { return valueRowSelected_; }
  const RegistryClipboard& registryClipboard() const { return registryClipboard_; }
  RegistryClipboard& registryClipboard() { return registryClipboard_; }
  void emptyRegistryClipboard() { registryClipboard_.sourceKey.clear(); }

 private:
  void leaveTab(Tab tab);
  void enterTab(Tab tab);
  void setCaptionFor(const std::string& path);

  EditorUi& ui_;
  Project project_;
  bool modified_ = false;
  std::string projectFileName_;
  std::string caption_;
  Tab activeTab_ = Tab::Files;
  DescriptionFields descriptionFields_;
  PropertiesFields propertiesFields_;
  std::string pictureDialogFileName_;
  std::string musicDialogFileName_;
  FileClipboard fileClipboard_;
  // One flag per row of the file list.
  std::vector<bool> rowSelected_;
  std::optional<std::size_t> currentRow_;
  std::vector<bool> valueRowSelected_;
  RegistryClipboard registryClipboard_;
};

}  // namespace qm::editor
