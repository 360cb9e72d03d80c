/*
 * Checks the folder picker, which shows a copy of the project's folder tree and answers with a
 * folder's index and its project path. The copy keeps the order of the tree, so an index found in
 * the picker leads to the same folder in the project as long as the tree has not changed
 * meanwhile. A selection is confirmed into either a choice or the text of a refusal. The last test
 * follows a choice into the shortcut editor and from there into the saved entry.
 */
#include "editor/folder_picker.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/shortcut_commands.h"
#include "editor/shortcut_editor.h"
#include "tests/editor/files_tab_fixture.h"

namespace qm::editor {
namespace {

// The new project's folders plus a deeper branch and a token folder after it, so a path must
// skip the deeper siblings on its way back to the root:
//   0 Папка для установки
//   1   Моя компания
//   2     Мой продукт
//   3       Данные
//   4     Документы
//   5   %Start Menu%
class FolderPickerTest : public FilesTabTest {
 protected:
  // The folders are added in the order of their final indexes 3, 4 and 5, so none of them shifts
  // another.
  void SetUp() override {
    Tree& tree = project().folderTree;
    tree.addLastChild(product(), "Данные");
    tree.addLastChild(company(), "Документы");
    tree.addLastChild(root(), "%Start Menu%");
  }
};

TEST_F(FolderPickerTest, CopiesNamesAndNestingInTheFolderTreesOrder) {
  FolderPicker picker(project().folderTree);
  std::vector<std::string> lines;
  for (const FolderCopyNode& node : picker.nodes()) lines.push_back(std::string(node.depth, '-') + node.name);
  EXPECT_EQ(lines, (std::vector<std::string>{"Папка для установки", "-Моя компания", "--Мой продукт",
                                             "---Данные", "--Документы", "-%Start Menu%"}));
  EXPECT_EQ(picker.mode(), FolderPickerMode::None);

  // The copy is taken once: a folder added afterwards is not in it.
  project().folderTree.addLastChild(root(), "Позже");
  EXPECT_EQ(picker.nodes().size(), 6u);
}

TEST_F(FolderPickerTest, OkGivesTheProjectPathOfAFolderAndRefusesTheRootAndNoSelection) {
  FolderPicker picker(project().folderTree);
  struct Case {
    std::optional<std::size_t> selected;
    std::optional<std::string> path;  // nothing: refused
    std::string refusal;
  };
  const Case cases[] = {
      {1, "Моя компания\\", ""},
      {2, "Моя компания\\Мой продукт\\", ""},
      {3, "Моя компания\\Мой продукт\\Данные\\", ""},
      {4, "Моя компания\\Документы\\", ""},
      {5, "%Start Menu%\\", ""},
      {0, std::nullopt, "Эту папку нельзя выбрать"},
      {std::nullopt, std::nullopt, "Выберите папку"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.selected ? std::to_string(*test.selected) : "nothing selected");
    const FolderPickerAnswer answer = picker.confirm(test.selected);
    if (test.path) {
      ASSERT_TRUE(answer.choice.has_value());
      EXPECT_EQ(*answer.choice, (FolderChoice{*test.selected, *test.path}));
      // The index is the folder tree's own: it finds the folder the copy shows.
      EXPECT_EQ(projectPath(*project().folderTree.nodeAt(*test.selected)), *test.path);
    } else {
      EXPECT_FALSE(answer.choice.has_value());
      EXPECT_EQ(answer.refusal, test.refusal);
    }
  }
}

TEST_F(FolderPickerTest, TheRootShowsTheInstallRootImageAndFoldersOpenAndClose) {
  FolderPicker picker(project().folderTree);
  EXPECT_EQ(picker.imageOf(0), kImageInstallRoot);
  EXPECT_EQ(picker.imageOf(2), kImageFolder);
  EXPECT_EQ(picker.imageAfterToggle(2, true), kImageOpenFolder);
  EXPECT_EQ(picker.imageAfterToggle(2, false), kImageFolder);
  EXPECT_EQ(picker.imageAfterToggle(0, true), kImageInstallRoot);
  EXPECT_EQ(picker.imageAfterToggle(0, false), kImageInstallRoot);
}

TEST_F(FolderPickerTest, TheCopyAsATreeHasTheSameNodesClosedAndTheirIndexes) {
  FolderPicker picker(project().folderTree);
  Tree& copy = picker.folderCopy();
  // The loop looks up every index in both, so a difference in size must stop the test first.
  ASSERT_EQ(copy.nodeCount(), picker.nodes().size());
  // Nothing is preselected, which is the case that confirm answers with a request to choose a
  // folder.
  EXPECT_EQ(copy.selected(), nullptr);
  for (std::size_t index = 0; index < picker.nodes().size(); ++index) {
    SCOPED_TRACE(index);
    Node& copied = *copy.nodeAt(index);
    const Node& original = *project().folderTree.nodeAt(index);
    EXPECT_EQ(copied.name, original.name);
    EXPECT_EQ(copied.children.size(), original.children.size());
    // The nodes are separate, so opening a folder in the picker does not open it in the project's
    // own tree.
    EXPECT_NE(&copied, &original);
    EXPECT_FALSE(copied.expanded);
    EXPECT_EQ(copied.image, picker.imageOf(index));
    EXPECT_EQ(copied.selectedImage, picker.imageOf(index));
    EXPECT_EQ(picker.indexOf(copied), index);
  }
  // Only nodes of the copy have an index here. A node of the project's tree is rejected with an
  // exception even though the copy has one of the same name.
  EXPECT_THROW(picker.indexOf(product()), std::logic_error);

  // Opened and closed, a node keeps its state and shows the image of that state.
  for (const std::size_t index : {std::size_t{0}, std::size_t{3}}) {
    Node& copied = *copy.nodeAt(index);
    for (const bool expanded : {true, false}) {
      picker.setExpanded(copied, expanded);
      EXPECT_EQ(copied.expanded, expanded);
      EXPECT_EQ(copied.image, picker.imageAfterToggle(index, expanded));
      EXPECT_EQ(copied.selectedImage, copied.image);
    }
  }
}

TEST_F(FolderPickerTest, TheShortcutEditorsPickerSavesTheShortcutIntoThePickedFolder) {
  // The shortcut is begun in Моя компания, so that the folder picked later has to override the
  // place where it started.
  select(company());
  newShortcut(editor);
  ShortcutEditor& shortcutEditor = ui.lastShortcutEditor();
  shortcutEditor.setField(ShortcutField::Target, "Моя компания\\app.exe");
  shortcutEditor.setField(ShortcutField::Name, "app");

  const auto picker = shortcutEditor.folderPicker();
  // The mode comes from the shortcut editor; a picker built straight from the tree has None.
  EXPECT_EQ(picker->mode(), FolderPickerMode::ShortcutFolder);
  const FolderPickerAnswer answer = picker->confirm(5);
  ASSERT_TRUE(answer.choice.has_value());
  // Both halves of the choice are handed over, the index and the path, and the path appears in the
  // folder field.
  shortcutEditor.folderPicked(answer.choice->absoluteIndex, answer.choice->projectPath);
  EXPECT_EQ(shortcutEditor.field(ShortcutField::Folder), "%Start Menu%\\");

  EXPECT_TRUE(shortcutEditor.save());
  Node& startMenu = *project().folderTree.nodeAt(5);
  // Saving also selects the picked folder, so the new entry is in the list the user then sees.
  EXPECT_EQ(editor.selectedFolder(), &startMenu);
  ASSERT_EQ(startMenu.items.size(), 1u);
  EXPECT_EQ(displayText(startMenu.items.front()), "app.lnk");
  EXPECT_TRUE(company().items.empty());
}

}  // namespace
}  // namespace qm::editor
