#pragma once
// Command identifiers of the editor's menus and buttons. Menu items, buttons and keys that run
// the same command share one identifier and so one handler.

#include <utility>

#include "editor/files_tab_commands.h"

namespace qm::editor::win32 {

enum CommandId : unsigned {
  // Main menu
  kCommandNewProject = 1000,    // "Новый"
  kCommandOpenProject,          // "Открыть"
  kCommandRecentProjects,       // "Последние открытые..."
  kCommandSave,                 // "Сохранить"
  kCommandSaveAs,               // "Сохранить как..."
  kCommandPack,                 // "Упаковать"
  kCommandExit,                 // "Выход"
  kCommandHelp,                 // "Справка"
  kCommandAbout,                // "О программе"
  kCommandSigning,              // "Подпись пакета..."
  // Folder tree
  kCommandNewFolder = 1100,     // "Новая папка (Ins)", button "Создать"
  kCommandAddFolder,            // "Добавить папку (Ctrl+Ins)", button "Добавить"
  kCommandRenameFolder,         // "Переименовать (Ctrl+R)", button "Переименовать"
  kCommandDeleteFolder,         // "Удалить (Del)", button "Удалить"
  // File list
  kCommandAddFiles = 1200,      // "Добавить файлы (Ins)", button "Добавить"
  kCommandShortcutForFile,      // "Создать для текущего файла (Ctrl+L)", button "Ярлык для файла"
  kCommandNewShortcut,          // "Создать новый (Alt+L)", button "Новый ярлык"
  kCommandEditShortcut,         // "Изменить выбранный"
  kCommandCopyEntries,          // "Копировать (Ctrl+C)"
  kCommandPasteEntries,         // "Вставить (Ctrl+V)"
  kCommandDeleteEntries,        // "Удалить (Del)", button "Удалить"
  kCommandSelectAllEntries,     // "Выделить все (Ctrl+A)"
  kCommandFont,                 // "Изменить шрифт"
  // Token folders: kCommandFirstToken + position in the token table
  kCommandFirstToken = 1300,
};

// The Files tab's commands behind their menu items and buttons.
inline constexpr std::pair<unsigned, FilesTabCommand> kFilesTabCommandIds[] = {
    {kCommandNewFolder, FilesTabCommand::NewFolder},
    {kCommandAddFolder, FilesTabCommand::AddFolderFromDisk},
    {kCommandRenameFolder, FilesTabCommand::RenameFolder},
    {kCommandDeleteFolder, FilesTabCommand::DeleteFolder},
    {kCommandAddFiles, FilesTabCommand::AddFiles},
    {kCommandShortcutForFile, FilesTabCommand::ShortcutForCurrentFile},
    {kCommandNewShortcut, FilesTabCommand::NewShortcut},
    {kCommandEditShortcut, FilesTabCommand::EditShortcut},
    {kCommandCopyEntries, FilesTabCommand::CopyEntries},
    {kCommandPasteEntries, FilesTabCommand::PasteEntries},
    {kCommandDeleteEntries, FilesTabCommand::DeleteEntries},
    {kCommandSelectAllEntries, FilesTabCommand::SelectAllRows},
};

}  // namespace qm::editor::win32
