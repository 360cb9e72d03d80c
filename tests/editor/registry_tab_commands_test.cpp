/*
 * Checks how the registry tab turns key releases into commands and commands into calls of the
 * registry handlers. registryCommandForKey picks a command from the focused control and the key
 * with its modifiers, and runRegistryTabCommand carries it out on the editor; the two are tested
 * apart, the first as a plain table without an editor. The fixture then runs one session in which
 * the steps work on the key, rows and clipboard that earlier steps have left, so their order
 * matters.
 */
#include "editor/registry_tab_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editor/registry_commands.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor {
namespace {

using Command = RegistryTabCommand;
using Lines = std::vector<std::string>;
constexpr auto kTree = RegistryTabFocus::KeyTree;
constexpr auto kList = RegistryTabFocus::ValueList;

TEST(RegistryTabKeys, EachKeyRunsItsCommandOnlyWhereTheFocusIs) {
  // Focus decides what a key means: Ctrl+R renames a key in the tree and a value in the list. Ctrl
  // is the only modifier a row ever needs, and extra Alt or Shift changes nothing. Modifiers left
  // out of a row count as not pressed.
  struct Case {
    RegistryTabFocus focus;
    KeyRelease key;
    std::optional<Command> command;
  };
  // KeyRelease: key, ctrl, alt, shift.
  const Case cases[] = {
      // The key tree: Ins and Del with any modifiers, R only with Ctrl.
      {kTree, {Key::Insert}, Command::NewKey},
      {kTree, {Key::Insert, true, true, true}, Command::NewKey},
      {kTree, {Key::Delete}, Command::DeleteKey},
      {kTree, {Key::Delete, true, false, true}, Command::DeleteKey},
      {kTree, {Key::R, true}, Command::RenameKey},
      {kTree, {Key::R, true, true}, Command::RenameKey},
      {kTree, {Key::R}, std::nullopt},
      {kTree, {Key::R, false, true}, std::nullopt},
      {kTree, {Key::S, true}, std::nullopt},
      {kTree, {Key::D, true}, std::nullopt},
      {kTree, {Key::C, true}, std::nullopt},
      {kTree, {Key::V, true}, std::nullopt},
      {kTree, {Key::A, true}, std::nullopt},
      // The value list: every letter with Ctrl, Del with any modifiers, no Ins.
      {kList, {Key::S, true}, Command::NewStringValue},
      {kList, {Key::S, true, true, true}, Command::NewStringValue},
      {kList, {Key::S}, std::nullopt},
      {kList, {Key::S, false, true}, std::nullopt},
      {kList, {Key::D, true}, Command::NewDwordValue},
      {kList, {Key::D}, std::nullopt},
      {kList, {Key::R, true}, Command::RenameValue},
      {kList, {Key::R}, std::nullopt},
      {kList, {Key::Delete}, Command::DeleteValues},
      {kList, {Key::Delete, true, true, true}, Command::DeleteValues},
      {kList, {Key::C, true}, Command::CopyValues},
      {kList, {Key::C}, std::nullopt},
      {kList, {Key::V, true}, Command::PasteValues},
      {kList, {Key::V, false, false, true}, std::nullopt},
      {kList, {Key::A, true}, Command::SelectAllValues},
      {kList, {Key::A}, std::nullopt},
      {kList, {Key::Insert}, std::nullopt},
      {kList, {Key::Insert, true}, std::nullopt},
      {kList, {Key::L, true}, std::nullopt},
      {kList, {Key::Other, true}, std::nullopt},
      {RegistryTabFocus::Elsewhere, {Key::Delete}, std::nullopt},
      {RegistryTabFocus::Elsewhere, {Key::Insert}, std::nullopt},
      {RegistryTabFocus::Elsewhere, {Key::S, true}, std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "focus " << static_cast<int>(row.focus) << " key "
                                      << static_cast<int>(row.key.key) << " ctrl " << row.key.ctrl
                                      << " alt " << row.key.alt << " shift " << row.key.shift);
    EXPECT_EQ(registryCommandForKey(row.focus, row.key), row.command);
  }
}

TEST(RegistryTabKeys, OnlyTheKeyCommandsChangeTheTree) {
  const std::vector<Command> treeCommands = {Command::NewKey, Command::RenameKey,
                                             Command::DeleteKey};
  // Walks the commands by number, so SelectAllValues has to stay the last enumerator; one added
  // behind it would not be reached.
  for (int index = 0; index <= static_cast<int>(Command::SelectAllValues); ++index) {
    const auto command = static_cast<Command>(index);
    const bool expected =
        std::find(treeCommands.begin(), treeCommands.end(), command) != treeCommands.end();
    EXPECT_EQ(changesKeyTree(command), expected) << index;
  }
}

class RegistryTabCommands : public ::testing::Test {
 protected:
  void TearDown() override { ui.expectScriptUsed(); }

