/*
 * Runs the commands on a folder's file list with a scripted user, then checks the questions,
 * errors, entries and modified flag they leave. Entries arrive from a file dialog or by paste, and
 * both ask about a duplicate: Yes skips it, No ends the command. The clipboard holds the positions
 * of a folder and its rows, not the entries, so commands that shift positions empty it; the last
 * test puts commands between a copy and a paste to show which do. Answers are queued before the
 * command that asks for them.
 */
#include "editor/file_list_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text.h"
#include "editor/entered_text.h"
#include "editor/folder_commands.h"
#include "editor/shortcut_commands.h"
#include "editor/shortcut_editor.h"
#include "tests/editor/files_tab_fixture.h"

namespace qm::editor {
namespace {

using Lines = std::vector<std::string>;
using Rows = std::vector<std::size_t>;

// An entry whose last argument is the path of product(), the folder it is put in. Pasting it there
// finds a duplicate, while pasting it elsewhere has to rewrite that part.
const std::string kAppShortcut =
    shortcut("Моя компания\\Мой продукт\\app.exe", "app.lnk", "Моя компания\\Мой продукт\\");

class FileList : public FilesTabTest {
 protected:
  // Queues the pick before the command opens the dialog. An empty list plays a cancelled dialog.
  void addFiles(const Lines& chosen) {
    ui.openFilesAnswers.push_back(chosen);
    addChosenFiles(editor);
  }
};

// --- The check before the commands -----------------------------------------------------------

TEST_F(FileList, CommandsOnRowsNeedAFolderAndASelectedRow) {
  editor.selectFolder(nullptr);
  copyEntries(editor);
  // fill also selects the folder, so the next two commands get past the folder check and stop at
  // the missing row.
  fill(product(), {"C:\\a.txt"});
  copyEntries(editor);
  deleteEntries(editor);
  EXPECT_EQ(ui.errors, (Lines{"Выберите папку", "Выберите элемент", "Выберите элемент"}));
  // The refused copies must leave the clipboard as it was, empty.
  EXPECT_EQ(editor.fileClipboard().sourceFolder, "");
  EXPECT_EQ(product().items.size(), 1u);
}

// --- The rows one at a time ------------------------------------------------------------------

TEST_F(FileList, EachRowAskedAloneIsTheRowOfTheWholeList) {
  fill(product(), {"C:\\x\\app.exe", kAppShortcut, "D:\\readme.txt"});
  // The cast gives the list a single element type; a bare nullptr beside Node pointers would not
  // compile.
  for (Node* folder : {static_cast<Node*>(nullptr), &root(), &product()}) {
    SCOPED_TRACE(folder ? folder->name : "no folder");
    editor.selectFolder(folder);
    const Lines whole = editor.fileListRows();
    ASSERT_EQ(editor.fileListRowCount(), whole.size());
    for (std::size_t row = 0; row < whole.size(); ++row) EXPECT_EQ(editor.fileListRow(row), whole[row]);
    // The row one past the end throws; for an empty list that is row 0.
    EXPECT_THROW(editor.fileListRow(whole.size()), std::out_of_range);
  }
  // product() came last in the loop and is still selected.
  EXPECT_EQ(editor.fileListRows(), (Lines{"app.exe", "app.lnk", "readme.txt"}));
}

// The search begins at the start row itself, goes down and wraps round. The rows are 0 Alpha.txt,
// 1 beta.txt, 2 Альфа.txt and 3 alpine.exe, so "al" from 1 passes beta and the Cyrillic name and
// stops at 3, while "alpha" from 1 finds nothing below and wraps to 0. An empty prefix matches the
// start row, and a prefix longer than the name, "alpha.txt.", matches nothing.
TEST_F(FileList, TypingFindsTheNextRowThatBeginsSoWithoutRegardToCase) {
  fill(product(), {"C:\\Alpha.txt", "C:\\beta.txt", "C:\\Альфа.txt", "C:\\alpine.exe"});
  struct Case {
    std::string prefix;
    std::size_t start;
    std::optional<std::size_t> found;
  };
  const Case cases[] = {
      {"al", 0, 0},         {"al", 1, 3},   {"AL", 3, 3},   {"alp", 0, 0},
      {"alpi", 0, 3},       {"alpha", 1, 0},  // wraps round to the top
      {"аЛЬ", 0, 2},        {"b", 2, 1},    {"", 2, 2},     {"gamma", 0, std::nullopt},
      {"alpha.txt.", 0, std::nullopt},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.prefix + " from " + std::to_string(test.start));
    EXPECT_EQ(editor.findFileListRow(test.prefix, test.start), test.found);
  }
  // The root takes no files, so the search has to end without a match.
  editor.selectFolder(&root());
  EXPECT_EQ(editor.findFileListRow("a", 0), std::nullopt);
}

// --- Add files -------------------------------------------------------------------------------

TEST_F(FileList, AddFilesAppendsInTheDialogsOrder) {
  fill(product(), {"C:\\old.txt"});
  // Picked with b before a, to show that the entries are not sorted. They are stored as full paths
  // and listed by their last part.
  addFiles({"C:\\x\\b.txt", "C:\\a.txt"});
  EXPECT_EQ(ui.openFilesDialogs, 1);
  EXPECT_EQ(product().items, (Lines{"C:\\old.txt", "C:\\x\\b.txt", "C:\\a.txt"}));
  EXPECT_EQ(editor.fileListRows(), (Lines{"old.txt", "b.txt", "a.txt"}));
  EXPECT_EQ(editor.entryCountText(), "3");
  EXPECT_TRUE(editor.selectedRows().empty());
  EXPECT_TRUE(editor.modified());
}

TEST_F(FileList, AddFilesAsksAboutEachFileTheFolderHolds) {
  const std::string question =
      "Файл \"b.txt\" уже существует в этой папке. Пропустить этот файл и продолжить добавление?";
  struct Case {
    bool skip;
    Lines entries;
  };
  // The pick is a, b, c and the folder already has b. Yes skips b and goes on to c. No stops at b:
  // a.txt, added before the question, stays and c.txt is not reached.
  for (const Case& row : {Case{true, {"C:\\old.txt", "C:\\b.txt", "C:\\a.txt", "C:\\c.txt"}},
                          Case{false, {"C:\\old.txt", "C:\\b.txt", "C:\\a.txt"}}}) {
    SCOPED_TRACE(row.skip ? "Yes" : "No");
    // A new editor starts each case unmodified, but the scripted user is shared, so its recorded
    // questions are cleared below.
    Editor fresh(ui);
    Node& folder = fresh.project().folderAt(2);
    addEntry(folder, "C:\\old.txt");
    addEntry(folder, "C:\\b.txt");
    fresh.selectFolder(&folder);
    ui.questions.clear();
    ui.yesNoAnswers.push_back(row.skip);
    ui.openFilesAnswers.push_back({"C:\\a.txt", "C:\\b.txt", "C:\\c.txt"});
    addChosenFiles(fresh);
    EXPECT_EQ(ui.questions, (std::vector<ShownText>{{question, "Подтверждение"}}));
    EXPECT_EQ(folder.items, row.entries);
    EXPECT_EQ(fresh.fileListRows().size(), row.entries.size());
    EXPECT_EQ(fresh.entryCountText(), std::to_string(row.entries.size()));
    // Holds for No as well, because a.txt was added before the command stopped.
    EXPECT_TRUE(fresh.modified());
  }
}

TEST_F(FileList, DuplicatesAreExactPathsIncludingThoseOfTheSamePick) {
  fill(product(), {"C:\\Work\\app.exe"});
  ui.yesNoAnswers = {true};
  // The first path differs from the stored one only in case and goes in without a question. The
  // second D:\new.txt repeats the first, so each file is checked against the folder as it stands
  // by then, earlier files of the same pick included.
  addFiles({"C:\\work\\APP.EXE", "D:\\new.txt", "D:\\new.txt"});
  EXPECT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text,
            "Файл \"new.txt\" уже существует в этой папке. Пропустить этот файл и продолжить "
            "добавление?");
  EXPECT_EQ(product().items, (Lines{"C:\\Work\\app.exe", "C:\\work\\APP.EXE", "D:\\new.txt"}));
}

