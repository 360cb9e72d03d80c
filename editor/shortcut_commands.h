#pragma once
// The file list's three commands that open the shortcut editor "Ярлык" (shortcut_editor.h).
// Each either reports why it cannot run or hands a new editor state to the window through
// EditorUi::showShortcutEditor; nothing changes in the project until that editor saves.

#include "editor/editor.h"

namespace qm::editor {

// "Создать новый (Alt+L)": a new shortcut in the selected folder, every field editable.
void newShortcut(Editor& editor);
// "Создать для текущего файла (Ctrl+L)": a new shortcut to the file of the current row, its
// target fixed and its name proposed from the file name ("app.exe" proposes "app.lnk").
void newShortcutForCurrentFile(Editor& editor);
// "Изменить выбранный" (also a double click on a row): edits the shortcut of the current row.
void editShortcut(Editor& editor);

}  // namespace qm::editor
