#pragma once
// One table for the Registry tab: every command that its two pop-up menus, eight buttons, keys
// and double clicks run, which key runs which command, and one place that runs a command.
//
// Keys act when released, and only while the key tree or the value list has the keyboard focus;
// the same key means different commands in the two (Del deletes the key in the tree and the
// selected values in the list, Ctrl+R renames the one or the other).

#include <optional>

#include "editor/editor.h"
#include "editor/files_tab_commands.h"

namespace qm::editor {

// Each command with the menu items, buttons and mouse actions that run it.
enum class RegistryTabCommand {
  // "Создать (Ins)"; button "Создать".
  NewKey,
  // "Переименовать (Ctrl+R)" of the tree; button "Переименовать" under the tree; a double click
  // on the tree.
  RenameKey,
  // "Удалить (Del)" of the tree; button "Удалить" under the tree.
  DeleteKey,
  // "Добавить значение" > "Строковое (Ctrl+S)"; button "Новое строковое".
  NewStringValue,
  // "Добавить значение" > "DWORD (Ctrl+D)"; button "Новое DWORD".
  NewDwordValue,
  // "Изменить"; button "Изменить"; a double click on the list.
  EditData,
  // "Переименовать (Ctrl+R)" of the list; button "Переименовать" under the list.
  RenameValue,
  // "Удалить (Del)" of the list; button "Удалить" under the list.
  DeleteValues,
  // "Копировать (Ctrl+C)".
  CopyValues,
  // "Вставить (Ctrl+V)".
  PasteValues,
  // "Выделить все (Ctrl+A)".
  SelectAllValues,
};

enum class RegistryTabFocus { KeyTree, ValueList, Elsewhere };

// The command a released key runs where the focus is, if any. In the tree Ins and Del take any
// modifiers and R needs Ctrl; in the list every letter needs Ctrl (Alt and Shift may be held as
// well) and Del takes any modifiers.
std::optional<RegistryTabCommand> registryCommandForKey(RegistryTabFocus focus,
                                                        const KeyRelease& key);

// Runs the command on the editor.
void runRegistryTabCommand(Editor& editor, RegistryTabCommand command);

// Whether the command can change the key tree (names, nodes, the selected key), so the window
// redraws the tree and not only the value list after it.
bool changesKeyTree(RegistryTabCommand command);

}  // namespace qm::editor