TEST_F(FileList, AddFilesRefusals) {
  editor.selectFolder(nullptr);
  addChosenFiles(editor);
  select(root());
  addChosenFiles(editor);
  select(product());
  addFiles({});  // cancelled
  // One name that can't be encoded refuses the whole pick, so C:\ok.txt stays out too.
  addFiles({"C:\\ok.txt", "C:\\文件.txt"});
  EXPECT_EQ(ui.errors, (Lines{"Выберите папку", "В корневую папку добавление файлов запрещено",
                              *unencodableTextRefusal("Добавляемый файл", "C:\\文件.txt")}));
  // Four commands but two dialogs: with no folder, or with the root, the refusal comes before the
  // dialog opens.
  EXPECT_EQ(ui.openFilesDialogs, 2);
  EXPECT_TRUE(product().items.empty());
  EXPECT_FALSE(editor.modified());
}

// --- Delete entries --------------------------------------------------------------------------

TEST_F(FileList, DeleteRemovesTheSelectedRowsEntries) {
  fill(product(), {"C:\\0", "C:\\1", "C:\\2", "C:\\3", "C:\\4"});
  selectRows({1, 3});
  // Answers for two commands in turn: No to the first delete, Yes to the second.
  ui.yesNoAnswers = {false, true};
  deleteEntries(editor);
  EXPECT_EQ(product().items.size(), 5u);
  EXPECT_FALSE(editor.modified());

  // Works without selecting again, so a refused delete must leave the selected rows as they were.
  deleteEntries(editor);
  EXPECT_EQ(ui.questions,
            (std::vector<ShownText>(2, {"Удалить выбранные элементы?", "Подтверждение"})));
  EXPECT_EQ(product().items, (Lines{"C:\\0", "C:\\2", "C:\\4"}));
  EXPECT_EQ(editor.fileListRows(), (Lines{"0", "2", "4"}));
  EXPECT_EQ(editor.entryCountText(), "3");
  EXPECT_TRUE(editor.selectedRows().empty());
  EXPECT_TRUE(editor.modified());
}

