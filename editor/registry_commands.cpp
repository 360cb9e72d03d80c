#include "editor/registry_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/text.h"
#include "editor/entered_text.h"

namespace qm::editor {
namespace {

constexpr std::string_view kConfirmationTitle = "Подтверждение";
constexpr std::string_view kChooseKeyMessage = "Выберите ветку реестра";
constexpr std::string_view kRenameProtectedMessage = "Переименование этого элемента невозможно!";
constexpr std::string_view kRefusedCharacterMessage = "В названии недопустимый символ ";
// The system's own text, misspelling included.
constexpr std::string_view kKeyExistsMessage = "Такой ключ уже сущетсвует";
constexpr std::string_view kDeleteProtectedMessage = "Удаление этой ветки невозможно!";
constexpr std::string_view kNoValuesHereMessage = "В этот ключ добавление значений недопустимо!";
constexpr std::string_view kChooseItemMessage = "Выберите элемент";
constexpr std::string_view kChooseOneItemMessage = "Выберите один элемент";
constexpr std::string_view kNotRegistryValueMessage = "Объект не является элементом реестра";
constexpr std::string_view kDigitsOnlyMessage = "Для ввода разрешены только цифры";
constexpr std::string_view kChooseFolderMessage = "Выберите папку";
constexpr std::string_view kNothingToPasteMessage = "Нет файлов для вставки";
constexpr std::string_view kDeleteSelectedQuestion = "Удалить выбранные элементы?";
constexpr std::string_view kMarkerRefusedMessage =
    "Имя и данные значения не могут содержать \"?reg?\": этим сочетанием разделяются поля "
    "значения в проекте";

constexpr std::string_view kRenameKeyTitle = "Переименование";
constexpr std::string_view kRenameKeyPrompt = "Введите новое имя ключа";
constexpr std::string_view kEditDataTitle = "Изменение";
constexpr std::string_view kEditDataPrompt = "Введите новые данные";
constexpr std::string_view kRenameValueTitle = "Переименование";
constexpr std::string_view kRenameValuePrompt = "Введите новое имя";

// Characters Windows refuses in a file name, refused in key names as well.
constexpr std::string_view kRefusedNameCharacters = "\"*/:<>?\\|";

Tree& keyTree(Editor& editor) { return editor.project().keyTree; }

void showError(Editor& editor, std::string_view text) { editor.ui().showError(std::string(text)); }

// Names and data end up in the project file and in setup.info, which hold only code page 1251;
// the refusal names the field of the input box.
constexpr std::string_view kKeyNameField = "Имя ключа";
constexpr std::string_view kValueNameField = "Имя значения";
constexpr std::string_view kValueDataField = "Данные значения";

bool refuseUnencodable(Editor& editor, std::string_view field, const std::string& text) {
  return refuseUnencodableText(editor.ui(), field, text);
}

// A name or data holding the entry's own field marker would split into other fields when the
// entry is read back, and the value would be written with the wrong name or data.
bool refuseMarker(Editor& editor, const std::string& text) {
  if (text.find(kRegistryMarker) == std::string::npos) return false;
  showError(editor, kMarkerRefusedMessage);
  return true;
}

void rebuildValueList(Editor& editor) {
  editor.valueRowSelection().assign(valueListRows(editor).size(), false);
}

// The selected key when values may go into it; nothing (after telling the user) for a protected
// one, nothing silently when no key is selected.
Node* keyTakingValues(Editor& editor) {
  Node* key = keyTree(editor).selected();
  if (!key) return nullptr;
  if (isProtectedKey(*key)) {
    showError(editor, kNoValuesHereMessage);
    return nullptr;
  }
  return key;
}

// The entry position of the one selected row for edit and rename; nothing (after telling the
// user) when none or several rows are selected.
std::optional<std::size_t> singleSelectedPosition(Editor& editor) {
  const std::vector<std::size_t> selected = selectedValueRows(editor);
  if (selected.empty()) {
    showError(editor, kChooseItemMessage);
    return std::nullopt;
  }
  if (selected.size() > 1) {
    showError(editor, kChooseOneItemMessage);
    return std::nullopt;
  }
  const std::size_t position = valueListRows(editor).at(selected.front()).position;
  // Rows are made only for registry values; this guards a list out of step with its key.
  if (!isRegistryValueEntry(currentKey(editor)->items.at(position))) {
    showError(editor, kNotRegistryValueMessage);
    return std::nullopt;
  }
  return position;
}

// An edited value is rebuilt and moved to the end of its key's entries; the list is filled
// again, so the value shows as the last row and no row stays selected. The values behind it
// move up a position, so the clipboard's positions would name other values: it is emptied, as
// after a delete.
void replaceAtEnd(Editor& editor, std::size_t position, const RegistryValueFields& fields) {
  std::vector<std::string>& items = currentKey(editor)->items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
  items.push_back(makeRegistryValueEntry(fields));
  rebuildValueList(editor);
  editor.setModified();
  editor.emptyRegistryClipboard();
}

// The clipboard's source key as an absolute index; one that is no index of any tree (not
// written by a copy) reads as past every node.
std::size_t clipboardSourceIndex(const std::string& sourceKey) {
  std::size_t index = 0;
  for (const char digit : sourceKey) {
    if (digit < '0' || digit > '9') return SIZE_MAX;
    if (index > (SIZE_MAX - 9) / 10) return SIZE_MAX;
    index = index * 10 + static_cast<std::size_t>(digit - '0');
  }
  return index;
}

bool holdsValueNamed(const Node& key, const std::string& name) {
  const std::vector<std::string> names = registryValueNames(key);
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool isProtectedKey(const Node& key) {
  if (!key.parent) return true;
  return std::find(kRootKeyNames.begin(), kRootKeyNames.end(), key.name) != kRootKeyNames.end();
}

bool isDwordData(std::string_view data) {
  bool negative = false;
  if (!data.empty() && (data.front() == '-' || data.front() == '+')) {
    negative = data.front() == '-';
    data.remove_prefix(1);
  }
  if (data.empty()) return false;
  const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : std::int64_t{INT32_MAX};
  std::int64_t value = 0;
  for (const char digit : data) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
    if (value > limit) return false;
  }
  return true;
}

// --- The value list --------------------------------------------------------------------------

Node* currentKey(Editor& editor) {
  Node* key = keyTree(editor).selected();
  return key && key->parent ? key : nullptr;
}

const Node* currentKey(const Editor& editor) {
  const Node* key = editor.project().keyTree.selected();
  return key && key->parent ? key : nullptr;
}

std::vector<ValueRow> valueListRows(const Editor& editor) {
  std::vector<ValueRow> rows;
  const Node* key = currentKey(editor);
  if (!key) return rows;
  for (std::size_t position = 0; position < key->items.size(); ++position) {
    const std::string& entry = key->items[position];
    if (!isRegistryValueEntry(entry)) continue;
    RegistryValueFields fields = registryValueFields(entry);
    rows.push_back({std::move(fields.name), std::move(fields.data), std::move(fields.type),
                    position});
  }
  return rows;
}

std::vector<std::size_t> selectedValueRows(const Editor& editor) {
  std::vector<std::size_t> rows;
  const std::vector<bool>& selection = editor.valueRowSelection();
  for (std::size_t row = 0; row < selection.size(); ++row) {
    if (selection[row]) rows.push_back(row);
  }
  return rows;
}

void selectKey(Editor& editor, Node* node) {
  keyTree(editor).select(node);
  rebuildValueList(editor);
}

void setValueRowSelection(Editor& editor, const std::vector<std::size_t>& rows) {
  std::vector<bool>& selection = editor.valueRowSelection();
  const std::size_t rowCount = selection.size();
  const auto outside = [rowCount](std::size_t row) { return row >= rowCount; };
  if (std::any_of(rows.begin(), rows.end(), outside)) {
    throw std::out_of_range("the value list has " + std::to_string(rowCount) + " rows");
  }
  selection.assign(rowCount, false);
  for (const std::size_t row : rows) selection[row] = true;
}

// --- Keys --------------------------------------------------------------------------------------

void newKey(Editor& editor) {
  Node* parent = keyTree(editor).selected();
  if (!parent) {
    showError(editor, kChooseKeyMessage);
    return;
  }
  if (!parent->parent) return;  // "Компьютер" holds only the five root keys
  Node& created = keyTree(editor).addLastChild(*parent, newNumberedName(childNames(*parent)),
                                               kImageFolder);
  selectKey(editor, &created);
  editor.setModified();
  editor.emptyRegistryClipboard();
}

void renameKey(Editor& editor) {
  Node* key = keyTree(editor).selected();
  if (!key) return;
  if (isProtectedKey(*key)) {
    showError(editor, kRenameProtectedMessage);
    return;
  }
  const std::string answer = editor.ui().inputBox(std::string(kRenameKeyTitle),
                                                  std::string(kRenameKeyPrompt), key->name);
  if (answer.empty() || answer == key->name) return;
  const std::size_t refused = answer.find_first_of(kRefusedNameCharacters);
  if (refused != std::string::npos) {
    editor.ui().showError(std::string(kRefusedCharacterMessage) + answer[refused]);
    return;
  }
  if (refuseUnencodable(editor, kKeyNameField, answer)) return;
  // The key itself takes part, so a change of letter case alone is refused as well.
  if (findChildIgnoringCase(*key->parent, answer)) {
    showError(editor, kKeyExistsMessage);
    return;
  }
  key->name = answer;
  editor.setModified();
}

void deleteKey(Editor& editor) {
  Node* key = keyTree(editor).selected();
  if (!key) return;
  if (isProtectedKey(*key)) {
    showError(editor, kDeleteProtectedMessage);
    return;
  }
  if (!editor.ui().askYesNo("Удалить ветку " + key->name + "?", std::string(kConfirmationTitle))) {
    return;
  }
  Tree& tree = keyTree(editor);
  tree.remove(*key);
  selectKey(editor, &tree.root());
  editor.setModified();
  editor.emptyRegistryClipboard();
}

void keyExpanded(Node& key) {
  key.expanded = true;
  if (!key.parent) return;
  key.image = kImageOpenFolder;
  key.selectedImage = kImageOpenFolder;
}

void keyCollapsed(Node& key) {
  key.expanded = false;
  if (!key.parent) return;
  key.image = kImageFolder;
  key.selectedImage = kImageFolder;
}

// --- Values ------------------------------------------------------------------------------------

void addValue(Editor& editor, std::string_view type, std::string_view initialData) {
  Node* key = keyTakingValues(editor);
  if (!key) return;
  editor.setModified();
  const std::string name = newNumberedName(registryValueNames(*key));
  addEntry(*key, makeRegistryValueEntry({std::string(type), name, std::string(initialData)}));
  editor.valueRowSelection().push_back(false);
}

void newStringValue(Editor& editor) { addValue(editor, kStringType, ""); }

void newDwordValue(Editor& editor) { addValue(editor, kDwordType, "0"); }

void editValueData(Editor& editor) {
  const auto position = singleSelectedPosition(editor);
  if (!position) return;
  RegistryValueFields fields = registryValueFields(currentKey(editor)->items[*position]);
  const std::string answer = editor.ui().inputBox(std::string(kEditDataTitle),
                                                  std::string(kEditDataPrompt), fields.data);
  if (answer.empty() || answer == fields.data) return;
  if (fields.type == kDwordType && !isDwordData(answer)) {
    showError(editor, kDigitsOnlyMessage);
    return;
  }
  if (refuseMarker(editor, answer) || refuseUnencodable(editor, kValueDataField, answer)) return;
  // Stored as typed, sign and leading zeros included.
  fields.data = answer;
  replaceAtEnd(editor, *position, fields);
}

void renameValue(Editor& editor) {
  const auto position = singleSelectedPosition(editor);
  if (!position) return;
  RegistryValueFields fields = registryValueFields(currentKey(editor)->items[*position]);
  const std::string answer = editor.ui().inputBox(std::string(kRenameValueTitle),
                                                  std::string(kRenameValuePrompt), fields.name);
  if (answer.empty() || answer == fields.name) return;
  if (refuseMarker(editor, answer) || refuseUnencodable(editor, kValueNameField, answer)) return;
  fields.name = answer;
  replaceAtEnd(editor, *position, fields);
}

void deleteValues(Editor& editor) {
  const std::vector<std::size_t> selected = selectedValueRows(editor);
  if (selected.empty()) {
    showError(editor, kChooseItemMessage);
    return;
  }
  const std::vector<ValueRow> rows = valueListRows(editor);
  const std::string question = selected.size() == 1
                                   ? "Удалить элемент " + rows.at(selected.front()).name + "?"
                                   : std::string(kDeleteSelectedQuestion);
  if (!editor.ui().askYesNo(question, std::string(kConfirmationTitle))) return;
  editor.setModified();
  // From the last selected row up, so the positions still to go keep their meaning.
  std::vector<std::string>& items = currentKey(editor)->items;
  for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(rows.at(*row).position));
  }
  rebuildValueList(editor);
  editor.emptyRegistryClipboard();
}

