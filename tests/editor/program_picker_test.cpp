#include "editor/program_picker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/properties_tab.h"
#include "tests/editor/files_tab_fixture.h"

namespace qm::editor {
namespace {

// The new project's folders with a deeper branch before a token folder, each with entries:
//   0 Папка для установки
//   1   Моя компания            readme.txt
//   2     Мой продукт           app.exe, shortcut app.lnk
//   3       Данные
//   4   %Start Menu%            tool.exe
class ProgramPickerTest : public FilesTabTest {
 protected:
  void SetUp() override {
    Tree& tree = project().folderTree;
    tree.addLastChild(product(), "Данные");
    Node& startMenu = tree.addLastChild(root(), "%Start Menu%");
    addEntry(company(), "C:\\Work\\readme.txt");
    addEntry(product(), "C:\\Work\\bin\\app.exe");
    addEntry(product(), shortcut("Моя компания\\Мой продукт\\app.exe", "app.lnk", "Моя компания\\Мой продукт\\"));
    addEntry(startMenu, "D:\\tool.exe");
  }
};

TEST_F(ProgramPickerTest, ListsTheEntriesOfTheFolderWithTheSameAbsoluteIndex) {
  ProgramPicker picker(project().folderTree);
  ASSERT_EQ(picker.nodes().size(), 5u);
  struct Case {
    std::optional<std::size_t> selected;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {2, {"app.exe", "app.lnk"}},
      {1, {"readme.txt"}},
      {4, {"tool.exe"}},
      {3, {}},
      {0, {}},             // the root holds no entries, whatever its record says
      {9, {}},             // an index the folder tree lacks
      {std::nullopt, {}},  // nothing selected
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.selected ? std::to_string(*test.selected) : "nothing selected");
    picker.showFolder(test.selected);
    EXPECT_EQ(picker.rows(), test.rows);
  }
}

TEST_F(ProgramPickerTest, OkGivesTheFoldersProjectPathAndTheRowOrRefuses) {
  ProgramPicker picker(project().folderTree);
  picker.showFolder(2);
  EXPECT_EQ(picker.confirm(2, 0).program, "Моя компания\\Мой продукт\\app.exe");
  // A shortcut row gives the shortcut's name the same way.
  EXPECT_EQ(picker.confirm(2, 1).program, "Моя компания\\Мой продукт\\app.lnk");
  picker.showFolder(4);
  EXPECT_EQ(picker.confirm(4, 0).program, "%Start Menu%\\tool.exe");

  struct Refusal {
    std::optional<std::size_t> listed;  // the folder last selected in the tree
    std::optional<std::size_t> folder;  // the folder selected when "OK" is pressed
    std::optional<std::size_t> row;
    std::string message;
  };
  const Refusal refusals[] = {
      {2, 2, std::nullopt, "Выберите файл"},
      {2, 2, 5, "Выберите файл"},  // past the last row
      {0, 0, 0, "Выберите файл"},  // the root lists nothing
      {2, std::nullopt, 0, "Выберите папку"},
      // The list still holds another folder's rows: they are no row of the selected folder.
      {2, 0, 0, "Выберите файл"},
      {2, 1, 0, "Выберите файл"},
  };
  for (const Refusal& test : refusals) {
    SCOPED_TRACE(::testing::Message() << "folder " << test.folder.value_or(99) << " row " << test.row.value_or(99));
    picker.showFolder(test.listed);
    const ProgramPickerAnswer answer = picker.confirm(test.folder, test.row);
    EXPECT_FALSE(answer.program.has_value());
    EXPECT_EQ(answer.refusal, test.message);
  }
}

TEST_F(ProgramPickerTest, ThePickedProgramGoesIntoTheFieldAndIsStoredWithItsOption) {
  editor.showTab(Tab::Properties);
  auto picker = programPickerFor(editor);
  picker->showFolder(2);
  programPicked(editor, *picker->confirm(2, 0).program);
  EXPECT_EQ(editor.propertiesFields().programToStart, "Моя компания\\Мой продукт\\app.exe");
  EXPECT_TRUE(editor.modified());

  checkBoxClick(editor, Flag::RunProgram, true);
  editor.showTab(Tab::Files);
  EXPECT_EQ(project().settings[Setting::Flags], ".7.");
  EXPECT_EQ(project().settings[Setting::ProgramToStart], "Моя компания\\Мой продукт\\app.exe");
}

}  // namespace
}  // namespace qm::editor