// Rows 1 and 3 go. The current row follows its entry up by the number of deleted rows above it: 0
// stays 0, 2 becomes 1 and 4 becomes 2. Row 1 is itself deleted, which leaves no current row.
TEST_F(FileList, DeleteKeepsTheCurrentRowOnItsEntry) {
  const struct {
    std::size_t currentBefore;
    std::optional<std::size_t> currentAfter;
  } cases[] = {{0, 0}, {1, std::nullopt}, {2, 1}, {4, 2}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.currentBefore);
    product().items.clear();
    fill(product(), {"C:\\0", "C:\\1", "C:\\2", "C:\\3", "C:\\4"});
    // The second argument is the current row, which need not be among the selected ones.
    selectRows({1, 3}, test.currentBefore);
    ui.yesNoAnswers = {true};
    deleteEntries(editor);
    EXPECT_EQ(product().items, (Lines{"C:\\0", "C:\\2", "C:\\4"}));
    EXPECT_TRUE(editor.selectedRows().empty());
    EXPECT_EQ(editor.currentRow(), test.currentAfter);
  }
}

TEST_F(FileList, DeletingOneRowNamesTheCurrentRow) {
  fill(product(), {"C:\\a.txt", kAppShortcut});
  selectRows({1});
  ui.yesNoAnswers = {true};
  deleteEntries(editor);
  // With a single row selected, the question names it as the list shows it, not as the stored
  // entry; several rows get the general wording.
  EXPECT_EQ(ui.questions[0].text, "Удалить элемент app.lnk?");
  EXPECT_EQ(product().items, Lines{"C:\\a.txt"});
}

TEST_F(FileList, SelectAllThenDeleteEmptiesTheFolder) {
  fill(product(), {"C:\\a", "C:\\b", "C:\\c"});
  selectAllEntries(editor);
  EXPECT_EQ(editor.selectedRows(), (Rows{0, 1, 2}));
  ui.yesNoAnswers = {true};
  deleteEntries(editor);
  EXPECT_EQ(ui.questions[0].text, "Удалить выбранные элементы?");
  EXPECT_TRUE(product().items.empty());
  EXPECT_EQ(editor.entryCountText(), "0");
  // Leaves the folder and comes back, so the list is checked as shown on a new selection and not
  // only right after the delete.
  select(company());
  select(product());
  EXPECT_TRUE(editor.fileListRows().empty());
  EXPECT_EQ(editor.entryCountText(), "0");
}

// --- Copy and paste --------------------------------------------------------------------------

