/*
 * Turns a released key into a command and a command into a call on the editor. The focus picks one
 * of two key tables, and a command found there can be handed to the dispatcher, which passes it to
 * the folder, file list or shortcut functions. No state is kept between calls, and the selection
 * is not checked here.
 */
#include "editor/files_tab_commands.h"

#include "editor/file_list_commands.h"
#include "editor/folder_commands.h"
#include "editor/shortcut_commands.h"

namespace qm::editor {
namespace {

// Alt and Shift are not looked at, so Ctrl+Alt+R still gives RenameFolder.
std::optional<FilesTabCommand> folderTreeCommand(const KeyRelease& key) {
  switch (key.key) {
    case Key::Insert:
      return key.ctrl ? FilesTabCommand::AddFolderFromDisk : FilesTabCommand::NewFolder;
    case Key::Delete:
      return FilesTabCommand::DeleteFolder;
    case Key::R:
      if (key.ctrl) return FilesTabCommand::RenameFolder;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<FilesTabCommand> fileListCommand(const KeyRelease& key) {
  switch (key.key) {
    case Key::Insert:
      return FilesTabCommand::AddFiles;
    case Key::Delete:
      return FilesTabCommand::DeleteEntries;
    case Key::L:
      // Each test excludes the other modifier, so Ctrl+Alt+L fails both and runs nothing, as does
      // L alone.
      if (key.ctrl && !key.alt) return FilesTabCommand::ShortcutForCurrentFile;
      if (key.alt && !key.ctrl) return FilesTabCommand::NewShortcut;
      return std::nullopt;
    case Key::C:
      if (key.ctrl) return FilesTabCommand::CopyEntries;
      return std::nullopt;
    case Key::V:
      if (key.ctrl) return FilesTabCommand::PasteEntries;
      return std::nullopt;
    case Key::A:
      if (key.ctrl) return FilesTabCommand::SelectAllRows;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<FilesTabCommand> commandForKey(FilesTabFocus focus, const KeyRelease& key) {
  switch (focus) {
    case FilesTabFocus::FolderTree:
      return folderTreeCommand(key);
    case FilesTabFocus::FileList:
      return fileListCommand(key);
    case FilesTabFocus::Elsewhere:
      return std::nullopt;
  }
  // Reached only by a value outside the enumerators, since each named focus returns above.
  return std::nullopt;
}

// Without a default case, a compiler that checks enum switches can point out a command added
// without a branch here.
void runFilesTabCommand(Editor& editor, platform::System& system, FilesTabCommand command) {
  switch (command) {
    case FilesTabCommand::NewFolder:
      return addNewFolder(editor);
    case FilesTabCommand::AddFolderFromDisk:
      return addFolderFromDisk(editor, system);
    case FilesTabCommand::RenameFolder:
      return renameSelectedFolder(editor);
    case FilesTabCommand::DeleteFolder:
      return deleteSelectedFolder(editor);
    case FilesTabCommand::AddFiles:
      return addChosenFiles(editor);
    case FilesTabCommand::ShortcutForCurrentFile:
      return newShortcutForCurrentFile(editor);
    case FilesTabCommand::NewShortcut:
      return newShortcut(editor);
    // Neither key table yields this command, so it has to come from a caller that names it
    // directly.
    case FilesTabCommand::EditShortcut:
      return editShortcut(editor);
    case FilesTabCommand::CopyEntries:
      return copyEntries(editor);
    case FilesTabCommand::PasteEntries:
      return pasteEntries(editor);
    case FilesTabCommand::DeleteEntries:
      return deleteEntries(editor);
    case FilesTabCommand::SelectAllRows:
      return selectAllEntries(editor);
  }
}

}  // namespace qm::editor
