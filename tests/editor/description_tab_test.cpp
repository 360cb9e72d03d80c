/*
 * Checks the two text memos and the default folder of the description tab. Text clean-up and file
 * decoding are tested as plain functions first, then through an editor whose dialogs are answered
 * from a script. Answers are queued before the command that consumes them, and afterwards the
 * tests look at the fields, the modified flag and what the dialogs were asked to show. A memo
 * reaches the project's settings only when the tab is left, so most checks read the tab's fields
 * instead.
 */
#include "editor/description_tab.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "base/text.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor {
namespace {

TEST(WithoutEmptyLines, RemovesOnlyLinesOfZeroLength) {
  struct Case {
    const char* memo;
    const char* kept;
  };
  // Kept lines are written back with CR LF, including a last line that had no break: "a\n\nb\r\rc"
  // splits into a, empty, b, empty, c and becomes three lines. A text of empty lines only becomes
  // empty.
  const Case cases[] = {
      {"first\r\n\r\n\r\nlast\r\n", "first\r\nlast\r\n"},
      {"first\r\n \r\nlast\r\n", "first\r\n \r\nlast\r\n"},  // a blank is not empty
      {"\r\n\r\na\r\n", "a\r\n"},
      {"a\r\n\r\n", "a\r\n"},
      {"\r\n", ""},
      {"", ""},
      {"a\n\nb\r\rc", "a\r\nb\r\nc\r\n"},  // a lone LF or CR ends a line as well
      {"no line break", "no line break\r\n"},
  };
  for (const Case& test : cases) {
    // PrintToString escapes CR and LF, so the trace shows which line breaks the failing row has.
    SCOPED_TRACE(::testing::PrintToString(std::string(test.memo)));
    EXPECT_EQ(withoutEmptyLines(test.memo), test.kept);
  }
}

TEST(MemoTextFromFile, ReadsCodePage1251LinesAndStopsAtANul) {
  EXPECT_EQ(memoTextFromFile(text::toCp1251("Лицензия\r\nВторая строка")), "Лицензия\r\nВторая строка\r\n");
  EXPECT_EQ(memoTextFromFile("a\nb\n"), "a\r\nb\r\n");
  // The explicit length of 8 carries the bytes past the NUL into the string. Reading stops there,
  // and the cut line "b" still gets its line break.
  EXPECT_EQ(memoTextFromFile(std::string("a\r\nb\0c\r\n", 8)), "a\r\nb\r\n");
  EXPECT_EQ(memoTextFromFile(""), "");
}

// Gives each test a temporary folder and an editor already showing the description tab, so that a
// later change of tab stores its fields.
class DescriptionTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock value keeps the folders of successive tests apart.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    directory_ = std::filesystem::temp_directory_path() / ("qm-description-" + std::to_string(stamp));
    std::filesystem::create_directories(directory_);
    editor.showTab(Tab::Description);
  }
  void TearDown() override {
    ui.expectScriptUsed();
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    // In C++20 u8string() yields char8_t text, which has to be copied into a std::string before it
    // can serve as a UTF-8 path.
    const std::u8string path = (directory_ / name).u8string();
    const std::string utf8(path.begin(), path.end());
    files::writeFileReplacing(utf8, bytes);
    return utf8;
  }

  // Declared before the editor, which is constructed from it, and therefore destroyed after it.
  ScriptedUi ui;
  Editor editor{ui};

 private:
  std::filesystem::path directory_;
};

TEST_F(DescriptionTabTest, FromFileReplacesTheMemoWithTheFilesCyrillicLines) {
  editor.descriptionFields().licence = "старый текст\r\n";
  editor.descriptionFields().description = "описание\r\n";
  ui.openAnswers.push_back(write("licence.txt", text::toCp1251("Соглашение\r\n\r\nПункт 1")));
  loadMemoFromFile(editor, DescriptionMemo::Licence);

  EXPECT_EQ(ui.openFilters, std::vector<std::string>{"Text Files|*.txt"});
  // Loading keeps the empty line and adds the final break; removing empty lines is a separate
  // command.
  EXPECT_EQ(editor.descriptionFields().licence, "Соглашение\r\n\r\nПункт 1\r\n");
  EXPECT_EQ(editor.descriptionFields().description, "описание\r\n");
  EXPECT_TRUE(editor.modified());

  // Leaving the tab stores the memo as its setting.
  editor.showTab(Tab::Files);
  EXPECT_EQ(editor.project().settings[Setting::Licence], "Соглашение\r\n\r\nПункт 1\r\n");
}

TEST_F(DescriptionTabTest, FromFileThatCannotBeReadOrIsCancelledLeavesTheMemo) {
  editor.descriptionFields().description = "описание\r\n";
  // nullopt stands for a cancelled dialog, which must not be reported as an error.
  ui.openAnswers.push_back(std::nullopt);
  loadMemoFromFile(editor, DescriptionMemo::Description);
  EXPECT_TRUE(ui.errors.empty());

  // The dialog insists on an existing file, but the file may go before it is read.
  ui.openAnswers.push_back(write("gone.txt", "x") + ".missing");
  loadMemoFromFile(editor, DescriptionMemo::Description);
  ASSERT_EQ(ui.errors.size(), 1u);
  // The message has to name the file that could not be read.
  EXPECT_NE(ui.errors[0].find("gone.txt.missing"), std::string::npos) << ui.errors[0];
  EXPECT_EQ(editor.descriptionFields().description, "описание\r\n");
  EXPECT_FALSE(editor.modified());
}

TEST_F(DescriptionTabTest, RemovingEmptyLinesKeepsTheOtherMemoAndMarksOnlyARealChange) {
  editor.descriptionFields().licence = "a\r\n\r\n\r\nb\r\n";
  editor.descriptionFields().description = "c\r\n\r\nd\r\n";
  removeEmptyMemoLines(editor, DescriptionMemo::Licence);
  EXPECT_EQ(editor.descriptionFields().licence, "a\r\nb\r\n");
  EXPECT_EQ(editor.descriptionFields().description, "c\r\n\r\nd\r\n");
  EXPECT_TRUE(editor.modified());

  // A second editor is needed because the first is already marked as modified. Its middle line
  // holds a blank, so nothing is removed and the flag must stay clear.
  Editor unchanged{ui};
  unchanged.descriptionFields().description = "c\r\n \r\nd\r\n";
  removeEmptyMemoLines(unchanged, DescriptionMemo::Description);
  EXPECT_EQ(unchanged.descriptionFields().description, "c\r\n \r\nd\r\n");
  EXPECT_FALSE(unchanged.modified());
}

TEST_F(DescriptionTabTest, TheFolderBrowserFillsTheDefaultFolderOnOkOnly) {
  ui.folderAnswers.push_back(std::nullopt);
  chooseDefaultInstallFolder(editor);
  EXPECT_EQ(editor.descriptionFields().defaultInstallFolder, "%Windows Disk%\\Program Files");
  EXPECT_FALSE(editor.modified());

  ui.folderAnswers.push_back("D:\\Программы");
  chooseDefaultInstallFolder(editor);
  // Both calls show the same two texts, the cancelled one included. The round brackets select the
  // constructor that takes a count and a value.
  EXPECT_EQ(ui.folderBrowsers, (std::vector<ShownText>(2, {"Выберите папку", "Текущая папка"})));
  EXPECT_EQ(editor.descriptionFields().defaultInstallFolder, "D:\\Программы");
  EXPECT_TRUE(editor.modified());
}

}  // namespace
}  // namespace qm::editor
