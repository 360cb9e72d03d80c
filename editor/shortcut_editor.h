#pragma once
// The shortcut editor "Ярлык" apart from its window: the five fields of a shortcut entry, the
// filter that keeps refused characters from being typed at the end of the first three, its
// marks, and its save, which adds a new shortcut entry or moves the edited one to the end of
// its folder (or of the folder picked for it).
//
// The three commands of the file list that open it are in shortcut_commands.h. The window shows
// the fields, passes every change of a field's text through setField and shows the text it
// answers, opens the folder picker for "Изменить" and reports the folder chosen there.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "editor/folder_picker.h"
#include "editor/project_model.h"

namespace qm::editor {

inline constexpr std::string_view kShortcutEditorTitle = "Ярлык";

// The fields top to bottom, in the order of a shortcut entry's fields.
enum class ShortcutField { Target, Name, Folder, Parameters, Description };
inline constexpr std::size_t kShortcutFieldCount = 5;

inline constexpr std::array<std::string_view, kShortcutFieldCount> kShortcutFieldLabels = {
    "Путь к файлу:", "Имя ярлыка:", "Папка ярлыка:", "Параметры командной строки:", "Описание:"};

class ShortcutEditor {
 public:
  enum class Mode {
    New,   // the save adds an entry
    Edit,  // the save replaces the edited entry
  };

  // A new shortcut with the given fields; the target field read-only when asked. Both marks
  // start clear.
  static std::unique_ptr<ShortcutEditor> forNewShortcut(Editor& editor,
                                                        const ShortcutFields& fields,
                                                        bool targetReadOnly);
  // The shortcut entry at `position` of folder's items, the folder field read-only.
  static std::unique_ptr<ShortcutEditor> forEditing(Editor& editor, Node& folder,
                                                    std::size_t position);

  Mode mode() const { return mode_; }
  // In edit mode: the folder that holds the edited entry and the entry's position.
  Node* editedFolder() const { return editedFolder_; }
  std::size_t editedPosition() const { return editedPosition_; }

  const std::string& field(ShortcutField which) const;
  bool isReadOnly(ShortcutField which) const;
  // The text of a field changed (typed, pasted or set): the field keeps it, less any refused
  // characters at its end, and the changes mark is set. Answers the text the field is to show.
  // The text the field holds already is no change.
  const std::string& setField(ShortcutField which, std::string text);

  bool changesMark() const { return changesMark_; }
  bool folderPickedMark() const { return folderPickedMark_; }

  // "Изменить": the folder picker in its shortcut mode over a copy of the folder tree as it is
  // now. The window shows it and reports the folder confirmed there through folderPicked.
  std::unique_ptr<FolderPicker> folderPicker() const;

  // The folder picker (opened by "Изменить") confirmed the folder at absoluteIndex of the folder
  // tree, never the root: its project path goes into the folder field and the save will move
  // the shortcut there.
  void folderPicked(std::size_t absoluteIndex, const std::string& folderProjectPath);

  // "Сохранить". True when the editor is to close. Afterwards the window shows the fields again
  // (the name may have gained ".lnk") and redraws the main window's Files tab (the selected
  // folder may have changed, and its rows).
  bool save();
  // "Закрыть": true when the editor is to close; asks first when a field was changed.
  bool requestClose();

 private:
  ShortcutEditor(Editor& editor, Mode mode);
  ShortcutEditor(const ShortcutEditor&) = delete;
  ShortcutEditor& operator=(const ShortcutEditor&) = delete;

  void setAllFields(const ShortcutFields& fields);
  bool refusedForSaving();
  ShortcutFields fields() const;
  std::optional<std::size_t> sameNamedShortcut(const Node& folder, const std::string& name) const;

  Editor& editor_;
  Mode mode_;
  Node* editedFolder_ = nullptr;
  std::size_t editedPosition_ = 0;
  std::array<std::string, kShortcutFieldCount> fields_;
  std::array<bool, kShortcutFieldCount> readOnly_{};
  bool changesMark_ = false;
  bool folderPickedMark_ = false;
  std::size_t pickedFolder_ = 0;
};

}  // namespace qm::editor
