/*
 * Drives the Properties tab through the functions behind its controls and checks the tab's fields
 * and the project settings. Clicks, dialogs and folder pickers change the fields first; the tests
 * read the settings after switching to another tab, which stores the fields. The ui object stands
 * in for the user: it answers open dialogs from a queue and records the dialogs and help texts it
 * was asked to show.
 */
#include "editor/properties_tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor/files_tab_fixture.h"

namespace qm::editor {
namespace {

class PropertiesTabTest : public FilesTabTest {
 protected:
  void SetUp() override { editor.showTab(Tab::Properties); }
  // Returned by reference so that a test can also write a field directly, as if the user had typed
  // into it.
  PropertiesFields& fields() { return editor.propertiesFields(); }
};

TEST_F(PropertiesTabTest, UntickingRunProgramUnticksItsConfirmationAndEveryClickMarksModified) {
  checkBoxClick(editor, Flag::RunProgram, true);
  EXPECT_TRUE(editor.modified());
  checkBoxClick(editor, Flag::ConfirmRunProgram, true);
  EXPECT_TRUE(dependentsEnabled(fields(), Flag::RunProgram));

  checkBoxClick(editor, Flag::RunProgram, false);
  EXPECT_FALSE(fields().box(Flag::ConfirmRunProgram));
  EXPECT_FALSE(dependentsEnabled(fields(), Flag::RunProgram));

  // Unticking another option keeps its path, which is then not stored.
  checkBoxClick(editor, Flag::Music, true);
  fields().music = "C:\\music.mp3";
  checkBoxClick(editor, Flag::Music, false);
  EXPECT_EQ(fields().music, "C:\\music.mp3");
  // Leaving the tab stores the fields. Music is unticked by now, so its setting stays empty
  // although the field still holds the path, and with no box ticked the flags are empty too.
  editor.showTab(Tab::Files);
  EXPECT_EQ(project().settings[Setting::Music], "");
  EXPECT_EQ(project().settings[Setting::Flags], "");
}

TEST_F(PropertiesTabTest, PictureDialogIsSharedMusicHasItsOwnAndShowingTheTabForgetsBoth) {
  // One answer is used per dialog, in this order; nullopt stands for a cancelled dialog.
  ui.openAnswers = {"C:\\bk.jpg", "C:\\setup.bmp", std::nullopt, "C:\\music.wav"};
  chooseFullScreenPicture(editor);
  chooseSetupWindowPicture(editor);
  chooseSetupWindowPicture(editor);  // cancelled: the field keeps the earlier choice
  chooseMusic(editor);
  const std::string picture = "bmp,jpg|*.bmp;*.jpg;*.jpeg";
  const std::string music = "wav,mp3,wma|*.wav;*.mp3;*.wma";
  // The third column is the file the dialog starts from. Both picture buttons share it, so the
  // setup window's first dialog starts from the full-screen picture just chosen. The music dialog
  // ignores the pictures and starts empty.
  EXPECT_EQ(ui.titledOpenDialogs, (std::vector<std::vector<std::string>>{
                                      {"Выберите картинку", picture, ""},
                                      {"Выберите картинку", picture, "C:\\bk.jpg"},
                                      {"Выберите картинку", picture, "C:\\setup.bmp"},
                                      {"Выберите музыкальный файл", music, ""}}));
  EXPECT_EQ(fields().fullScreenPicture, "C:\\bk.jpg");
  EXPECT_EQ(fields().setupWindowPicture, "C:\\setup.bmp");
  EXPECT_EQ(fields().music, "C:\\music.wav");

  // Going to another tab and back clears the remembered files, so the next two dialogs, at
  // positions 4 and 5 of the record, start empty again.
  editor.showTab(Tab::Description);
  editor.showTab(Tab::Properties);
  ui.openAnswers = {std::nullopt, std::nullopt};
  chooseFullScreenPicture(editor);
  chooseMusic(editor);
  EXPECT_EQ(ui.titledOpenDialogs[4][2], "");
  EXPECT_EQ(ui.titledOpenDialogs[5][2], "");
}

TEST_F(PropertiesTabTest, FolderPickersOfModesTwoAndThreeFillTheUninstallFieldsThatAreStored) {
  // The new folder follows the three default ones, so it has index 3, the number passed to the
  // second picker's confirm below.
  project().folderTree.addLastChild(root(), "%Start Menu%");
  auto folderPicker = uninstallFolderPicker(editor);
  EXPECT_EQ(folderPicker->mode(), FolderPickerMode::UninstallFolder);
  // The mode decides which field receives the path, which is why it is passed along with the
  // choice.
  uninstallFolderPicked(editor, folderPicker->mode(), *folderPicker->confirm(2).choice);
  auto shortcutPicker = uninstallShortcutFolderPicker(editor);
  EXPECT_EQ(shortcutPicker->mode(), FolderPickerMode::UninstallShortcutFolder);
  uninstallFolderPicked(editor, shortcutPicker->mode(), *shortcutPicker->confirm(3).choice);
  EXPECT_EQ(fields().uninstallFolder, "Моя компания\\Мой продукт\\");
  EXPECT_EQ(fields().uninstallShortcutFolder, "%Start Menu%\\");
  EXPECT_TRUE(editor.modified());
  // The shortcut editor's mode writes nothing into the Properties tab.
  uninstallFolderPicked(editor, FolderPickerMode::ShortcutFolder, {1, "Моя компания\\"});
  EXPECT_EQ(fields().uninstallFolder, "Моя компания\\Мой продукт\\");

  // The option is ticked before the tab is left, so its flag is stored together with both folders.
  checkBoxClick(editor, Flag::Uninstall, true);
  editor.showTab(Tab::Files);
  EXPECT_EQ(project().settings[Setting::Flags], ".3.");
  EXPECT_EQ(project().settings[Setting::UninstallFolder], "Моя компания\\Мой продукт\\");
  EXPECT_EQ(project().settings[Setting::UninstallShortcutFolder], "%Start Menu%\\");
}

TEST_F(PropertiesTabTest, CompressionChoiceReachesSettingEight) {
  selectCompression(editor, 2);
  EXPECT_TRUE(editor.modified());
  editor.showTab(Tab::Files);
  // The setting holds the level's text, not its position in the list.
  EXPECT_EQ(project().settings[Setting::Compression], "Среднее");
  // The tab has to be shown again before the second choice, so that leaving it stores the new
  // level.
  editor.showTab(Tab::Properties);
  selectCompression(editor, 4);
  editor.showTab(Tab::Files);
  EXPECT_EQ(project().settings[Setting::Compression], "Ультра");
}

// "!" gives the advice of the level the list shows: "Ультра" has its own.
TEST_F(PropertiesTabTest, CompressionAdviceFollowsTheLevelShown) {
  for (const int item : {0, 3, 4}) {
    selectCompression(editor, item);
    showCompressionAdvice(editor);
  }
  // Stops the test here if a text is missing, since the lines below index into the list.
  ASSERT_EQ(ui.helpTexts.size(), 3u);
  EXPECT_EQ(ui.helpTexts[0], kCompressionAdvice);
  EXPECT_EQ(ui.helpTexts[1], kCompressionAdvice);
  EXPECT_EQ(ui.helpTexts[2], kUltraCompressionAdvice);
  // Guards the wording itself: the comparison above would still pass if the constant no longer
  // mentioned the level.
  EXPECT_NE(ui.helpTexts[2].find("Ультра"), std::string::npos);
}

}  // namespace
}  // namespace qm::editor
