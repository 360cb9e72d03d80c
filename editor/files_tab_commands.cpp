#include "editor/files_tab_commands.h"

#include "editor/file_list_commands.h"
#include "editor/folder_commands.h"
#include "editor/shortcut_commands.h"

namespace qm::editor {
namespace {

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
  return std::nullopt;
}

void runFilesTabCommand(Editor& editor, platform::System& system, FilesTabCommand command) {
  switch (command) {
    case FilesTabCommand::NewFolder:
      return N1Click(editor);
    case FilesTabCommand::AddFolderFromDisk:
      return N63Click(editor, system);
    case FilesTabCommand::RenameFolder:
      return N2Click(editor);
    case FilesTabCommand::DeleteFolder:
      return N3Click(editor);
    case FilesTabCommand::AddFiles:
      return N4Click(editor);
    case FilesTabCommand::ShortcutForCurrentFile:
      return N54Click(editor);
    case FilesTabCommand::NewShortcut:
      return N52Click(editor);
    case FilesTabCommand::EditShortcut:
      return N55Click(editor);
    case FilesTabCommand::CopyEntries:
      return N60Click(editor);
    case FilesTabCommand::PasteEntries:
      return N62Click(editor);
    case FilesTabCommand::DeleteEntries:
      return N6Click(editor);
    case FilesTabCommand::SelectAllRows:
      return N69Click(editor);
  }
}

}  // namespace qm::editor
