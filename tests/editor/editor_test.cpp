/*
 * Drives the editor through its public commands and checks the project, the modified flag, the
 * file name, the caption and the active tab after each. Dialog answers come from a scripted
 * interface and project files are written to a temporary folder, so real bytes are saved and
 * loaded. Data typed on a settings tab lives in that tab's fields until the tab is left or the
 * project is saved, and several tests depend on that delay. Saving and loading that fail must
 * leave the editor as it was.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor {
namespace {

// u8string() returns char8_t text in C++20, while the editor takes UTF-8 in a std::string.
std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Going through std::u8string marks the bytes as UTF-8. A path made directly from a std::string
// would be read in the platform's narrow encoding, which on Windows would spoil names such as
// "Проект".
std::filesystem::path pathOf(const std::string& utf8Path) {
  return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

// Files the editor writes and reads.
std::string fileOf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  // The lines are joined as UTF-8 and converted together, so callers can pass only text that code
  // page 1251 can hold.
  return text::toCp1251(text);
}

// The smallest useful project: a vendor and one file placed in one folder. Loading it gives two
// folder nodes against the three of a new project, which lets tests tell the two apart.
const std::string kSimpleProject = fileOf(
    {"[version]=Quillmaker 1.2.2", "[installinfo]", "[1]=Новый производитель", "[filesinfo]",
     "[Name]=Папка\\a.txt", "[Path]=C:\\a.txt", "[reginfo]"});

// Gives each test its own temporary folder and a new editor on the files tab. The helpers take
// names relative to that folder and return UTF-8 paths, the form the editor expects.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock value separates the folders of successive tests, so files of one test are not
    // found by the next.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    directory_ = std::filesystem::temp_directory_path() /
                 ("qm-editor-test-" + std::to_string(stamp));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override {
    // Errors while cleaning up are ignored; they say nothing about the editor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::string inDirectory(const std::string& name) const { return utf8(directory_ / pathOf(name)); }
  bool exists(const std::string& path) const { return std::filesystem::exists(pathOf(path)); }
  std::string write(const std::string& name, std::string_view bytes) const {
    const std::string path = inDirectory(name);
    files::writeFileReplacing(path, bytes);
    return path;
  }

  // The editor is constructed from this object, so it has to come first; members are destroyed in
  // reverse order.
  ScriptedUi ui;
  Editor editor{ui};

 private:
  std::filesystem::path directory_;
};

TEST_F(EditorTest, StartsWithANewUnmodifiedProjectOnTheFilesTab) {
  EXPECT_EQ(editor.caption(), "Quillmaker");
  EXPECT_FALSE(editor.modified());
  EXPECT_EQ(editor.projectFileName(), "");
  EXPECT_EQ(editor.activeTab(), Tab::Files);
  EXPECT_EQ(editor.propertiesFields().compressionIndex, 0);
  // The counts include the root: a new project starts with ready-made folders and registry keys,
  // not with empty trees.
  EXPECT_EQ(editor.project().folderTree.nodeCount(), 3u);
  EXPECT_EQ(editor.project().keyTree.nodeCount(), 6u);
  EXPECT_EQ(editor.project().settings, InstallationSettings::defaults());
}

// --- Tabs ------------------------------------------------------------------------------------

TEST_F(EditorTest, DescriptionFieldsReachTheSettingsWhenTheTabIsLeft) {
  editor.showTab(Tab::Description);
  EXPECT_EQ(editor.descriptionFields().defaultInstallFolder, "%Windows Disk%\\Program Files");
  EXPECT_FALSE(editor.modified());
  editor.descriptionFields().vendor = "Vendor";
  // The typed value is still only in the tab's fields; code that reads the settings at this point
  // sees the old value.
  EXPECT_EQ(editor.project().settings[Setting::Vendor], "");

  editor.showTab(Tab::Properties);  // leaving for another settings tab stores as well
  EXPECT_EQ(editor.project().settings[Setting::Vendor], "Vendor");
  EXPECT_TRUE(editor.modified());
}

// Storing on leaving is not compared with the old values, so a mere visit to either tab sets the
// flag.
TEST_F(EditorTest, LeavingASettingsTabMarksTheProjectModifiedEvenWithoutChanges) {
  for (const Tab tab : {Tab::Description, Tab::Properties}) {
    // Each tab needs an editor of its own, since the flag set by the first would hide a missing
    // one for the second.
    Editor fresh(ui);
    fresh.showTab(tab);
    EXPECT_FALSE(fresh.modified());
    fresh.showTab(Tab::Registry);
    EXPECT_TRUE(fresh.modified());
  }
}

// Ticking a box while the tab is being filled counts as a change. With no flags stored no box
// changes, and the flag stays clear.
TEST_F(EditorTest, ShowingPropertiesMarksModifiedOnlyWhenABoxChanges) {
  editor.showTab(Tab::Properties);
  EXPECT_FALSE(editor.modified());  // nothing ticked, no flags

  Editor withFlags(ui);
  // Set straight in the settings, which does not mark the project, so the flag checked below can
  // only come from showing the tab.
  withFlags.project().settings[Setting::Flags] = package::flagsText({Flag::RunProgram});
  withFlags.project().settings[Setting::ProgramToStart] = "A\\run.exe";
  withFlags.showTab(Tab::Properties);
  EXPECT_TRUE(withFlags.modified());
  EXPECT_TRUE(withFlags.propertiesFields().box(Flag::RunProgram));
  EXPECT_EQ(withFlags.propertiesFields().programToStart, "A\\run.exe");
}

TEST_F(EditorTest, RunProgramTickedWithoutAProgramIsDroppedWhenTheTabIsLeft) {
  editor.showTab(Tab::Properties);
  // The box is ticked but the program stays empty. Leaving the tab drops the flag, so the settings
  // hold no request to run nothing, and the box is clear when the tab is shown again.
  editor.propertiesFields().box(Flag::RunProgram) = true;
  editor.showTab(Tab::Files);
  EXPECT_EQ(editor.project().settings[Setting::Flags], "");
  EXPECT_EQ(editor.project().settings[Setting::ProgramToStart], "");
  // Leaving the tab also writes the first compression entry, "Нет", although nobody chose it.
  EXPECT_EQ(editor.project().settings[Setting::Compression], "Нет");

  editor.showTab(Tab::Properties);
  EXPECT_FALSE(editor.propertiesFields().box(Flag::RunProgram));
  EXPECT_EQ(editor.propertiesFields().programToStart, "");
}

TEST_F(EditorTest, NewProjectDiscardsTheOldOneEvenFromASettingsTab) {
  editor.project().folderTree.addLastChild(editor.project().folderAt(2), "Extra");
  editor.showTab(Tab::Description);
  editor.descriptionFields().vendor = "Old vendor";
  const std::string path = write("old.qmp", kSimpleProject);
  ASSERT_TRUE(editor.loadProjectFile(path));
  editor.showTab(Tab::Description);
  // Typed but not stored when the new project starts. If the tab were left in the usual way
  // afterwards, this text would end up in the new settings.
  editor.descriptionFields().programName = "typed";

  editor.startNewProject();

  EXPECT_EQ(editor.project().settings, InstallationSettings::defaults());
  // Three is the count of a new project; the loaded one had two nodes.
  EXPECT_EQ(editor.project().folderTree.nodeCount(), 3u);
  EXPECT_FALSE(editor.modified());
  EXPECT_EQ(editor.activeTab(), Tab::Files);
  EXPECT_EQ(editor.projectFileName(), "");
  EXPECT_EQ(editor.caption(), "Quillmaker");
  EXPECT_EQ(editor.project().folderTree.selected(), &editor.project().folderTree.root());
}

// --- Saving ----------------------------------------------------------------------------------

TEST_F(EditorTest, SaveAddsTheExtensionUnlessThePathEndsInExactlyQmp) {
  struct Case {
    const char* given;
    const char* written;
  };
  // The comparison is exact and looks only at the end: "upper.QMP" becomes "upper.QMP.qmp", and
  // ".qmp" in the middle of "a.qmp.txt" does not count.
  for (const Case& row : {Case{"plain", "plain.qmp"}, Case{"done.qmp", "done.qmp"},
                          Case{"upper.QMP", "upper.QMP.qmp"}, Case{"a.qmp.txt", "a.qmp.txt.qmp"},
                          Case{"Проект", "Проект.qmp"}}) {
    SCOPED_TRACE(row.given);
    // Set again for each row, because the save before it cleared the flag.
    editor.setModified();
    const std::string path = inDirectory(row.given);
    editor.saveProjectFile(path);
    EXPECT_TRUE(exists(inDirectory(row.written)));
    // When an extension was added, no file may appear under the name as given.
    if (std::string(row.given) != row.written) {
      EXPECT_FALSE(exists(path));
    }
    // The caption shows the path as passed in, not the file written: for "plain" it lacks the
    // ".qmp" that the file has.
    EXPECT_EQ(editor.caption(), "Quillmaker (" + path + ")");
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.projectFileName(), "");  // only the save commands change it
  }
}

TEST_F(EditorTest, SaveTakesTheFieldsOfTheTabBeingShown) {
  editor.showTab(Tab::Description);
  editor.descriptionFields().vendor = "Vendor";
  const std::string path = inDirectory("project.qmp");
  editor.saveProjectFile(path);
  // Saving moves to the files tab, and the vendor typed on the description tab must be in the file
  // all the same.
  EXPECT_EQ(editor.activeTab(), Tab::Files);
  EXPECT_NE(files::readFile(path).find("[1]=Vendor\r\n"), std::string::npos);
  EXPECT_FALSE(editor.modified());
}

TEST_F(EditorTest, FailedSaveKeepsTheOldFileTheFlagAndTheCaption) {
  const std::string first = inDirectory("first.qmp");
  // A first good save gives the caption a path, so a failed save that changed it would be noticed.
  editor.saveProjectFile(first);
  const std::string caption = editor.caption();

  const std::string existing = write("existing.qmp", "previous content");
  editor.project().folderAt(2).items.push_back("C:\\文件.txt");  // code page 1251 cannot hold it
  editor.setModified();
  EXPECT_THROW(editor.saveProjectFile(existing), text::UnencodableText);
  // The text is refused without harm to the target: the old file must keep its bytes when the
  // project cannot be encoded.
  EXPECT_EQ(files::readFile(existing), "previous content");
  EXPECT_TRUE(editor.modified());
  EXPECT_EQ(editor.caption(), caption);

  // Without the text that cannot be encoded, the next failure can come only from the folder that
  // does not exist.
  editor.project().folderAt(2).items.clear();
  EXPECT_THROW(editor.saveProjectFile(inDirectory("missing folder/project.qmp")), files::FileError);
  EXPECT_TRUE(editor.modified());
  EXPECT_EQ(editor.caption(), caption);
}

TEST_F(EditorTest, SaveAsAppendsTheExtensionToTheNameItKeeps) {
  struct Case {
    const char* chosen;
    const char* kept;
  };
  // Unlike saveProjectFile, this command extends the name first and then keeps it, so the file
  // name, the caption and the file agree: "CHOSEN.QMP" is "CHOSEN.QMP.qmp" in all three.
  for (const Case& row : {Case{"chosen", "chosen.qmp"}, Case{"chosen.qmp", "chosen.qmp"},
                          Case{"CHOSEN.QMP", "CHOSEN.QMP.qmp"}}) {
    SCOPED_TRACE(row.chosen);
    Editor fresh(ui);
    fresh.setModified();
    ui.saveAnswers.push_back(inDirectory(row.chosen));
    fresh.saveProjectAs();
    const std::string kept = inDirectory(row.kept);
    EXPECT_EQ(fresh.projectFileName(), kept);
    EXPECT_EQ(fresh.caption(), "Quillmaker (" + kept + ")");
    EXPECT_TRUE(exists(kept));
    // The name already ends in ".qmp" when it is saved, so the extension must not be added a
    // second time.
    EXPECT_FALSE(exists(kept + ".qmp"));
    EXPECT_FALSE(fresh.modified());
  }
  EXPECT_EQ(ui.saveFilters, std::vector<std::string>(3, "Проекты Quillmaker|*.qmp"));
  // The dialog adds the extension to a name typed without one, so its own question about
  // overwriting covers the file that is then written.
  EXPECT_EQ(ui.saveDefaultExtensions, std::vector<std::string>(3, "qmp"));
}

TEST_F(EditorTest, CancelledSaveAsChangesNothing) {
  editor.setModified();
  // The cancelled dialog has to leave the flag set, or unsaved work could later be discarded
  // without a question.
  ui.saveAnswers.push_back(std::nullopt);
  editor.saveProjectAs();
  EXPECT_TRUE(editor.modified());
  EXPECT_EQ(editor.projectFileName(), "");
  EXPECT_EQ(editor.caption(), "Quillmaker");
}

TEST_F(EditorTest, SaveAsksForANameUnlessTheCurrentFileExists) {
  // No name yet: the save dialog.
  ui.saveAnswers.push_back(inDirectory("named"));
  editor.saveProject();
  const std::string named = inDirectory("named.qmp");
  EXPECT_EQ(editor.projectFileName(), named);
  // The next steps depend on this file; without it the second save would open a dialog that has no
  // answer queued.
  ASSERT_TRUE(exists(named));

  // The file exists: saved in place, no dialog.
  editor.project().settings[Setting::Vendor] = "changed";
  editor.setModified();
  editor.saveProject();
  EXPECT_NE(files::readFile(named).find("[1]=changed\r\n"), std::string::npos);
  EXPECT_FALSE(editor.modified());

  // The file has gone: the dialog again.
  std::filesystem::remove(pathOf(named));
  ui.saveAnswers.push_back(std::nullopt);
  editor.saveProject();
  // The answer was consumed, which shows that the dialog was opened for the file that had gone.
  EXPECT_TRUE(ui.saveAnswers.empty());
  // Three saves but two dialogs: the one in the middle wrote in place.
  EXPECT_EQ(ui.saveFilters.size(), 2u);
}

TEST_F(EditorTest, SaveOfAProjectLoadedWithoutTheExtensionWritesBesideIt) {
  // The loaded file exists, so saving opens no dialog, yet the extension rule still applies: the
  // project goes to "project.txt.qmp" and "project.txt" keeps its bytes. The editor goes on using
  // the loaded name.
  const std::string loadedPath = write("project.txt", kSimpleProject);
  ASSERT_TRUE(editor.loadProjectFile(loadedPath));
  editor.setModified();
  editor.saveProject();
  EXPECT_TRUE(exists(loadedPath + ".qmp"));
  EXPECT_EQ(files::readFile(loadedPath), kSimpleProject);
  EXPECT_EQ(editor.projectFileName(), loadedPath);
  EXPECT_EQ(editor.caption(), "Quillmaker (" + loadedPath + ")");
  EXPECT_TRUE(ui.saveFilters.empty());
}

// --- Loading ---------------------------------------------------------------------------------

TEST_F(EditorTest, OpenReplacesTheProjectAndReportsTheFile) {
  std::vector<std::string> opened;
  // Collects the paths so that both the value and the number of reports can be checked; a
  // successful load must report once.
  editor.projectOpened = [&opened](const std::string& path) { opened.push_back(path); };
  editor.showTab(Tab::Description);
  editor.descriptionFields().vendor = "Old vendor";  // must not leak into the loaded project
  const std::string path = write("project.qmp", kSimpleProject);

  EXPECT_TRUE(editor.loadProjectFile(path));

  EXPECT_EQ(editor.project().settings[Setting::Vendor], "Новый производитель");
  EXPECT_EQ(editor.project().folderTree.nodeCount(), 2u);
  // Node 1 is the folder taken from the "Папка\a.txt" entry, and its item is the source path, not
  // the name in the project.
  EXPECT_EQ(editor.project().folderAt(1).items, std::vector<std::string>{"C:\\a.txt"});
  EXPECT_FALSE(editor.modified());
  EXPECT_EQ(editor.projectFileName(), path);
  EXPECT_EQ(editor.caption(), "Quillmaker (" + path + ")");
  EXPECT_EQ(editor.activeTab(), Tab::Files);
  EXPECT_EQ(opened, std::vector<std::string>{path});
  EXPECT_TRUE(ui.errors.empty());

  // Showing the tab again must refill its fields from the loaded settings; the text typed before
  // the load must be gone.
  editor.showTab(Tab::Description);
  EXPECT_EQ(editor.descriptionFields().vendor, "Новый производитель");
}

TEST_F(EditorTest, OpenRefusesAnUnknownHeaderAndKeepsEverything) {
  const std::string saved = inDirectory("current.qmp");
  editor.project().folderAt(2).items.push_back("C:\\keep.txt");
  editor.saveProjectFile(saved);
  // Changed after the save, so the editor holds something the file on disk does not. A refused
  // load must not touch it.
  editor.project().settings[Setting::Vendor] = "unsaved";
  editor.setModified();
  int openedCount = 0;
  editor.projectOpened = [&openedCount](const std::string&) { ++openedCount; };

  // The header differs from an accepted one only by a space after the version, so the match has to
  // be exact.
  const std::string refused = write("refused.qmp", "[version]=Quillmaker 1.2.2 \r\n[installinfo]\r\n");
  EXPECT_FALSE(editor.loadProjectFile(refused));

  EXPECT_EQ(ui.errors, std::vector<std::string>{"Неверная версия файла проекта"});
  EXPECT_EQ(editor.project().folderAt(2).items, std::vector<std::string>{"C:\\keep.txt"});
  EXPECT_EQ(editor.project().settings[Setting::Vendor], "unsaved");
  EXPECT_TRUE(editor.modified());
  EXPECT_EQ(editor.projectFileName(), "");
  // The caption still shows the saved file, not the refused one.
  EXPECT_EQ(editor.caption(), "Quillmaker (" + saved + ")");
  EXPECT_EQ(openedCount, 0);
}

// A level of another version is never opened, so that it is never packed as another level; the
// message names it.
TEST_F(EditorTest, OpenRefusesAnUnknownCompressionLevelAndKeepsEverything) {
  editor.project().settings[Setting::Vendor] = "unsaved";
  editor.setModified();
  // The three rows are an unknown word, a known level in lower case and one with a space at its
  // end. None may be matched loosely, and the message repeats the text unchanged, space included.
  for (const char* level : {"Гипер", "ультра", "Максимум "}) {
    // Errors add up across rows, so the list is emptied to compare exactly one message.
    ui.errors.clear();
    const std::string refused =
        write("level.qmp", text::toCp1251(std::string("[version]=Quillmaker 1.2.2\r\n[installinfo]\r\n[1]=Другой\r\n"
                                                      "[2]=\r\n[3]=\r\n[4]=\r\n[5]=\r\n[6]=\r\n[7]=\r\n[8]=") +
                                          level + "\r\n[filesinfo]\r\n[reginfo]\r\n"));
    EXPECT_FALSE(editor.loadProjectFile(refused)) << level;
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Проект указывает уровень сжатия «" + std::string(level) +
                                                  "», которого эта версия Quillmaker не знает"});
    EXPECT_EQ(editor.project().settings[Setting::Vendor], "unsaved");
  }
  // Every level this version knows opens, and so does a project that names none.
  for (const char* level : {"", "Нет", "Ультра"}) {
    const std::string accepted =
        write("level.qmp", text::toCp1251(std::string("[version]=Quillmaker 1.2.2\r\n[installinfo]\r\n[1]=\r\n[2]=\r\n"
                                                      "[3]=\r\n[4]=\r\n[5]=\r\n[6]=\r\n[7]=\r\n[8]=") +
                                          level + "\r\n[filesinfo]\r\n[reginfo]\r\n"));
    EXPECT_TRUE(editor.loadProjectFile(accepted)) << level;
    EXPECT_EQ(editor.project().settings[Setting::Compression], level);
  }
}

TEST_F(EditorTest, OpenOfAMissingFileThrowsAndKeepsEverything) {
  editor.project().settings[Setting::Vendor] = "unsaved";
  editor.setModified();
  // An unreadable file is an exception, whereas an unknown header is a message and a false result.
  // Callers have to handle both.
  EXPECT_THROW(editor.loadProjectFile(inDirectory("absent.qmp")), files::FileError);
  EXPECT_EQ(editor.project().settings[Setting::Vendor], "unsaved");
  EXPECT_TRUE(editor.modified());
  EXPECT_EQ(editor.caption(), "Quillmaker");
  EXPECT_TRUE(ui.errors.empty());
}

TEST_F(EditorTest, UnassignedByte98SurvivesOpenAndSave) {
  // Byte 98 has no character in code page 1251, so it is added as a raw byte outside fileOf, whose
  // input is UTF-8 text. The other lines, with the empty ones after [5]= and [6]=, are laid out
  // exactly as the editor writes them, because the copy is compared byte for byte.
  const std::string original = fileOf({"[version]=Quillmaker 1.2.2", "[installinfo]"}) +
                               "[1]=\x98\r\n" +
                               fileOf({"[2]=", "[3]=", "[4]=x", "[5]=", "", "[6]=", "", "[7]=",
                                       "[8]=", "[9]=", "[10]=", "[11]=", "[12]=", "[13]=",
                                       "[14]=", "[15]=", "[filesinfo]"}) +
                               "[Name]=\x98\\\x98.txt\r\n[Path]=C:\\\x98.txt\r\n" +
                               fileOf({"[reginfo]"});
  ASSERT_TRUE(editor.loadProjectFile(write("in.qmp", original)));
  const std::string copy = inDirectory("out.qmp");
  editor.saveProjectFile(copy);
  // Equal bytes show that neither reading nor writing replaced the byte in a setting, a folder
  // name, a file name or a source path.
  EXPECT_EQ(files::readFile(copy), original);
}

// --- Project commands ------------------------------------------------------------------------

TEST_F(EditorTest, NewAsksOnlyForAModifiedProjectAndNoKeepsEverything) {
  const std::string path = write("project.qmp", kSimpleProject);
  ASSERT_TRUE(editor.loadProjectFile(path));
  editor.project().settings[Setting::ProgramName] = "unsaved";
  editor.setModified();

  // Answering No must leave the project, its name, the caption and the flag alone.
  ui.yesNoAnswers = {false};
  editor.newProject();
  EXPECT_EQ(editor.project().settings[Setting::ProgramName], "unsaved");
  EXPECT_EQ(editor.projectFileName(), path);
  EXPECT_EQ(editor.caption(), "Quillmaker (" + path + ")");
  EXPECT_TRUE(editor.modified());

  ui.yesNoAnswers = {true};
  editor.newProject();
  EXPECT_EQ(editor.project().settings, InstallationSettings::defaults());
  EXPECT_EQ(editor.projectFileName(), "");
  EXPECT_FALSE(editor.modified());

  editor.newProject();  // unmodified: no question
  // Two questions for three calls: the last one found an unmodified project.
  EXPECT_EQ(ui.questions,
            (std::vector<ShownText>(2, {"Изменения в проекте не сохранены. Создать новый?",
                                        "Подтверждение"})));
  ui.expectScriptUsed();
}

TEST_F(EditorTest, OpenAsksForAModifiedProjectThenOffersProjectFiles) {
  const std::string path = write("project.qmp", kSimpleProject);
  editor.setModified();

  // One answer for each of the next two calls: the first stops at the question, the second gets as
  // far as the file dialog.
  ui.yesNoAnswers = {false, true};
  editor.openProject();
  // After No the file dialog must not appear at all.
  EXPECT_TRUE(ui.openFilters.empty());
  // Agreeing to discard is not enough to lose the project; cancelling the file dialog still keeps
  // it.
  ui.openAnswers = {std::nullopt};
  editor.openProject();
  EXPECT_TRUE(editor.modified());
  EXPECT_EQ(editor.projectFileName(), "");

  ui.yesNoAnswers = {true};
  ui.openAnswers = {path};
  editor.openProject();
  EXPECT_EQ(editor.projectFileName(), path);
  EXPECT_EQ(editor.project().settings[Setting::Vendor], "Новый производитель");
  EXPECT_FALSE(editor.modified());

  ui.openAnswers = {path};
  editor.openProject();  // unmodified: straight to the dialog
  EXPECT_EQ(ui.questions,
            (std::vector<ShownText>(3, {"Изменения в проекте не сохранены. Открыть другой?",
                                        "Подтверждение"})));
  // Four calls give three questions and three dialogs. The first call had no dialog and the last
  // had no question.
  EXPECT_EQ(ui.openFilters, std::vector<std::string>(3, "Проекты Quillmaker|*.qmp"));
  ui.expectScriptUsed();
}

TEST_F(EditorTest, CloseQueryAlwaysAsksAndOnlyYesCloses) {
  struct Case {
    bool modified;
    bool answer;
    const char* question;
  };
  // The question is asked in both states; unsaved changes only add a sentence to it. Each state is
  // tried with both answers.
  for (const Case& row :
       {Case{false, false, "Завершить работу программы?"},
        Case{false, true, "Завершить работу программы?"},
        Case{true, false, "Изменения в проекте не сохранены. Завершить работу программы?"},
        Case{true, true, "Изменения в проекте не сохранены. Завершить работу программы?"}}) {
    SCOPED_TRACE(row.question);
    Editor fresh(ui);
    if (row.modified) fresh.setModified();
    // The interface is shared by all rows, so earlier questions are removed before the list is
    // compared.
    ui.questions.clear();
    ui.yesNoAnswers = {row.answer};
    EXPECT_EQ(fresh.confirmClose(), row.answer);
    EXPECT_EQ(ui.questions, (std::vector<ShownText>{{row.question, "Завершение программы"}}));
    // Agreeing to close does not clear the flag; confirmClose only answers and neither saves nor
    // discards.
    EXPECT_EQ(fresh.modified(), row.modified);
  }
}

}  // namespace
}  // namespace qm::editor
