/*
 * Drives the shortcut editor the way a user would: select a folder and rows, run a command, type
 * into the fields, then save or close. The commands hand the opened editor to the scripted UI,
 * which owns it, and the tests reach it through lastShortcutEditor(). Results are read from the
 * items of the folder nodes, from the rows the editor lists and from the recorded messages. Saving
 * removes the replaced entries and appends the new one, so many expectations are about order.
 */
#include "editor/shortcut_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "editor/entered_text.h"
#include "editor/shortcut_commands.h"
#include "tests/editor/files_tab_fixture.h"

namespace qm::editor {
namespace {

using Lines = std::vector<std::string>;
using F = ShortcutField;

// Ends with a backslash, so a file name can be appended directly to form a target.
const std::string kProductPath = "Моя компания\\Мой продукт\\";

std::string productShortcut(const std::string& name) {
  return shortcut(kProductPath + "app.exe", name, kProductPath);
}

// Adds helpers for opening the editor in both modes and for reading back entry names.
class Shortcuts : public FilesTabTest {
 protected:
  // The folder is selected first because the command works on the current selection. Each call
  // opens a further editor, and the returned reference is to the newest.
  ShortcutEditor& openNew(Node& folder) {
    select(folder);
    newShortcut(editor);
    return ui.lastShortcutEditor();
  }
  // The row is chosen after the folder, since row numbers refer to the list of the selected
  // folder.
  ShortcutEditor& openEdit(Node& folder, std::size_t row) {
    select(folder);
    selectRows({row});
    editShortcut(editor);
    return ui.lastShortcutEditor();
  }
  // Goes through setField(), so the typing filter applies; tests that check the kept text call
  // setField() themselves.
  static void type(ShortcutEditor& shortcutEditor, F field, const std::string& text) {
    shortcutEditor.setField(field, text);
  }
  // Gives the names in item order, in the form fileListRows() uses, so the two can be compared
  // directly.
  Lines names(const Node& folder) {
    Lines result;
    for (const std::string& entry : folder.items) result.push_back(displayText(entry));
    return result;
  }
};

// --- Opening the editor ----------------------------------------------------------------------

TEST_F(Shortcuts, NewShortcutStartsInTheSelectedFolder) {
  ShortcutEditor& opened = openNew(product());
  EXPECT_EQ(opened.mode(), ShortcutEditor::Mode::New);
  EXPECT_EQ(opened.field(F::Folder), kProductPath);
  for (const F field : {F::Target, F::Name, F::Parameters, F::Description}) {
    EXPECT_EQ(opened.field(field), "");
  }
  for (const F field : {F::Target, F::Name, F::Folder, F::Parameters, F::Description}) {
    EXPECT_FALSE(opened.isReadOnly(field));
  }
  EXPECT_FALSE(opened.changesMark());
  EXPECT_FALSE(opened.folderPickedMark());
}

TEST_F(Shortcuts, CommandsRefuseWithoutAFolderOrOnTheRoot) {
  // The four errors follow the calls: no folder, then the root, then two commands that need a row
  // while none is selected.
  editor.selectFolder(nullptr);
  newShortcut(editor);
  select(root());
  newShortcut(editor);
  newShortcutForCurrentFile(editor);
  editShortcut(editor);
  EXPECT_EQ(ui.errors, (Lines{"Выберите папку", "В корневую папку добавление ярлыков запрещено",
                              "Выберите элемент", "Выберите элемент"}));
  EXPECT_TRUE(ui.shortcutEditors.empty());
}

TEST_F(Shortcuts, OneRowCommandsRefuseSeveralRowsAndFiles) {
  // One file and one shortcut. Two selected rows are refused by count before their kind matters;
  // then row 0 alone is refused because it is a file.
  fill(product(), {"C:\\a.exe", productShortcut("b.lnk")});
  selectRows({0, 1});
  newShortcutForCurrentFile(editor);
  editShortcut(editor);
  selectRows({0});
  editShortcut(editor);
  EXPECT_EQ(ui.errors, (Lines{"Выберите только один элемент", "Выберите только один элемент",
                              "Выбран не ярлык"}));
  EXPECT_TRUE(ui.shortcutEditors.empty());
}

TEST_F(Shortcuts, ShortcutForTheCurrentFileProposesTargetAndName) {
  struct Case {
    const char* file;
    const char* proposed;
  };
  // The proposed name is cut at the first dot, so "my.app.exe" gives "my.lnk"; a name without a
  // dot is used whole.
  for (const Case& row : {Case{"C:\\Work\\app.exe", "app.lnk"}, Case{"C:\\my.app.exe", "my.lnk"},
                          Case{"C:\\readme", "readme.lnk"}}) {
    SCOPED_TRACE(row.file);
    // Another file stands in row 0, so a command that took the first row instead of the selected
    // one would fail.
    product().items = {"C:\\other.txt", row.file};
    select(product());
    selectRows({1});
    newShortcutForCurrentFile(editor);
    ShortcutEditor& opened = ui.lastShortcutEditor();
    EXPECT_EQ(opened.mode(), ShortcutEditor::Mode::New);
    // The target is the file's place under the product folder, not its source path:
    // "C:\Work\app.exe" becomes the product path plus "app.exe".
    EXPECT_EQ(opened.field(F::Target), kProductPath + displayText(row.file));
    EXPECT_TRUE(opened.isReadOnly(F::Target));
    EXPECT_EQ(opened.field(F::Name), row.proposed);
    EXPECT_EQ(opened.field(F::Folder), kProductPath);
    EXPECT_FALSE(opened.isReadOnly(F::Folder));
    // Text proposed by the command does not count as a change, so closing right away would not
    // ask.
    EXPECT_FALSE(opened.changesMark());
  }
}

TEST_F(Shortcuts, EditingFillsTheFieldsFromTheEntryOfTheCurrentRow) {
  const std::string entry =
      makeShortcutEntry({kProductPath + "app.exe", "app.lnk", kProductPath, "-x", "Описание"});
  fill(product(), {"C:\\a.exe", entry});
  selectRows({1});
  editShortcut(editor);
  ShortcutEditor& opened = ui.lastShortcutEditor();
  EXPECT_EQ(opened.mode(), ShortcutEditor::Mode::Edit);
  EXPECT_EQ(opened.editedFolder(), &product());
  // The position is the index in the folder's items; saving needs it to remove the old entry.
  EXPECT_EQ(opened.editedPosition(), 1u);
  EXPECT_EQ((Lines{opened.field(F::Target), opened.field(F::Name), opened.field(F::Folder),
                   opened.field(F::Parameters), opened.field(F::Description)}),
            (Lines{kProductPath + "app.exe", "app.lnk", kProductPath, "-x", "Описание"}));
  // The reverse of a shortcut made for a file: here the folder is locked against typing and the
  // target is free.
  EXPECT_TRUE(opened.isReadOnly(F::Folder));
  EXPECT_FALSE(opened.isReadOnly(F::Target));
  EXPECT_FALSE(opened.changesMark());
}

// --- Typing filter and marks -----------------------------------------------------------------

TEST_F(Shortcuts, TypingFilterRemovesRefusedCharactersAtTheEndOnly) {
  // typed is what the window passes in, kept is what setField() must both return and hold.
  struct Case {
    F field;
    const char* typed;
    const char* kept;
  };
  // The refused characters depend on the field. A target keeps colons and both slashes, a folder
  // keeps the colon and backslash but loses "/", and a name loses all of them. Parameters and
  // descriptions keep everything tried here. For "ab?:<" the "<" goes first, then ":", then "?",
  // which leaves "ab".
  const Case cases[] = {
      {F::Name, "app:", "app"},
      {F::Target, "C:", "C:"},
      {F::Target, "a\\", "a\\"},
      {F::Target, "a/", "a/"},
      {F::Target, "a|", "a"},
      {F::Name, "a/", "a"},
      {F::Name, "a\\", "a"},
      {F::Name, "a\"", "a"},
      {F::Folder, "a:", "a:"},
      {F::Folder, "a\\", "a\\"},
      {F::Folder, "a/", "a"},
      {F::Folder, "a*", "a"},
      {F::Parameters, "/x:\"*?\"", "/x:\"*?\""},
      {F::Description, "что?", "что?"},
      {F::Name, "a:b", "a:b"},   // a refused character inside stays
      {F::Name, "ab?:<", "ab"},  // each removal looks at the new last character
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.typed);
    // A fresh editor for each row, so the change mark is set by this row's typing alone.
    ShortcutEditor& opened = openNew(product());
    EXPECT_EQ(opened.setField(row.field, row.typed), row.kept);
    EXPECT_EQ(opened.field(row.field), row.kept);
    EXPECT_TRUE(opened.changesMark());
  }
}

TEST_F(Shortcuts, CloseAsksOnlyAfterAChange) {
  ShortcutEditor& opened = openNew(product());
  type(opened, F::Folder, kProductPath);  // the window showing what the editor holds
  EXPECT_TRUE(opened.requestClose());
  EXPECT_TRUE(ui.questions.empty());

  type(opened, F::Description, "x");
  // No keeps the editor open and the change mark set, so the second request asks again and the Yes
  // closes it.
  ui.yesNoAnswers = {false, true};
  EXPECT_FALSE(opened.requestClose());
  EXPECT_TRUE(opened.requestClose());
  EXPECT_EQ(ui.questions,
            (std::vector<ShownText>(
                2, {"Сделанные изменения не сохранятся. Точно закрыть?", "Подтверждение"})));
  EXPECT_TRUE(product().items.empty());
  EXPECT_FALSE(editor.modified());
}

// --- Save ------------------------------------------------------------------------------------

TEST_F(Shortcuts, SaveAppendsANewShortcutNamedWithLnk) {
  fill(product(), {"C:\\a.exe"});
  ShortcutEditor& opened = openNew(product());
  type(opened, F::Target, kProductPath + "a.exe");
  type(opened, F::Name, "app");
  EXPECT_TRUE(opened.save());
  // Five fields stand between six "?link?" marks: target, name, folder, parameters, description.
  // The last two are empty, which is why three marks end the entry in a row.
  EXPECT_EQ(product().items,
            (Lines{"C:\\a.exe", "?link?" + kProductPath + "a.exe?link?app.lnk?link?" +
                                    kProductPath + "?link??link??link?"}));
  EXPECT_EQ(editor.fileListRows(), (Lines{"a.exe", "app.lnk"}));
  EXPECT_EQ(editor.entryCountText(), "2");
  EXPECT_TRUE(editor.modified());
}

// "App.LNK" does not end in ".lnk" when case counts, so the ending is added once more.
TEST_F(Shortcuts, LnkIsComparedExactly) {
  ShortcutEditor& opened = openNew(product());
  type(opened, F::Target, "t");
  type(opened, F::Name, "App.LNK");
  ASSERT_TRUE(opened.save());
  EXPECT_EQ(names(product()), Lines{"App.LNK.lnk"});
}

TEST_F(Shortcuts, SaveNeedsTheFirstThreeFields) {
  // Each round fills the fields and empties one of them. Parameters and description stay empty in
  // other tests that save, so they are optional.
  for (const F emptied : {F::Target, F::Name, F::Folder}) {
    ShortcutEditor& opened = openNew(product());
    type(opened, F::Target, "t");
    type(opened, F::Name, "n");
    type(opened, emptied, "");
    EXPECT_FALSE(opened.save());
  }
  EXPECT_EQ(ui.errors, Lines(3, "Первые 3 поля обязательны для заполнения"));
  EXPECT_TRUE(product().items.empty());
  EXPECT_FALSE(editor.modified());
}

TEST_F(Shortcuts, TextCodePage1251CannotHoldIsRefusedAsTypedAndNeverSaved) {
  ShortcutEditor& opened = openNew(product());
  type(opened, F::Target, "t");
  type(opened, F::Name, "n.lnk");
  type(opened, F::Description, "Ярлык");
  // The refused text is dropped as a whole and the field returns to its previous value, instead of
  // keeping the characters that fit.
  EXPECT_EQ(opened.setField(F::Description, "快捷方式"), "Ярлык");
  EXPECT_EQ(ui.errors, Lines{*unencodableTextRefusal("Описание", "快捷方式")});
  EXPECT_TRUE(product().items.empty());
  EXPECT_FALSE(editor.modified());
  // The save takes what the field kept.
  EXPECT_TRUE(opened.save());
  EXPECT_EQ(ui.errors.size(), 1u);
  ASSERT_EQ(product().items.size(), 1u);
  EXPECT_EQ(shortcutFields(product().items[0]).description, "Ярлык");
}

TEST_F(Shortcuts, SameNameAsksToOverwrite) {
  for (const bool overwrite : {true, false}) {
    SCOPED_TRACE(overwrite);
    product().items = {productShortcut("app.lnk"), "C:\\b.txt"};
    ShortcutEditor& opened = openNew(product());
    type(opened, F::Target, "new.exe");
    // Names clash regardless of case, although the ".lnk" ending is compared exactly.
    type(opened, F::Name, "App.lnk");
    // The same UI serves both rounds, so the question of the first one has to be removed.
    ui.questions.clear();
    ui.yesNoAnswers = {overwrite};
    EXPECT_EQ(opened.save(), overwrite);
    EXPECT_EQ(
        ui.questions,
        (std::vector<ShownText>{{"Такой ярлык уже есть в папке. Перезаписать?", "Подтверждение"}}));
    if (overwrite) {
      // The old entry at 0 is removed and the new one is appended, so "b.txt" moves to 0 and the
      // shortcut, in its new spelling, stands at 1.
      EXPECT_EQ(names(product()), (Lines{"b.txt", "App.lnk"}));
      EXPECT_EQ(shortcutFields(product().items[1]).target, "new.exe");
    } else {
      EXPECT_EQ(product().items, (Lines{productShortcut("app.lnk"), "C:\\b.txt"}));
      // After a No the editor keeps what was typed, so the user can choose another name.
      EXPECT_EQ(opened.field(F::Name), "App.lnk");
    }
    EXPECT_EQ(editor.fileListRows(), names(product()));
  }
}

// The edited entry is not a clash with itself, so no question is asked. It is still removed and
// appended: a, b, c becomes b, c, a.
TEST_F(Shortcuts, EditedShortcutSavedUnchangedMovesToTheEnd) {
  fill(product(), {productShortcut("a.lnk"), "C:\\b.txt", "C:\\c.txt"});
  ShortcutEditor& opened = openEdit(product(), 0);
  EXPECT_TRUE(opened.save());
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(product().items, (Lines{"C:\\b.txt", "C:\\c.txt", productShortcut("a.lnk")}));
  EXPECT_EQ(editor.fileListRows(), (Lines{"b.txt", "c.txt", "a.lnk"}));
  EXPECT_TRUE(editor.modified());
}

// The question has to come before any removal; otherwise a No would already have cost one of the
// two entries.
TEST_F(Shortcuts, EditRenamedOntoAnotherShortcutAndRefusedKeepsBoth) {
  fill(product(), {productShortcut("a.lnk"), productShortcut("b.lnk")});
  ShortcutEditor& opened = openEdit(product(), 1);
  type(opened, F::Name, "A.lnk");
  ui.yesNoAnswers = {false};
  EXPECT_FALSE(opened.save());
  EXPECT_EQ(product().items, (Lines{productShortcut("a.lnk"), productShortcut("b.lnk")}));
  EXPECT_FALSE(editor.modified());
}

// Two entries go: the clash at 0 and the edited one at 2. Removing index 0 first moves the edited
// entry to 1, so its old position would no longer find it. "keep.txt" between them shows that
// neither removal hits the wrong entry.
TEST_F(Shortcuts, OverwritingAShortcutBeforeTheEditedOneRemovesTheRightEntries) {
  fill(product(), {productShortcut("a.lnk"), "C:\\keep.txt", productShortcut("c.lnk")});
  ShortcutEditor& opened = openEdit(product(), 2);
  type(opened, F::Name, "A.lnk");
  ui.yesNoAnswers = {true};
  EXPECT_TRUE(opened.save());
  EXPECT_EQ(names(product()), (Lines{"keep.txt", "A.lnk"}));
  EXPECT_EQ(editor.fileListRows(), names(product()));
}

TEST_F(Shortcuts, PickedFolderReceivesTheEditedShortcutAndBecomesSelected) {
  // An entry already in the target folder shows that the moved shortcut is appended after it.
  addEntry(company(), "C:\\x.txt");
  fill(product(), {"C:\\b.txt", productShortcut("a.lnk")});
  ShortcutEditor& opened = openEdit(product(), 1);
  // A picked folder gets past the lock on typing: it changes the read-only folder field and sets
  // both marks.
  opened.folderPicked(1, "Моя компания\\");
  EXPECT_EQ(opened.field(F::Folder), "Моя компания\\");
  EXPECT_TRUE(opened.folderPickedMark());
  EXPECT_TRUE(opened.changesMark());

  EXPECT_TRUE(opened.save());
  EXPECT_EQ(product().items, Lines{"C:\\b.txt"});
  EXPECT_EQ(company().items,
            (Lines{"C:\\x.txt", shortcut(kProductPath + "app.exe", "a.lnk", "Моя компания\\")}));
  // The selection follows the shortcut, so the list shows the receiving folder and not the one the
  // edit started in.
  EXPECT_EQ(editor.selectedFolder(), &company());
  EXPECT_EQ(editor.fileListRows(), (Lines{"x.txt", "a.lnk"}));
}

}  // namespace
}  // namespace qm::editor