  Node& currentUser() { return editor.project().keyAt(2); }
  Lines shownRows() const {
    Lines lines;
    for (const ValueRow& row : valueListRows(editor))
      lines.push_back(row.name + " = " + row.data + " (" + row.type + ")");
    return lines;
  }
  void run(Command command) { runRegistryTabCommand(editor, command); }

  ScriptedUi ui;
  Editor editor{ui};
};

// Every command reaches its handler: a session of the tab run through the table alone.
TEST_F(RegistryTabCommands, TheTableRunsEachCommandsHandler) {
  selectKey(editor, &currentUser());
  run(Command::NewKey);
  // The new key is left selected, so the commands that follow act on it without another selectKey.
  Node* key = editor.project().keyTree.selected();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->name, "Новый(0)");

  ui.inputAnswers = {"Vendor"};
  run(Command::RenameKey);
  EXPECT_EQ(key->name, "Vendor");

  run(Command::NewStringValue);
  run(Command::NewDwordValue);
  EXPECT_EQ(shownRows(), (Lines{"Новый(0) =  (string)", "Новый(1) = 0 (dword)"}));

  // Row 1 is the dword. An edited value goes last, and this one already is, so the order stays;
  // renaming row 0 further down does swap the two.
  setValueRowSelection(editor, {1});
  ui.inputAnswers = {"-5"};
  run(Command::EditData);
  EXPECT_EQ(shownRows(), (Lines{"Новый(0) =  (string)", "Новый(1) = -5 (dword)"}));

  setValueRowSelection(editor, {0});
  ui.inputAnswers = {"Path"};
  run(Command::RenameValue);
  EXPECT_EQ(shownRows(), (Lines{"Новый(1) = -5 (dword)", "Path =  (string)"}));

  run(Command::SelectAllValues);
  EXPECT_EQ(selectedValueRows(editor), (std::vector<std::size_t>{0, 1}));
  // Fills the clipboard with a real copy, so that the paste after the delete shows it was emptied,
  // not that it never held anything.
  run(Command::CopyValues);
  EXPECT_EQ(editor.registryClipboard().rows, "0,1,.");

  ui.yesNoAnswers = {true};  // "Удалить выбранные элементы?"
  run(Command::DeleteValues);
  EXPECT_TRUE(shownRows().empty());
  // The delete emptied the clipboard.
  run(Command::PasteValues);
  EXPECT_EQ(ui.errors, Lines{"Нет файлов для вставки"});

  ui.yesNoAnswers = {true};  // "Удалить ветку Vendor?"
  run(Command::DeleteKey);
  EXPECT_TRUE(currentUser().children.empty());
  EXPECT_EQ(editor.project().keyTree.selected(), &editor.project().keyTree.root());
  // Checked as fatal because the next line reads element 1. Two questions in all: the refused
  // paste asked nothing.
  ASSERT_EQ(ui.questions.size(), 2u);
  EXPECT_EQ(ui.questions[1].text, "Удалить ветку Vendor?");
}

// The clipboard names its key by absolute index. Every command that shifts indices empties it,
// so its key is always there; a paste that finds no key there all the same has nothing to paste
// and changes nothing.
TEST_F(RegistryTabCommands, APasteWhoseSourceKeyIsGoneHasNothingToPaste) {
  Node& target = editor.project().keyTree.addLastChild(currentUser(), "Target");
  selectKey(editor, &target);
  // The tree has seven nodes with Target, so 99 names none, and x is no number. The long one is
  // ten times 2 to the power of 64: in 64 bits it would wrap to 0 and pass for a real index.
  for (const std::string sourceKey : {"99", "x", "184467440737095516160"}) {
    SCOPED_TRACE(sourceKey);
    // The rows part is well formed, so the source key is the only reason for the refusal.
    editor.registryClipboard() = {sourceKey, "0,."};
    ui.errors.clear();
    run(Command::PasteValues);
    EXPECT_EQ(ui.errors, Lines{"Нет файлов для вставки"});
    EXPECT_TRUE(target.items.empty());
    EXPECT_FALSE(editor.modified());
  }
}

}  // namespace
}  // namespace qm::editor
