/*
 * Runs the folder commands of the Files tab on a new project and checks the tree, the messages and
 * the modified flag they leave behind. A new project has three folders, the root with Моя компания
 * in it and Мой продукт inside that, so an untouched tree counts 3. Answers are queued in the
 * scripted UI before the command that asks for them. The import tests start from a small disk tree
 * with Моя компания selected.
 */
#include "editor/folder_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "editor/entered_text.h"
#include "editor/project_file.h"
#include "tests/editor/files_tab_fixture.h"

namespace qm::editor {
namespace {

using Lines = std::vector<std::string>;
using FolderCommands = FilesTabTest;

// --- New folder and tokens -------------------------------------------------------------------

TEST_F(FolderCommands, NewFolderTakesTheFirstFreeNumberAndIsSelected) {
  for (const char* expected : {"Новая папка", "Новая папка1", "Новая папка2"}) {
    // The command selects the folder it creates, so the parent has to be selected again. Otherwise
    // the second folder would land inside the first, where the plain name is still free.
    select(product());
    addNewFolder(editor);
    const Node* created = editor.selectedFolder();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name, expected);
    EXPECT_EQ(created->parent, &product());
    EXPECT_EQ(created, &product().children.back());
    EXPECT_EQ(created->image, kImageFolder);
    EXPECT_EQ(created->selectedImage, kImageFolder);
  }
  EXPECT_TRUE(editor.modified());
}

TEST_F(FolderCommands, NewFolderNameComparesWithoutLetterCaseOverRepeatedPasses) {
  struct Case {
    std::vector<std::string> existing;
    std::string expected;
  };
  // Existing names are added in the order given. In the last row one pass over them would turn
  // Новая папка into Новая папка1 and then Новая папка2, and stop there although that name is
  // taken by the first entry. The first row shows that a taken number does not matter while the
  // plain name is free.
  const std::vector<Case> cases = {
      {{"новая папка1"}, "Новая папка"},
      {{"НОВАЯ ПАПКА"}, "Новая папка1"},
      {{"Новая папка", "Новая папка2"}, "Новая папка1"},
      // A name passed before the candidate reached it is found by the next pass.
      {{"Новая папка2", "Новая папка", "Новая папка1"}, "Новая папка3"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.expected);
    // A new editor for each row keeps the folders of earlier rows from taking names. The scripted
    // UI is shared.
    Editor fresh(ui);
    Node& folder = fresh.project().folderAt(2);
    for (const std::string& name : row.existing)
      fresh.project().folderTree.addLastChild(folder, name);
    fresh.selectFolder(&folder);
    addNewFolder(fresh);
    EXPECT_EQ(folder.children.back().name, row.expected);
    EXPECT_EQ(folder.children.size(), row.existing.size() + 1);
  }
}

TEST_F(FolderCommands, NewFolderGoesUnderTheRootToo) {
  // Nothing is selected first because a new project starts with its root selected. The folder
  // therefore follows Моя компания at the same depth.
  addNewFolder(editor);
  EXPECT_EQ(outline(project().folderTree),
            (Lines{"Папка для установки", "  Моя компания", "    Мой продукт", "  Новая папка"}));
}

TEST_F(FolderCommands, TokensAreCreatedOnlyUnderTheRootAndOnlyOnce) {
  const std::size_t desktop = 16;
  // The number is a position in the menu table. If the table is reordered the test stops here
  // instead of clicking another token.
  ASSERT_EQ(kFolderTokenItems[desktop].token, "%Desktop%");

  select(company());
  folderTokenClick(editor, desktop);
  EXPECT_EQ(ui.errors, Lines{"Переменные среды создаются в корневом каталоге"});
  EXPECT_EQ(project().folderTree.nodeCount(), 3u);
  EXPECT_FALSE(editor.modified());
  EXPECT_EQ(editor.selectedFolder(), &company());

  select(root());
  folderTokenClick(editor, desktop);
  EXPECT_EQ(root().children.back().name, "%Desktop%");
  EXPECT_EQ(editor.selectedFolder(), &root().children.back());

  // The successful click moved the selection to %Desktop%. Without going back to the root, the
  // next clicks would be refused for their place and not for the duplicate name.
  select(root());
  // Put into the tree directly and in lower case, so that the refusal of item 2 shows that letter
  // case is ignored.
  project().folderTree.addLastChild(root(), "%common desktop%");
  for (const std::size_t taken : {desktop, std::size_t{2}}) folderTokenClick(editor, taken);
  EXPECT_EQ(ui.errors, (Lines{"Переменные среды создаются в корневом каталоге",
                              "Такая папка уже сущетсвует", "Такая папка уже сущетсвует"}));
  // Моя компания, %Desktop% and the folder added by hand; the two refused clicks added nothing.
  EXPECT_EQ(root().children.size(), 3u);
}

TEST_F(FolderCommands, EveryTokenOfTheMenuCanStandBesideTheOthers) {
  for (std::size_t item = 0; item < kFolderTokenItems.size(); ++item) {
    // Each accepted token becomes the selected folder, and tokens are accepted only under the
    // root.
    select(root());
    folderTokenClick(editor, item);
  }
  EXPECT_TRUE(ui.errors.empty());
  // The extra one is Моя компания, which the root holds from the start.
  EXPECT_EQ(root().children.size(), 1 + kFolderTokenItems.size());
  // The blank belongs to the name, so the folder differs from "%CommonPictures%".
  EXPECT_NE(findChildExact(root(), "%CommonPictures% "), nullptr);
}

// --- Rename ----------------------------------------------------------------------------------

TEST_F(FolderCommands, RenameAsksInAnInputBoxAndKeepsEntriesAndPlace) {
  fill(product(), {"C:\\app.exe"});
  ui.inputAnswers.push_back("Продукт 2");
  renameSelectedFolder(editor);
  EXPECT_EQ(
      ui.inputBoxes,
      (std::vector<InputBoxCall>{{"Переименование", "Введите новое имя папки", "Мой продукт"}}));
  EXPECT_EQ(outline(project().folderTree),
            (Lines{"Папка для установки", "  Моя компания", "    Продукт 2 [app.exe]"}));
  EXPECT_TRUE(editor.modified());
  EXPECT_TRUE(ui.errors.empty());
}

// A shortcut's target and folder fields as "target | folder", one a line, for every shortcut
// of the tree in absolute-index order.
Lines shortcutPaths(const Tree& tree) {
  Lines lines;
  tree.walk([&lines](const Node& node) {
    for (const std::string& entry : node.items) {
      // Plain file entries are passed over, so the lists compared below have four lines although
      // the test adds five entries.
      if (!isShortcutEntry(entry)) continue;
      const ShortcutFields fields = shortcutFields(entry);
      lines.push_back(fields.target + " | " + fields.folder);
    }
    return true;
  });
  return lines;
}

// Shortcuts keep their target and folder as text, so a rename has to rewrite them throughout the
// tree, including those placed in folders above the renamed one. Only whole path parts count as a
// match, and letter case is ignored. The parts before the renamed one keep their spelling: МОЯ
// КОМПАНИЯ\мой продукт\bin\tool.exe becomes МОЯ КОМПАНИЯ\Продукт 2\bin\tool.exe.
TEST_F(FolderCommands, RenameMovesTheShortcutsOfTheFolderAndEverythingBelowIt) {
  Node& bin = project().folderTree.addLastChild(product(), "bin");
  addEntry(product(), "C:\\Моя компания\\Мой продукт\\app.exe");
  addEntry(product(), shortcut("Моя компания\\Мой продукт\\app.exe", "app.lnk",
                               "Моя компания\\Мой продукт\\"));
  // Below the folder, placed in another one, its target in other letter case: only the
  // renamed part of the path changes.
  addEntry(bin, shortcut("МОЯ КОМПАНИЯ\\мой продукт\\bin\\tool.exe", "tool.lnk", "Моя компания"));
  // A name that only begins like the folder's; a folder field without the final "\".
  addEntry(company(), shortcut("Моя компания\\Мой продукт 1\\x.exe", "x.lnk",
                               "Моя компания\\Мой продукт"));
  // A file named like the folder, and the same name at another place, are no part of it.
  addEntry(company(), shortcut("Моя компания\\Мой продукт", "y.lnk", "Другая\\Мой продукт\\"));
  select(product());
  ui.inputAnswers.push_back("Продукт 2");
  renameSelectedFolder(editor);
  // The lines follow the tree and not the order of adding: first the two shortcuts of Моя
  // компания, then the one in the renamed folder, then the one in bin.
  EXPECT_EQ(shortcutPaths(project().folderTree),
            (Lines{"Моя компания\\Мой продукт 1\\x.exe | Моя компания\\Продукт 2",
                   "Моя компания\\Мой продукт | Другая\\Мой продукт\\",
                   "Моя компания\\Продукт 2\\app.exe | Моя компания\\Продукт 2\\",
                   "МОЯ КОМПАНИЯ\\Продукт 2\\bin\\tool.exe | Моя компания"}));
  // A plain entry names a file on disk. It stays as it was even though its path contains the same
  // folder names, since renaming a project folder moves nothing on disk.
  EXPECT_EQ(product().items.front(), "C:\\Моя компания\\Мой продукт\\app.exe");

  // A folder further up moves them too.
  select(company());
  ui.inputAnswers.push_back("Компания");
  renameSelectedFolder(editor);
  // Now the first path part changes, so the targets the first rename left alone change too, and
  // МОЯ КОМПАНИЯ is replaced despite its letter case. Only the folder field beginning with Другая
  // stays.
  EXPECT_EQ(shortcutPaths(project().folderTree),
            (Lines{"Компания\\Мой продукт 1\\x.exe | Компания\\Продукт 2",
                   "Компания\\Мой продукт | Другая\\Мой продукт\\",
                   "Компания\\Продукт 2\\app.exe | Компания\\Продукт 2\\",
                   "Компания\\Продукт 2\\bin\\tool.exe | Компания"}));
}

TEST_F(FolderCommands, ARenamedFolderKeepsItsShortcutAcrossSaveAndOpen) {
  // Taken before the rename, so the shortcut starts out with the old path. The path ends with "\",
  // which lets the file name be appended directly.
  const std::string place = projectPath(product());
  fill(product(), {"C:\\app.exe", shortcut(place + "app.exe", "app.lnk", place)});
  ui.inputAnswers.push_back("Продукт 2");
  renameSelectedFolder(editor);
  Project back;
  back.resetToNew();
  // Reading into a second project checks what the file says and not what the first project still
  // holds in memory.
  readProjectFile(writeProjectFile(project()), back);
  EXPECT_EQ(outline(back.folderTree),
            (Lines{"Папка для установки", "  Моя компания", "    Продукт 2 [app.exe] [app.lnk]"}));
}

TEST_F(FolderCommands, RenameRefusals) {
  struct Case {
    std::optional<std::string> answer;  // nothing: Cancel
    std::vector<std::string> errors;
  };
  // Cancel, an empty answer and the unchanged name end silently. The folder's own name in other
  // letter case counts as taken, like the name of its neighbour. With several forbidden characters
  // the message names the first one: for a|b*c that is |.
  const std::vector<Case> cases = {
      {std::nullopt, {}},
      {"", {}},
      {"Мой продукт", {}},
      {"мой продукт", {"Такая папка уже сущетсвует"}},
      {"ДРУГАЯ", {"Такая папка уже сущетсвует"}},
      {"A:B", {"В названии недопустимый символ :"}},
      {"a|b*c", {"В названии недопустимый символ |"}},
      {"\"quoted\"", {"В названии недопустимый символ \""}},
      {"back\\slash", {"В названии недопустимый символ \\"}},
      {"产品", {*unencodableTextRefusal("Имя папки", "产品")}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.answer.value_or("(cancel)"));
    Editor fresh(ui);
    // Added after Мой продукт, so it gets index 3 and folderAt(2) is still the folder being
    // renamed.
    fresh.project().folderTree.addLastChild(fresh.project().folderAt(1), "Другая");
    fresh.selectFolder(&fresh.project().folderAt(2));
    // The UI outlives the row's editor, and messages left from earlier rows would spoil the
    // comparison.
    ui.errors.clear();
    ui.inputAnswers.push_back(row.answer);
    renameSelectedFolder(fresh);
    EXPECT_EQ(ui.errors, row.errors);
    EXPECT_EQ(fresh.project().folderAt(2).name, "Мой продукт");
    EXPECT_FALSE(fresh.modified());
  }
}

TEST_F(FolderCommands, RootCannotBeRenamedOrDeleted) {
  renameSelectedFolder(editor);
  deleteSelectedFolder(editor);
  EXPECT_EQ(ui.errors, (Lines{"Переименование этого элемента невозможно!",
                              "Удаление этой папки невозможно!"}));
  // Both refusals come before anything is asked, so no answers are scripted here.
  EXPECT_TRUE(ui.inputBoxes.empty());
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(project().folderTree.nodeCount(), 3u);
}

TEST_F(FolderCommands, CommandsOnNoSelectedFolderDoNothing) {
  // With a null selection each command must return before it asks or changes anything.
  editor.selectFolder(nullptr);
  addNewFolder(editor);
  renameSelectedFolder(editor);
  deleteSelectedFolder(editor);
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_EQ(project().folderTree.nodeCount(), 3u);
  EXPECT_FALSE(editor.modified());
}

// --- Delete ----------------------------------------------------------------------------------

TEST_F(FolderCommands, DeleteAsksThenRemovesTheFolderWithEverythingBelowIt) {
  // Stands at index 3 for now, after the branch that is deleted, to show below that indexes close
  // up.
  Node& later = project().folderTree.addLastChild(root(), "Позже");
  addEntry(later, "C:\\later.txt");
  addEntry(product(), "C:\\product.txt");
  fill(company(), {"C:\\company.txt"});

  // The first answer is No: the question is asked, but all four folders and the modified flag stay
  // as they are.
  ui.yesNoAnswers = {false};
  deleteSelectedFolder(editor);
  EXPECT_EQ(project().folderTree.nodeCount(), 4u);
  EXPECT_FALSE(editor.modified());

  ui.yesNoAnswers = {true};
  deleteSelectedFolder(editor);
  EXPECT_EQ(ui.questions,
            (std::vector<ShownText>(2, {"Удалить папку Моя компания?", "Подтверждение"})));
  EXPECT_EQ(outline(project().folderTree), (Lines{"Папка для установки", "  Позже [later.txt]"}));
  // Моя компания and Мой продукт are gone, so Позже moves from index 3 to 1. It is still the same
  // node, and the reference taken before the deletion stays valid.
  EXPECT_EQ(&project().folderAt(1), &later);
  // The selection passes to the root, the parent of the deleted folder. The file list and the
  // count follow it, so company.txt is no longer shown.
  EXPECT_EQ(editor.selectedFolder(), &root());
  EXPECT_TRUE(editor.fileListRows().empty());
  EXPECT_EQ(editor.entryCountText(), "0");
  EXPECT_TRUE(editor.modified());
}

// --- Import from disk ------------------------------------------------------------------------

class ImportFolder : public FilesTabTest {
 protected:
  // One read-only file, one file in a subfolder and one that is hidden and a system file. The
  // tests add to these before they import.
  void SetUp() override {
    system.addFile("C:\\Data\\a.txt", "a", {.readOnly = true});
    system.addFile("C:\\Data\\sub\\b.txt", "b");
    system.addFile("C:\\Data\\hidden.sys", "h", {.hidden = true, .system = true});
    select(company());
  }
  void importFolder(const std::string& path) {
    ui.folderAnswers.push_back(path);
    addFolderFromDisk(editor, system);
  }
};

TEST_F(ImportFolder, AddsTheFolderWithItsFilesAndSubfoldersAsLastChild) {
  importFolder("C:\\Data");

  EXPECT_EQ(ui.folderBrowsers, (std::vector<ShownText>{{"Выберите папку", "Текущая папка"}}));
  EXPECT_TRUE(ui.errors.empty());
  const Node& data = company().children.back();
  EXPECT_EQ(data.name, "Data");
  EXPECT_EQ(data.items, (Lines{"C:\\Data\\a.txt", "C:\\Data\\hidden.sys"}));
  ASSERT_EQ(data.children.size(), 1u);
  EXPECT_EQ(data.children.front().name, "sub");
  EXPECT_EQ(data.children.front().items, Lines{"C:\\Data\\sub\\b.txt"});
  // Imported folders differ from those of addNewFolder in the image they show while selected.
  for (const Node* imported : {&data, &data.children.front()}) {
    EXPECT_EQ(imported->image, kImageFolder);
    EXPECT_EQ(imported->selectedImage, kImageSelectedClosedFolder);
  }
  // Unlike a new folder, an imported one does not become the selected folder.
  EXPECT_EQ(editor.selectedFolder(), &company());
  EXPECT_TRUE(editor.modified());
}

TEST_F(ImportFolder, ClearsTheReadOnlyAttributeOnDiskOnly) {
  importFolder("C:\\Data");
  // The file was added with only the read-only flag, so equality with the default attributes means
  // that this flag is gone and no other was set.
  EXPECT_EQ(system.attributes("C:\\Data\\a.txt"), platform::FileAttributes{});
  // Not read-only: left as it is.
  EXPECT_EQ(system.attributes("C:\\Data\\hidden.sys"),
            (platform::FileAttributes{.hidden = true, .system = true}));
}

TEST_F(ImportFolder, KeepsTheOrderOfTheListing) {
  system.addFile("C:\\Data\\sub\\c.txt");
  system.addFile("C:\\Data\\sub\\A.txt");
  importFolder("C:\\Data");
  // The expected order is taken from the machine's own listing, so the test does not assume how
  // A.txt, b.txt and c.txt are sorted there. An import that sorted them in another way would fail.
  const auto listing = system.listFolder("C:\\Data\\sub");
  ASSERT_TRUE(listing);
  Lines listed;
  for (const auto& entry : *listing) listed.push_back("C:\\Data\\sub\\" + entry.name);
  EXPECT_EQ(company().children.back().children.front().items, listed);
}

TEST_F(ImportFolder, SecondImportOfTheSameFolderIsRefusedAndAddsNothing) {
  importFolder("C:\\Data");
  const Lines before = outline(project().folderTree);
  // The same folder in other letter case: the name data is compared with the existing Data without
  // regard to case.
  importFolder("C:\\data");
  EXPECT_EQ(ui.errors, Lines{"Такая папка уже сущетсвует"});
  EXPECT_EQ(outline(project().folderTree), before);
}

TEST_F(ImportFolder, RefusedImportLeavesTheProjectUnmodified) {
  // Added to the tree directly, because an earlier import would already have set the modified flag
  // that is checked here.
  project().folderTree.addLastChild(company(), "DATA");
  importFolder("C:\\Data");
  EXPECT_EQ(ui.errors, Lines{"Такая папка уже сущетсвует"});
  EXPECT_FALSE(editor.modified());
}

TEST_F(ImportFolder, MissingFolderIsReportedUnderItsOwnTitle) {
  system.addFile("C:\\file.txt");
  // The second path exists but is a file, and it is refused with the same message as a missing
  // folder.
  for (const char* path : {"C:\\Absent", "C:\\file.txt"}) importFolder(path);
  EXPECT_EQ(ui.errors, Lines(2, "Выбранная директория недоступна"));
  EXPECT_EQ(ui.errorTitles, Lines(2, "Упаковка"));
  EXPECT_EQ(project().folderTree.nodeCount(), 3u);
  EXPECT_FALSE(editor.modified());
}

TEST_F(ImportFolder, CancelledOrEmptyChoiceDoesNothing) {
  // One answer for each call below: first Cancel, then an empty path.
  ui.folderAnswers = {std::nullopt, ""};
  addFolderFromDisk(editor, system);
  addFolderFromDisk(editor, system);
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_EQ(project().folderTree.nodeCount(), 3u);
  EXPECT_FALSE(editor.modified());
}

TEST_F(ImportFolder, UnreadableSubfolderStopsTheImportKeepingWhatCameBefore) {
  system.addFile("C:\\Data\\z.txt");
  system.failOn(platform::Operation::ListFolder, "C:\\Data\\sub");
  importFolder("C:\\Data");
  EXPECT_EQ(ui.errors, Lines{"Не удалось прочитать содержимое папки C:\\Data\\sub"});
  // Entries are taken in listing order, and the import goes down into a subfolder when it reaches
  // it. The node sub already exists when its listing fails, so it stays, empty. The file z.txt
  // comes after it and is never added.
  EXPECT_EQ(outline(project().folderTree),
            (Lines{"Папка для установки", "  Моя компания", "    Мой продукт",
                   "    Data [a.txt] [hidden.sys]", "      sub"}));
  // What was added before the failure is kept, so the project counts as changed.
  EXPECT_TRUE(editor.modified());
}

TEST_F(ImportFolder, NameCodePage1251CannotHoldStopsTheImport) {
  system.addFile("C:\\Data\\b文.txt");
  importFolder("C:\\Data");
  EXPECT_EQ(ui.errors, Lines{*unencodableTextRefusal("Добавляемая папка", "C:\\Data\\b文.txt")});
  // Only a.txt comes before the refused name in the listing. The hidden file and the subfolder
  // after it are not imported, while Data itself stays in the project.
  EXPECT_EQ(outline(project().folderTree), (Lines{"Папка для установки", "  Моя компания",
                                                  "    Мой продукт", "    Data [a.txt]"}));
}

// --- Selection, expansion --------------------------------------------------------------------

TEST_F(FolderCommands, SelectedFolderDecidesRowsAndCount) {
  addEntry(product(), "C:\\Work\\app.exe");
  addEntry(product(), shortcut("Моя компания\\Мой продукт\\app.exe", "app.lnk",
                               "Моя компания\\Мой продукт\\"));
  select(product());
  EXPECT_EQ(editor.fileListRows(), (Lines{"app.exe", "app.lnk"}));
  EXPECT_EQ(editor.entryCountText(), "2");

  select(company());
  // The list and the count cover only the folder's own entries: Моя компания shows none, although
  // Мой продукт inside it has two.
  EXPECT_TRUE(editor.fileListRows().empty());
  EXPECT_EQ(editor.entryCountText(), "0");

  select(root());
  EXPECT_EQ(editor.entryCountText(), "0");
}

TEST_F(FolderCommands, ExpandedFoldersOpenAndTheRootKeepsItsImage) {
  ui.folderAnswers.push_back("C:\\Data");
  system.addFolder("C:\\Data");
  // The root is selected in a new project, so the imported folder becomes its last child.
  addFolderFromDisk(editor, system);
  Node& imported = root().children.back();

  // The two folders start with different selected images. After one opening and closing both have
  // the plain folder image in both fields, so the imported one loses its special image.
  for (Node* folder : {&product(), &imported}) {
    folderExpanded(*folder);
    EXPECT_EQ(folder->image, kImageOpenFolder);
    EXPECT_EQ(folder->selectedImage, kImageOpenFolder);
    folderCollapsed(*folder);
    EXPECT_EQ(folder->image, kImageFolder);
    EXPECT_EQ(folder->selectedImage, kImageFolder);
  }
  folderExpanded(root());
  // The root does record that it is open; only its image ignores the state.
  EXPECT_TRUE(root().expanded);
  EXPECT_EQ(root().image, kImageInstallRoot);
  EXPECT_EQ(root().selectedImage, kImageInstallRoot);
}

}  // namespace
}  // namespace qm::editor