TEST_F(FileList, CopyNamesTheFolderAndRowsWithoutChangingTheProject) {
  fill(product(), {"C:\\0", "C:\\1", "C:\\2"});
  // Rows are selected out of order and the current row, 1, is not among them. The clipboard text
  // lists the selected rows in ascending order, leaves out the current one and ends with a dot.
  selectRows({2, 0}, 1);
  copyEntries(editor);
  EXPECT_EQ(editor.fileClipboard().sourceFolder, "2");
  EXPECT_EQ(editor.fileClipboard().rows, "0,2,.");
  EXPECT_FALSE(editor.modified());
}

TEST_F(FileList, PasteAppendsFilesAndMovesShortcutsIntoTheDestination) {
  fill(product(), {"C:\\Work\\app.exe", kAppShortcut, "C:\\skip.txt"});
  selectRows({0, 1});
  copyEntries(editor);
  // Filling company() also selects it, which makes it the destination. Its own entry shows that
  // the paste appends.
  fill(company(), {"C:\\there.txt"});
  pasteEntries(editor);

  EXPECT_TRUE(ui.errors.empty());
  // Stops the test on a wrong count, as the lines below index into the items.
  ASSERT_EQ(company().items.size(), 3u);
  EXPECT_EQ(company().items[1], "C:\\Work\\app.exe");
  // The target and name stay; only the folder part changes, to the destination's path.
  EXPECT_EQ(company().items[2],
            shortcut("Моя компания\\Мой продукт\\app.exe", "app.lnk", "Моя компания\\"));
  EXPECT_EQ(editor.fileListRows(), (Lines{"there.txt", "app.exe", "app.lnk"}));
  EXPECT_EQ(editor.entryCountText(), "3");
  EXPECT_TRUE(editor.modified());
  // The source keeps all three entries: a paste copies, and the row left unselected, skip.txt, is
  // not taken along.
  EXPECT_EQ(product().items.size(), 3u);
}

TEST_F(FileList, PastingAgainAsksAboutEveryEntryAndNoStopsAtOnce) {
  fill(product(), {"C:\\Work\\app.exe", kAppShortcut});
  selectAllEntries(editor);
  copyEntries(editor);
  select(company());
  pasteEntries(editor);
  // Kept to show that answering Yes to both questions leaves the folder exactly as the first paste
  // did.
  const Lines pastedOnce = company().items;

  ui.yesNoAnswers = {true, true};
  pasteEntries(editor);
  EXPECT_EQ(ui.questions,
            (std::vector<ShownText>{
                {"Файл \"app.exe\" уже существует в этой папке. Пропустить этот файл и продолжить "
                 "копирование?",
                 "Подтверждение"},
                {"Ярлык \"app.lnk\" уже существует в этой папке. Пропустить этот ярлык и "
                 "продолжить копирование?",
                 "Подтверждение"}}));
  EXPECT_EQ(company().items, pastedOnce);

  // No at the first entry ends the paste before the second is looked at.
  company().items.pop_back();
  // The item was removed directly, not by a command, so the folder is selected again before its
  // rows are checked.
  select(company());
  // Only app.exe is a duplicate now; the shortcut would be new. It still must not be added, since
  // No at app.exe ends the paste.
  ui.yesNoAnswers = {false};
  pasteEntries(editor);
  EXPECT_EQ(company().items, Lines{"C:\\Work\\app.exe"});
  EXPECT_EQ(editor.fileListRows(), Lines{"app.exe"});
}

TEST_F(FileList, PastingIntoTheSourceFolderFindsEveryEntryADuplicate) {
  fill(product(), {"C:\\a.txt", kAppShortcut, "C:\\b.txt"});
  selectAllEntries(editor);
  copyEntries(editor);
  // One answer for each entry. The shortcut already carries this folder's path, so its placed form
  // equals the entry and counts as a duplicate too.
  ui.yesNoAnswers = {true, true, true};
  pasteEntries(editor);
  EXPECT_EQ(ui.questions.size(), 3u);
  EXPECT_EQ(product().items, (Lines{"C:\\a.txt", kAppShortcut, "C:\\b.txt"}));
}

