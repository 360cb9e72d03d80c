#pragma once
// One table for the Files tab: every command that its context menus, buttons, keys and double
// clicks run, which key runs which command, and one place that runs a command.
//
// Keys act when released, and only while the folder tree or the file list has the keyboard
// focus; the same key means different commands in the two (Del deletes a folder in the tree and
// entries in the list).

#include <optional>

#include "editor/editor.h"
#include "platform/system.h"

namespace qm::editor {

// Each command with the menu items, buttons and mouse actions that run it.
enum class FilesTabCommand {
  // "Новая папка (Ins)"; button "Создать".
  NewFolder,
  // "Добавить папку (Ctrl+Ins)"; button "Добавить" under the tree.
  AddFolderFromDisk,
  // "Переименовать (Ctrl+R)"; button "Переименовать"; a double click on the tree.
  RenameFolder,
  // "Удалить (Del)" of the tree; button "Удалить" under the tree.
  DeleteFolder,
  // "Добавить файлы (Ins)"; button "Добавить" under the list.
  AddFiles,
  // "Создать для текущего файла (Ctrl+L)"; button "Ярлык для файла".
  ShortcutForCurrentFile,
  // "Создать новый (Alt+L)"; button "Новый ярлык".
  NewShortcut,
  // "Изменить выбранный"; a double click on the list.
  EditShortcut,
  // "Копировать (Ctrl+C)".
  CopyEntries,
  // "Вставить (Ctrl+V)".
  PasteEntries,
  // "Удалить (Del)" of the list; button "Удалить" under the list.
  DeleteEntries,
  // "Выделить все (Ctrl+A)".
  SelectAllRows,
};

enum class FilesTabFocus { FolderTree, FileList, Elsewhere };

// The keys the Files and Registry tabs act upon; every other key is Other.
enum class Key { Insert, Delete, A, C, D, L, R, S, V, Other };

struct KeyRelease {
  Key key = Key::Other;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;  // never changes the command
};

// The command a released key runs where the focus is, if any. A modifier matters only where the
// key's command names it: Ins in the tree is "Новая папка" without Ctrl and "Добавить папку"
// with it, Ctrl+L and Alt+L each refuse the other modifier, Del and Ins in the list take any.
std::optional<FilesTabCommand> commandForKey(FilesTabFocus focus, const KeyRelease& key);

// Runs the command on the editor; system is the machine the folder import reads.
void runFilesTabCommand(Editor& editor, platform::System& system, FilesTabCommand command);

}  // namespace qm::editor
