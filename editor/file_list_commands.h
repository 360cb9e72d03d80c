#pragma once
// The commands of the Files tab's file list: add files, delete entries, copy and paste entries
// through the file clipboard, select every row. The list's font ("Изменить шрифт") belongs to
// the window alone: it is not part of the project.
//
// After any of them the window redraws the file list (rows, selected rows) and its count.

#include "editor/editor.h"

namespace qm::editor {

// The check before most commands of the list: a folder is selected and at least one row is.
// Otherwise it reports "Выберите папку" or "Выберите элемент" and answers false.
bool requireSelectedRows(Editor& editor);

// "Добавить файлы (Ins)": files chosen in the open dialog are appended to the selected folder;
// for a file the folder already holds (same path, letter case counting) the user chooses to
// skip it or to stop.
void addChosenFiles(Editor& editor);
// "Удалить (Del)" in the file list: removes the selected rows' entries after a question.
void deleteEntries(Editor& editor);
// "Копировать (Ctrl+C)": puts the selected rows of the selected folder into the file clipboard.
void copyEntries(Editor& editor);
// "Вставить (Ctrl+V)": appends the copied entries to the selected folder; a shortcut is moved
// into it (its folder field becomes the folder's project path), a duplicate is skipped or stops
// the paste as the user chooses. The clipboard stays, so the rows can be pasted again.
void pasteEntries(Editor& editor);
// "Выделить все (Ctrl+A)": selects every row.
void selectAllEntries(Editor& editor);

}  // namespace qm::editor