// A pasted shortcut is a duplicate if the destination holds it unchanged or in its placed form,
// and the earlier of the two picks the wording. In the first case the unchanged entry is at row 1,
// so the file question appears, with the text after the entry's last backslash as the name. In the
// second the placed form is at row 1 and the shortcut question names app.lnk.
TEST_F(FileList, TheFirstEqualEntryOfTheDestinationDecidesTheQuestion) {
  // The destination holds both the copied shortcut as it stands and its form placed there, in
  // either order.
  const std::string placed = shortcut("Моя компания\\Мой продукт\\app.exe", "app.lnk", "Моя компания\\");
  const struct {
    Lines destination;
    std::string question;
  } cases[] = {
      {{"C:\\there.txt", kAppShortcut, placed},
       "Файл \"?link??link??link?\" уже существует в этой папке. Пропустить этот файл и продолжить "
       "копирование?"},
      {{"C:\\there.txt", placed, kAppShortcut},
       "Ярлык \"app.lnk\" уже существует в этой папке. Пропустить этот ярлык и продолжить "
       "копирование?"},
  };
  fill(product(), {kAppShortcut});
  selectAllEntries(editor);
  copyEntries(editor);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.question);
    // Clearing the items directly leaves the clipboard alone, so the one copy above serves both
    // cases.
    company().items.clear();
    fill(company(), test.destination);
    ui.questions.clear();
    ui.yesNoAnswers = {true};
    pasteEntries(editor);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, test.question);
    // Yes skips the shortcut, so neither form is added a second time.
    EXPECT_EQ(company().items, test.destination);
  }
}

TEST_F(FileList, ShortcutFoundAsItStandsAsksTheFileQuestionAboutItsLastPathPart) {
  // A shortcut whose folder field names another folder than the one holding it (a hand-edited
  // project file has such); pasted into its own folder, its placed form is new but the entry
  // itself is there.
  const std::string placedElsewhere =
      shortcut("Моя компания\\Мой продукт\\app.exe", "app.lnk", "Моя компания\\Продукт\\");
  fill(product(), {placedElsewhere});
  selectAllEntries(editor);
  copyEntries(editor);
  ui.yesNoAnswers = {true};
  // The placed form would carry this folder's own path, which no entry here has; the only match is
  // the unchanged entry, hence the file wording.
  pasteEntries(editor);
  EXPECT_EQ(ui.questions[0].text,
            "Файл \"?link??link??link?\" уже существует в этой папке. Пропустить этот файл и "
            "продолжить копирование?");
  EXPECT_EQ(product().items, Lines{placedElsewhere});
}

TEST_F(FileList, PasteRefusals) {
  fill(product(), {"C:\\a.txt"});
  // The folder is selected, so the empty clipboard is the only reason to refuse.
  pasteEntries(editor);  // nothing copied yet
  selectRows({0});
  copyEntries(editor);
  select(root());
  pasteEntries(editor);
  editor.selectFolder(nullptr);
  pasteEntries(editor);
  EXPECT_EQ(ui.errors, (Lines{"Нет файлов для вставки",
                              "В корневую папку добавление файлов запрещено", "Выберите папку"}));
  // fill adds entries without a command, so the flag would be set here only by a refused paste.
  EXPECT_FALSE(editor.modified());
}

// --- The clipboard and the commands that shift positions --------------------------------------

struct ClipboardCase {
  const char* command;
  // Runs between the copy and the paste, on the case's own editor and scripted user; the in-memory
  // machine is shared by the cases.
  std::function<void(Editor&, ScriptedUi&, platform::MemorySystem&)> run;
  // True if the paste afterwards must find nothing to paste. Commands that only append or rename
  // leave the copied positions valid, so they keep the clipboard.
  bool empties;
};

