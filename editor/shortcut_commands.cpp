/*
 * Checks the selection, then builds a shortcut editor and hands it to the window. The two row
 * commands call requireSelectedRows first and rely on it when they dereference the folder and take
 * the row. The root folder at save time, or an entry that is no shortcut, would make
 * ShortcutEditor throw, so both are refused here with a message.
 */
#include "editor/shortcut_commands.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "editor/file_list_commands.h"
#include "editor/shortcut_editor.h"

namespace qm::editor {
namespace {

constexpr std::string_view kChooseFolderMessage = "Выберите папку";
constexpr std::string_view kNoShortcutsInRootMessage =
    "В корневую папку добавление ярлыков запрещено";
constexpr std::string_view kChooseOneItemMessage = "Выберите только один элемент";
constexpr std::string_view kNotAShortcutMessage = "Выбран не ярлык";

// The row a one-row command works on: the current row, or the one selected row of a list that
// has no current row. Only called with exactly one row selected.
std::size_t workingRow(Editor& editor) {
  // value_or evaluates its argument even when there is a current row, so front() needs a non-empty
  // selection in both cases.
  return editor.currentRow().value_or(editor.selectedRows().front());
}

bool refuseSeveralRows(Editor& editor) {
  // An empty selection passes here too, which is why the callers run requireSelectedRows first.
  if (editor.selectedRows().size() <= 1) return false;
  editor.ui().showError(std::string(kChooseOneItemMessage));
  return true;
}

// "app.exe" proposes "app.lnk", "my.app.exe" proposes "my.lnk", "readme" "readme.lnk".
std::string proposedShortcutName(const std::string& rowText) {
  // The cut is at the first dot; without one, find gives npos and substr keeps the whole text,
  // while ".cfg" gives just ".lnk".
  return rowText.substr(0, rowText.find('.')) + ".lnk";
}

}  // namespace

void newShortcut(Editor& editor) {
  Node* folder = editor.selectedFolder();
  if (!folder) {
    editor.ui().showError(std::string(kChooseFolderMessage));
    return;
  }
  if (!folder->parent) {
    editor.ui().showError(std::string(kNoShortcutsInRootMessage));
    return;
  }
  ShortcutFields fields;
  fields.folder = projectPath(*folder);
  editor.ui().showShortcutEditor(ShortcutEditor::forNewShortcut(editor, fields, false));
}

void newShortcutForCurrentFile(Editor& editor) {
  if (!requireSelectedRows(editor)) return;
  Node& folder = *editor.selectedFolder();
  if (!folder.parent) {
    editor.ui().showError(std::string(kNoShortcutsInRootMessage));
    return;
  }
  if (refuseSeveralRows(editor)) return;
  const std::string rowText = displayText(folder.items.at(workingRow(editor)));
  ShortcutFields fields;
  fields.target = projectPath(folder) + rowText;
  fields.name = proposedShortcutName(rowText);
  fields.folder = projectPath(folder);
  editor.ui().showShortcutEditor(ShortcutEditor::forNewShortcut(editor, fields, true));
}

void editShortcut(Editor& editor) {
  if (!requireSelectedRows(editor) || refuseSeveralRows(editor)) return;
  Node& folder = *editor.selectedFolder();
  const std::size_t row = workingRow(editor);
  if (!isShortcutEntry(folder.items.at(row))) {
    editor.ui().showError(std::string(kNotAShortcutMessage));
    return;
  }
  // The editor keeps the folder's address and the row, not a copy of the entry's place, and its
  // save removes whatever stands there; the folder's entries must not shift while it is open.
  editor.ui().showShortcutEditor(ShortcutEditor::forEditing(editor, folder, row));
}

}  // namespace qm::editor
