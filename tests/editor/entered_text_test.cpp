// Text that code page 1251 cannot hold, refused by every field and dialog where it enters the
// project, naming the field, with nothing changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/description_tab.h"
#include "editor/file_list_commands.h"
#include "editor/folder_commands.h"
#include "editor/properties_tab.h"
#include "editor/registry_commands.h"
#include "editor/shortcut_editor.h"
#include "tests/editor/files_tab_fixture.h"

namespace qm::editor {
namespace {

using Lines = std::vector<std::string>;

// Puts "|" after each line, the last one too: {"a", "b"} gives "a|b|" and an empty list gives "".
// A whole tree or item list then compares, and can be searched, as one string.
std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "|";
  return text;
}

// A new project in an editor with a scripted user and an in-memory machine, one for each field.
struct Session {
  // Declaration order matters: the editor is built with ui, so ui must come first. Members are
  // destroyed in reverse, so the shortcut editor, made with this editor, goes before it.
  platform::MemorySystem system;
  ScriptedUi ui;
  Editor editor{ui};
  std::unique_ptr<ShortcutEditor> shortcut;
  // Null until vendorKey() first runs. Points into the project's key tree, which owns the node.
  Node* vendor = nullptr;

  // A key below HKEY_CURRENT_USER with one string value.
  Node& vendorKey() {
    // Only the first call adds the key; later calls return the same node, so a rename shows
    // through it. The key goes straight into the tree, not through a command, and the refusal test
    // expects modified() to stay false after it.
    if (!vendor) {
      vendor = &editor.project().keyTree.addLastChild(editor.project().keyAt(2), "Vendor");
      addEntry(*vendor, makeRegistryValueEntry({"string", "Path", "C:\\App"}));
    }
    return *vendor;
  }