TEST_F(FileList, CommandsThatShiftFoldersOrEntriesEmptyTheClipboard) {
  system.addFile("C:\\Data\\d.txt");
  // Names and saves the shortcut in the editor opened last, so the case must open one first. Any
  // answer that the save needs has to be queued before this call.
  const auto saveShortcut = [](ScriptedUi& ui, const std::string& name) {
    ShortcutEditor& shortcutEditor = ui.lastShortcutEditor();
    shortcutEditor.setField(ShortcutField::Name, name);
    ASSERT_TRUE(shortcutEditor.save());
  };
  const std::vector<ClipboardCase> cases = {
      {"new folder", [](Editor& caseEditor, ScriptedUi&, auto&) { addNewFolder(caseEditor); }, true},
      {"token",
       [](Editor& caseEditor, ScriptedUi&, auto&) {
         caseEditor.selectFolder(&caseEditor.project().folderTree.root());
         folderTokenClick(caseEditor, 0);
       },
       true},
      {"delete folder",
       [](Editor& caseEditor, ScriptedUi& ui, auto&) {
         // The Temp folder added in the loop below. It comes after the copied folder, whose
         // position doesn't move, yet the clipboard is emptied all the same.
         caseEditor.selectFolder(&caseEditor.project().folderAt(3));
         ui.yesNoAnswers.push_back(true);
         deleteSelectedFolder(caseEditor);
       },
       true},
      {"import folder",
       [](Editor& caseEditor, ScriptedUi& ui, platform::MemorySystem& system) {
         ui.folderAnswers.push_back("C:\\Data");
         addFolderFromDisk(caseEditor, system);
       },
       true},
      {"delete entry",
       [](Editor& caseEditor, ScriptedUi& ui, auto&) {
         // Deletes the shortcut at row 1. The copied entry at row 0 stays where it is, but the
         // clipboard is still emptied.
         caseEditor.setRowSelection({1}, 1);
         ui.yesNoAnswers.push_back(true);
         deleteEntries(caseEditor);
       },
       true},
      {"shortcut overwriting another",
       [&](Editor& caseEditor, ScriptedUi& ui, auto&) {
         newShortcut(caseEditor);
         ui.lastShortcutEditor().setField(ShortcutField::Target, "x.exe");
         // Needed because "APP.lnk" meets the existing app.lnk, names being compared without
         // regard to case, and the save asks before overwriting it.
         ui.yesNoAnswers.push_back(true);
         saveShortcut(ui, "APP.lnk");
       },
       true},
      {"shortcut edited",
       [&](Editor& caseEditor, ScriptedUi& ui, auto&) {
         caseEditor.setRowSelection({1}, 1);
         editShortcut(caseEditor);
         // Saved under the name it already has, which raises no question, so no answer is queued.
         saveShortcut(ui, "app.lnk");
       },
       true},
      {"new project", [](Editor& caseEditor, ScriptedUi&, auto&) { caseEditor.newProject(); }, true},
      {"rename folder",
       [](Editor& caseEditor, ScriptedUi& ui, auto&) {
         ui.inputAnswers.push_back("Новое имя");
         renameSelectedFolder(caseEditor);
       },
       false},
      {"add files",
       [](Editor& caseEditor, ScriptedUi& ui, auto&) {
         ui.openFilesAnswers.push_back({"C:\\new.txt"});
         addChosenFiles(caseEditor);
       },
       false},
      {"new shortcut",
       [&](Editor& caseEditor, ScriptedUi& ui, auto&) {
         newShortcut(caseEditor);
         ui.lastShortcutEditor().setField(ShortcutField::Target, "x.exe");
         // A name not yet in the folder: the shortcut is appended without a question, and the
         // copied row keeps its place.
         saveShortcut(ui, "other");
       },
       false},
      {"paste",
       [](Editor& caseEditor, ScriptedUi&, auto&) {
         // Pastes into Temp, after which the same clipboard must still serve the paste at the end
         // of the loop.
         caseEditor.selectFolder(&caseEditor.project().folderAt(3));
         pasteEntries(caseEditor);
       },
       false},
  };
  for (const ClipboardCase& row : cases) {
    SCOPED_TRACE(row.command);
    ScriptedUi caseUi;
    Editor fresh(caseUi);
    fresh.project().folderTree.addLastChild(fresh.project().folderTree.root(), "Temp");
    Node& product = fresh.project().folderAt(2);
    addEntry(product, "C:\\a.txt");
    addEntry(product, kAppShortcut);
    fresh.selectFolder(&product);
    // Copies only row 0, the plain file, so a clipboard that survives adds exactly one entry
    // later.
    fresh.setRowSelection({0}, 0);
    copyEntries(fresh);

    row.run(fresh, caseUi, system);

    // Folders are looked up by position again because the command may have put a new project in
    // place. Folder 1 does not hold C:\a.txt, so the paste raises no duplicate question.
    fresh.selectFolder(&fresh.project().folderAt(1));
    // Counted after the command has run, so that only the final paste is measured.
    const std::size_t before = fresh.project().folderAt(1).items.size();
    pasteEntries(fresh);
    if (row.empties) {
      EXPECT_EQ(caseUi.errors, Lines{"Нет файлов для вставки"});
    } else {
      EXPECT_TRUE(caseUi.errors.empty());
      EXPECT_EQ(fresh.project().folderAt(1).items.size(), before + 1);
    }
    caseUi.expectScriptUsed();
  }
}

}  // namespace
}  // namespace qm::editor