void copyValues(Editor& editor) {
  const std::vector<std::size_t> selected = selectedValueRows(editor);
  if (selected.empty()) {
    showError(editor, kChooseItemMessage);
    return;
  }
  const std::vector<ValueRow> rows = valueListRows(editor);
  RegistryClipboard& clipboard = editor.registryClipboard();
  clipboard.sourceKey = std::to_string(keyTree(editor).absoluteIndex(*currentKey(editor)));
  std::vector<std::size_t> positions;
  for (const std::size_t row : selected) positions.push_back(rows.at(row).position);
  clipboard.rows = clipboardRows(positions);
}

void pasteValues(Editor& editor) {
  if (!keyTree(editor).selected()) {
    showError(editor, kChooseFolderMessage);
    return;
  }
  Node* target = keyTakingValues(editor);
  if (!target) return;
  const RegistryClipboard& clipboard = editor.registryClipboard();
  if (clipboard.sourceKey.empty() || clipboard.rows == ".") {
    showError(editor, kNothingToPasteMessage);
    return;
  }
  // New and deleted keys empty the clipboard, so the key it names is still there; should it be
  // gone all the same, there is nothing left to paste rather than a failure.
  const Node* sourceNode = keyTree(editor).nodeAt(clipboardSourceIndex(clipboard.sourceKey));
  if (!sourceNode) {
    showError(editor, kNothingToPasteMessage);
    return;
  }
  const Node& source = *sourceNode;
  editor.setModified();
  for (const std::size_t position : clipboardPositions(clipboard.rows)) {
    // An edit moves values to the end without emptying the clipboard, so a remembered position
    // may since hold something else; one that holds no value is passed over.
    if (position >= source.items.size() || !isRegistryValueEntry(source.items[position])) {
      continue;
    }
    // A copy: appending to the target may move the source's entries when both are one key.
    const std::string entry = source.items[position];
    const std::string name = registryValueFields(entry).name;
    if (holdsValueNamed(*target, name)) {
      const std::string question = "Значение \"" + name +
                                   "\" уже существует в этой папке. Пропустить это значение и "
                                   "продолжить копирование?";
      if (editor.ui().askYesNo(question, std::string(kConfirmationTitle))) continue;
      break;
    }
    addEntry(*target, entry);
  }
  // Also after the user stopped: the list shows every value the key now holds.
  rebuildValueList(editor);
}

void selectAllValues(Editor& editor) {
  std::vector<bool>& selection = editor.valueRowSelection();
  selection.assign(selection.size(), true);
}

}  // namespace qm::editor