  ShortcutEditor& shortcutEditor() {
    // Made at first use and then kept, so a text set by enter is read back by held from the same
    // editor.
    if (!shortcut) shortcut = ShortcutEditor::forNewShortcut(editor, {}, false);
    return *shortcut;
  }
};

// A field or dialog: its name in the refusal, a text it refuses and one it takes, how the author
// enters a text there, and what the field or the project then holds.
struct Field {
  // Must match the name quoted in the error text letter for letter.
  std::string name;
  std::string refused;
  std::string taken;
  std::function<void(Session&, const std::string&)> enter;
  // Needs to show the whole state that enter could touch, since an unchanged result is the proof
  // that a refusal changed nothing.
  std::function<std::string(Session&)> held;
};

// Builds the table both tests run through. The lambdas run after this function has returned, so
// they capture field indexes, function pointers and member pointers by value; a reference to a
// loop variable or local array would dangle.
std::vector<Field> everyField() {
  std::vector<Field> fields;
  for (std::size_t index = 0; index < kDescriptionFieldCount; ++index) {
    const auto which = static_cast<DescriptionField>(index);
    fields.push_back({std::string(descriptionFieldLabel(which)), "Версия 中", "Версия 2",
                      [which](Session& test, const std::string& text) {
                        changeDescriptionField(test.editor, which, text);
                      },
                      [which](Session& test) { return descriptionField(test.editor.descriptionFields(), which); }});
  }
  fields.push_back({"Папка для установки по-умолчанию", "C:\\Программы\\中", "C:\\Программы\\Моя",
                    [](Session& test, const std::string& text) {
                      // The path comes from a dialog, so the answer is queued before the command
                      // that opens it.
                      test.ui.folderAnswers = {text};
                      chooseDefaultInstallFolder(test.editor);
                    },
                    [](Session& test) { return test.editor.descriptionFields().defaultInstallFolder; }});
  // A function pointer and a pointer to member for each row let three fields share one pair of
  // lambdas.
  const struct {
    const char* name;
    void (*choose)(Editor&);
    std::string PropertiesFields::*field;
  } fileFields[] = {
      {"Задний полноэкранный фон", chooseFullScreenPicture, &PropertiesFields::fullScreenPicture},
      {"Фоновая музыка", chooseMusic, &PropertiesFields::music},
      {"Фон программы установки", chooseSetupWindowPicture, &PropertiesFields::setupWindowPicture},
  };
  for (const auto& file : fileFields) {
    fields.push_back({file.name, "C:\\Фон\\中.bmp", "C:\\Фон\\фон.bmp",
                      [choose = file.choose](Session& test, const std::string& text) {
                        test.ui.openAnswers = {text};
                        choose(test.editor);
                      },
                      [field = file.field](Session& test) {
                        // The dialog remembers only a name the field took.
                        return test.editor.propertiesFields().*field + "|" + test.editor.pictureDialogFileName() +
                               "|" + test.editor.musicDialogFileName();
                      }});
  }
  for (std::size_t index = 0; index < kShortcutFieldCount; ++index) {
    const auto which = static_cast<ShortcutField>(index);
    std::string name(kShortcutFieldLabels[index]);
    // The refusal quotes the label without its colon, so the name compared with it must drop it
    // too.
    name.pop_back();  // the colon
    fields.push_back({name, "Ярлык 中", "Ярлык",
                      [which](Session& test, const std::string& text) {
                        test.shortcutEditor().setField(which, text);
                      },
                      [which](Session& test) { return test.shortcutEditor().field(which); }});
  }
  fields.push_back({"Имя папки", "Папка 中", "Папка",
                    [](Session& test, const std::string& text) {
                      // The rename works on the selected folder, so the selection comes first.
                      test.editor.selectFolder(&test.editor.project().folderAt(2));
                      test.ui.inputAnswers = {text};
                      renameSelectedFolder(test.editor);
                    },
                    [](Session& test) { return joined(outline(test.editor.project().folderTree)); }});
  fields.push_back({"Добавляемый файл", "C:\\中.txt", "C:\\файл.txt",
                    [](Session& test, const std::string& text) {
                      test.editor.selectFolder(&test.editor.project().folderAt(2));
                      // One pick of two files, the first of them acceptable. As held shows the
                      // whole folder tree, the refusal test also proves that a refused name keeps
                      // its good neighbour out.
                      test.ui.openFilesAnswers = {{"C:\\a.txt", text}};
                      addChosenFiles(test.editor);
                    },
                    [](Session& test) { return joined(outline(test.editor.project().folderTree)); }});
  fields.push_back({"Добавляемая папка", "C:\\中", "C:\\Данные",
                    [](Session& test, const std::string& text) {
                      // Puts a file under the path so that the chosen folder exists on the
                      // in-memory machine, for the refused name as well; the name is then the only
                      // ground for refusal.
                      test.system.addFile(text + "\\a.txt");
                      test.editor.selectFolder(&test.editor.project().folderAt(2));
                      test.ui.folderAnswers = {text};
                      addFolderFromDisk(test.editor, test.system);
                    },
                    [](Session& test) { return joined(outline(test.editor.project().folderTree)); }});
  // The registry tab's input boxes, on a value of a key below HKEY_CURRENT_USER.
  const struct {
    const char* name;
    void (*command)(Editor&);
  } registryFields[] = {{"Имя ключа", renameKey}, {"Имя значения", renameValue}, {"Данные значения", editValueData}};
  // The same steps serve all three commands: the key is selected for renameKey, and its only
  // value, at row 0, for the two commands on values.
  for (const auto& registry : registryFields) {
    fields.push_back({registry.name, "Ключ 中", "Ключ",
                      [command = registry.command](Session& test, const std::string& text) {
                        selectKey(test.editor, &test.vendorKey());
                        setValueRowSelection(test.editor, {0});
                        test.ui.inputAnswers = {text};
                        command(test.editor);
                      },
                      [](Session& test) {
                        // Key name and items together, so one held function sees a renamed key, a
                        // renamed value and changed data alike.
                        const Node& key = test.vendorKey();
                        return key.name + "|" + joined(key.items);
                      }});
  }
  return fields;
}

TEST(EnteredText, EveryFieldRefusesTextCodePage1251CannotHoldNamingItselfAndKeepsWhatItHad) {
  for (const Field& field : everyField()) {
    SCOPED_TRACE(field.name);
    // A new session for each field, so errors and changes from one field can't count against the
    // next.
    Session test;
    // Read before entering anything. For the registry fields this call also creates the key, which
    // makes it part of the state compared later.
    const std::string before = field.held(test);
    field.enter(test, field.refused);
    // The whole list is compared, so there must be exactly one error. It names the field and the
    // offending character and ends with the full refused text on its own line.
    EXPECT_EQ(test.ui.errors, Lines{"Поле «" + field.name +
                                    "» не может принять этот текст. Символ «中» (U+4E2D) нельзя сохранить в "
                                    "кодировке Windows-1251. Используйте только русские и латинские буквы.\n" +
                                    field.refused});
    EXPECT_EQ(field.held(test), before);
    EXPECT_FALSE(test.editor.modified());
    test.ui.expectScriptUsed();
  }
}

TEST(EnteredText, EveryFieldTakesTextCodePage1251Holds) {
  for (const Field& field : everyField()) {
    SCOPED_TRACE(field.name);
    Session test;
    const std::string before = field.held(test);
    field.enter(test, field.taken);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(test.ui.errors.empty()) << test.ui.errors.front();
    EXPECT_NE(field.held(test), before);
    // Looks for the part after the last backslash: "C:\Программы\Моя" gives "Моя". In "Ярлык"
    // rfind finds none and returns npos; adding 1 wraps to 0, so the whole text is looked for.
    EXPECT_NE(field.held(test).find(field.taken.substr(field.taken.rfind('\\') + 1)), std::string::npos);
    test.ui.expectScriptUsed();
  }
}

}  // namespace
}  // namespace qm::editor
