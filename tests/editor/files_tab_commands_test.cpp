/*
 * Checks which command a released key stands for on the Files tab, then carries one such command
 * through to the project. commandForKey needs only a focus and a key, so the first test is a plain
 * table without an editor. The second runs on the fixture's new project and hands the command it
 * was given to runFilesTabCommand.
 */
#include "editor/files_tab_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/editor/files_tab_fixture.h"

namespace qm::editor {
namespace {

using Command = FilesTabCommand;
constexpr auto kTree = FilesTabFocus::FolderTree;
constexpr auto kList = FilesTabFocus::FileList;

TEST(FilesTabKeys, EachKeyRunsItsCommandOnlyWhereTheFocusIs) {
  struct Case {
    FilesTabFocus focus;
    KeyRelease key;
    std::optional<Command> command;
  };
  // The rows with extra modifiers pin down which flags count. Insert in the tree depends on the
  // first flag alone, while L in the list takes one command for the first flag, another for the
  // second and none for both.
  const Case cases[] = {
      {kTree, {Key::Insert}, Command::NewFolder},
      {kTree, {Key::Insert, false, true, true}, Command::NewFolder},
      {kTree, {Key::Insert, true}, Command::AddFolderFromDisk},
      {kTree, {Key::Insert, true, true}, Command::AddFolderFromDisk},
      {kTree, {Key::Delete}, Command::DeleteFolder},
      {kTree, {Key::Delete, true, false, true}, Command::DeleteFolder},
      {kTree, {Key::R, true}, Command::RenameFolder},
      {kTree, {Key::R}, std::nullopt},
      {kTree, {Key::L, true}, std::nullopt},
      {kTree, {Key::C, true}, std::nullopt},
      {kList, {Key::Insert}, Command::AddFiles},
      {kList, {Key::Insert, true, true, true}, Command::AddFiles},
      {kList, {Key::Delete}, Command::DeleteEntries},
      {kList, {Key::L, true}, Command::ShortcutForCurrentFile},
      {kList, {Key::L, true, false, true}, Command::ShortcutForCurrentFile},
      {kList, {Key::L, false, true}, Command::NewShortcut},
      {kList, {Key::L, true, true}, std::nullopt},
      {kList, {Key::L}, std::nullopt},
      {kList, {Key::C, true}, Command::CopyEntries},
      {kList, {Key::C}, std::nullopt},
      {kList, {Key::V, true}, Command::PasteEntries},
      {kList, {Key::A, true}, Command::SelectAllRows},
      {kList, {Key::A}, std::nullopt},
      {kList, {Key::R, true}, std::nullopt},
      {kList, {Key::Other, true}, std::nullopt},
      {FilesTabFocus::Elsewhere, {Key::Delete}, std::nullopt},
      {FilesTabFocus::Elsewhere, {Key::Insert}, std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "focus " << static_cast<int>(row.focus) << " key "
                                      << static_cast<int>(row.key.key) << " ctrl " << row.key.ctrl
                                      << " alt " << row.key.alt << " shift " << row.key.shift);
    EXPECT_EQ(commandForKey(row.focus, row.key), row.command);
  }
}

using FilesTabKeysOnTheEditor = FilesTabTest;

TEST_F(FilesTabKeysOnTheEditor, DelInTheFolderTreeDeletesTheFolderNotTheSelectedEntries) {
  fill(product(), {"C:\\a.txt"});
  selectRows({0});
  const auto command = commandForKey(kTree, {Key::Delete});
  // Stops the test here, because the optional is dereferenced below.
  ASSERT_TRUE(command);
  ui.yesNoAnswers = {true};
  runFilesTabCommand(editor, system, *command);
  EXPECT_EQ(ui.questions,
            (std::vector<ShownText>{{"Удалить папку Мой продукт?", "Подтверждение"}}));
  // Three folders less the deleted one: the root and Моя компания stay. Deleting the selected
  // entry instead would have left 3.
  EXPECT_EQ(project().folderTree.nodeCount(), 2u);
}

}  // namespace
}  // namespace qm::editor
