#pragma once
// The commands of the Registry tab: keys in the key tree (new, rename, delete) and the values of
// the selected key in the value list (new string or DWORD value, edit data, rename, delete, copy
// and paste through the registry clipboard, select all). Each marks the project modified when it
// changes it; a refused command changes nothing.
//
// The value list always shows the registry values of the key selected in the key tree, one row
// per entry that is a registry value, in entry order; the root "Компьютер" shows none. After any
// command the window redraws the key tree (names, the selected node) and the value list from
// valueListRows and valueRowSelection. A change of selection by the user is selectKey for
// the tree and setValueRowSelection for the list.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "editor/project_model.h"

namespace qm::editor {

inline constexpr std::array<std::string_view, 3> kValueListColumns = {"Имя", "Данные", "Тип"};

// The root and every key named exactly like one of the five root keys, wherever it stands: such
// a key can be neither renamed nor deleted and takes no values.
bool isProtectedKey(const Node& key);

// The text of a DWORD value: a decimal integer with an optional sign within the signed 32-bit
// range. The setup program turns the same text into the number it writes.
bool isDwordData(std::string_view data);

// --- The value list --------------------------------------------------------------------------

struct ValueRow {
  std::string name;
  std::string data;
  std::string type;
  // Where the value stands in the key's entries. Entries that are not registry values (only a
  // hand-edited project file has them) get no row, so a row's position may differ from it.
  std::size_t position = 0;
  bool operator==(const ValueRow&) const = default;
};

// The key whose values the list shows: the selected key, nothing for the root or no selection.
Node* currentKey(Editor& editor);
const Node* currentKey(const Editor& editor);
std::vector<ValueRow> valueListRows(const Editor& editor);
std::vector<std::size_t> selectedValueRows(const Editor& editor);

// The key tree's selection changed (Show values): shows node's values, no row selected.
void selectKey(Editor& editor, Node* node);
// The window reports the value list's selection whenever the user changes it. Throws
// std::out_of_range for a row the list does not have.
void setValueRowSelection(Editor& editor, const std::vector<std::size_t>& rows);

// --- Keys --------------------------------------------------------------------------------------

// "Создать (Ins)": a key "Новый(N)" as last child of the selected key, then selected.
void newKey(Editor& editor);
// "Переименовать (Ctrl+R)" in the key tree: asks for the key's new name in an input box.
void renameKey(Editor& editor);
// "Удалить (Del)" in the key tree: removes the key with every key and value below it after a
// question; the root becomes selected.
void deleteKey(Editor& editor);
// The tree view expanded / collapsed a key: an open or a closed key from now on. The root keeps
// its own image.
void keyExpanded(Node& key);
void keyCollapsed(Node& key);

// --- Values ------------------------------------------------------------------------------------

// The one routine that adds a value: "Новый(N)" of type ("string" or "dword") with initialData,
// appended to the selected key and as the last row, unselected.
void addValue(Editor& editor, std::string_view type, std::string_view initialData);
// "Строковое (Ctrl+S)": an empty string value.
void newStringValue(Editor& editor);
// "DWORD (Ctrl+D)": a DWORD value of 0.
void newDwordValue(Editor& editor);
// "Изменить": asks for the one selected value's new data. The edited value moves to the last
// row, no row stays selected and the registry clipboard is emptied.
void editValueData(Editor& editor);
// "Переименовать (Ctrl+R)" in the value list: asks for the one selected value's new name; the
// value moves to the last row, no row stays selected and the registry clipboard is emptied.
void renameValue(Editor& editor);
// "Удалить (Del)" in the value list: removes the selected values after a question.
void deleteValues(Editor& editor);
// "Копировать (Ctrl+C)": puts the selected rows of the selected key into the registry clipboard.
void copyValues(Editor& editor);
// "Вставить (Ctrl+V)": appends copies of the copied values to the selected key; for a name the
// key holds already the user skips that value or stops the paste. The clipboard stays, so the
// values can be pasted again.
void pasteValues(Editor& editor);
// "Выделить все (Ctrl+A)": selects every row.
void selectAllValues(Editor& editor);

}  // namespace qm::editor
