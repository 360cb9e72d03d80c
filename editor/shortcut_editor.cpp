#include "editor/shortcut_editor.h"

#include <stdexcept>
#include <utility>

#include "base/text.h"
#include "editor/entered_text.h"

namespace qm::editor {
namespace {

constexpr std::string_view kConfirmationTitle = "Подтверждение";
constexpr std::string_view kRequiredFieldsMessage = "Первые 3 поля обязательны для заполнения";
constexpr std::string_view kOverwriteQuestion = "Такой ярлык уже есть в папке. Перезаписать?";
constexpr std::string_view kDiscardChangesQuestion =
    "Сделанные изменения не сохранятся. Точно закрыть?";
constexpr std::string_view kShortcutExtension = ".lnk";

// What the typing filter removes from the end of each field: the target and the folder are
// paths, the name is a file name; parameters and description take anything.
constexpr std::array<std::string_view, kShortcutFieldCount> kRefusedAtEnd = {
    "\"*<>?|", "\"*/:<>?\\|", "\"*/<>?|", "", ""};

std::size_t slot(ShortcutField which) { return static_cast<std::size_t>(which); }

// A field's name as its label shows it, without the colon.
std::string_view fieldName(ShortcutField which) {
  std::string_view label = kShortcutFieldLabels[slot(which)];
  if (label.ends_with(':')) label.remove_suffix(1);
  return label;
}

}  // namespace

ShortcutEditor::ShortcutEditor(Editor& editor, Mode mode) : editor_(editor), mode_(mode) {}

std::unique_ptr<ShortcutEditor> ShortcutEditor::forNewShortcut(Editor& editor,
                                                               const ShortcutFields& fields,
                                                               bool targetReadOnly) {
  std::unique_ptr<ShortcutEditor> shortcutEditor(new ShortcutEditor(editor, Mode::New));
  shortcutEditor->setAllFields(fields);
  shortcutEditor->readOnly_[slot(ShortcutField::Target)] = targetReadOnly;
  return shortcutEditor;
}

std::unique_ptr<ShortcutEditor> ShortcutEditor::forEditing(Editor& editor, Node& folder,
                                                           std::size_t position) {
  const std::string& entry = folder.items.at(position);
  if (!isShortcutEntry(entry)) throw std::invalid_argument("the entry is not a shortcut");
  std::unique_ptr<ShortcutEditor> shortcutEditor(new ShortcutEditor(editor, Mode::Edit));
  shortcutEditor->editedFolder_ = &folder;
  shortcutEditor->editedPosition_ = position;
  shortcutEditor->setAllFields(shortcutFields(entry));
  shortcutEditor->readOnly_[slot(ShortcutField::Folder)] = true;
  return shortcutEditor;
}

void ShortcutEditor::setAllFields(const ShortcutFields& fields) {
  setField(ShortcutField::Target, fields.target);
  setField(ShortcutField::Name, fields.name);
  setField(ShortcutField::Folder, fields.folder);
  setField(ShortcutField::Parameters, fields.parameters);
  setField(ShortcutField::Description, fields.description);
  // The editor appears unchanged, whatever filling it did.
  changesMark_ = false;
  folderPickedMark_ = false;
}

const std::string& ShortcutEditor::field(ShortcutField which) const { return fields_[slot(which)]; }

bool ShortcutEditor::isReadOnly(ShortcutField which) const { return readOnly_[slot(which)]; }

const std::string& ShortcutEditor::setField(ShortcutField which, std::string text) {
  // Setting the text a field already shows is no change: the window may write a field back
  // after filling or filtering it without marking the shortcut changed.
  if (text == fields_[slot(which)]) return fields_[slot(which)];
  // Text that code page 1251 cannot hold is refused as it is typed or pasted: the field keeps
  // what it had.
  if (refuseUnencodableText(editor_.ui(), fieldName(which), text)) return fields_[slot(which)];
  // Only the last character is looked at, so a refused character inside the text stays.
  // Removing it changes the text once more, which looks at the new last character: a run of
  // refused characters at the end goes as a whole.
  const std::string_view refused = kRefusedAtEnd[slot(which)];
  while (!text.empty() && refused.find(text.back()) != std::string_view::npos) text.pop_back();
  fields_[slot(which)] = std::move(text);
  changesMark_ = true;
  return fields_[slot(which)];
}

std::unique_ptr<FolderPicker> ShortcutEditor::folderPicker() const {
  auto picker = std::make_unique<FolderPicker>(editor_.project().folderTree);
  picker->setMode(FolderPickerMode::ShortcutFolder);
  return picker;
}

void ShortcutEditor::folderPicked(std::size_t absoluteIndex, const std::string& folderProjectPath) {
  setField(ShortcutField::Folder, folderProjectPath);
  pickedFolder_ = absoluteIndex;
  folderPickedMark_ = true;
}

ShortcutFields ShortcutEditor::fields() const {
  return {field(ShortcutField::Target), field(ShortcutField::Name), field(ShortcutField::Folder),
          field(ShortcutField::Parameters), field(ShortcutField::Description)};
}

bool ShortcutEditor::refusedForSaving() {
  for (std::size_t required = 0; required < 3; ++required) {
    if (fields_[required].empty()) {
      editor_.ui().showError(std::string(kRequiredFieldsMessage));
      return true;
    }
  }
  // The fields refuse such text as it is typed; the entry is saved in code page 1251, so the
  // save checks once more before the text enters the project.
  for (std::size_t index = 0; index < kShortcutFieldCount; ++index) {
    const auto which = static_cast<ShortcutField>(index);
    if (refuseUnencodableText(editor_.ui(), fieldName(which), fields_[index])) return true;
  }
  return false;
}

std::optional<std::size_t> ShortcutEditor::sameNamedShortcut(const Node& folder,
                                                             const std::string& name) const {
  for (std::size_t position = 0; position < folder.items.size(); ++position) {
    if (mode_ == Mode::Edit && &folder == editedFolder_ && position == editedPosition_) continue;
    const std::string& entry = folder.items[position];
    if (isShortcutEntry(entry) && text::equalsIgnoreCase(shortcutFields(entry).name, name)) {
      return position;
    }
  }
  return std::nullopt;
}

bool ShortcutEditor::save() {
  if (refusedForSaving()) return false;
  if (folderPickedMark_) editor_.selectFolder(&editor_.project().folderAt(pickedFolder_));
  const std::string& name = field(ShortcutField::Name);
  if (text::lastCharacters(name, text::characterCount(kShortcutExtension)) != kShortcutExtension) {
    setField(ShortcutField::Name, name + std::string(kShortcutExtension));
  }
  const std::string entry = makeShortcutEntry(fields());
  Node* target = editor_.selectedFolder();
  if (!target || !target->parent) throw std::logic_error("a shortcut is saved into no folder");

  bool removedAny = false;
  if (const auto existing = sameNamedShortcut(*target, field(ShortcutField::Name))) {
    if (!editor_.ui().askYesNo(std::string(kOverwriteQuestion), std::string(kConfirmationTitle))) {
      return false;
    }
    editor_.removeEntry(*target, *existing);
    removedAny = true;
    // The edited entry moves up when the overwritten one stood before it, and it is the edited
    // entry, not whatever now takes its old position, that goes next.
    if (mode_ == Mode::Edit && target == editedFolder_ && *existing < editedPosition_) {
      --editedPosition_;
    }
  }
  if (mode_ == Mode::Edit) {
    editor_.removeEntry(*editedFolder_, editedPosition_);
    removedAny = true;
  }
  editor_.appendEntry(*target, entry);
  editor_.setModified();
  if (removedAny) editor_.emptyFileClipboard();
  return true;
}

bool ShortcutEditor::requestClose() {
  if (!changesMark_) return true;
  return editor_.ui().askYesNo(std::string(kDiscardChangesQuestion),
                               std::string(kConfirmationTitle));
}

}  // namespace qm::editor
