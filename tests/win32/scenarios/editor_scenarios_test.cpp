// The editor as an author meets it: the real Quillmaker.exe driven from outside through its
// windows, the real file dialogs and the shell's folder browser.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/win32/command_ids.h"
#include "tests/win32/desktop_driver.h"
#include "tests/win32/scenarios/editor_steps.h"
#include "tests/win32/scenarios/scenario_support.h"

namespace qm::scenarios {
namespace {

using namespace std::chrono_literals;
using namespace qm::testing;

const std::wstring kRoot = L"Папка для установки";

bool contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines as UTF-8, one a line, for a failure's message.
std::string printed(const std::vector<std::wstring>& lines) {
  std::string text;
  for (const auto& line : lines) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), size, nullptr,
                        nullptr);
    text += bytes + "\n";
  }
  return text;
}

// The line after the first one equal to line; empty when there is none.
std::wstring lineAfter(const std::vector<std::wstring>& lines, const std::wstring& line) {
  const auto found = std::find(lines.begin(), lines.end(), line);
  return found == lines.end() || found + 1 == lines.end() ? std::wstring() : *(found + 1);
}

// --- One package from end to end, the editor's half ---------------------------------------------

// Packs the one package and checks the package folder.
void expectThePackageFolderHoldsTheProject(const OnePackageOptions& options) {
  ScenarioFolder folder;
  const auto packageFolder = folder / "package";
  const OnePackage package = packOnePackage(folder.path(), packageFolder, options);

  // The setup program beside the package, as the editor found it in its own folder, with the
  // package's digests.
  EXPECT_EQ(packedSetupProgramProblem(packageFolder), "");
  EXPECT_FALSE(std::filesystem::exists(packageFolder / "setup.pak.temp"));

  const auto lines = setupInfoLines(packageFolder);
  ASSERT_FALSE(lines.empty());
  SCOPED_TRACE("setup.info:\n" + printed(lines));
  EXPECT_EQ(lines.front(), L"[version]=Quillmaker 1.2.2");
  EXPECT_TRUE(contains(lines, L"[1]=" + package.texts.vendor));
  EXPECT_TRUE(contains(lines, L"[2]=" + package.texts.programName));
  EXPECT_TRUE(contains(lines, L"[4]=" + package.texts.defaultFolder));
  EXPECT_TRUE(contains(lines, L"[5]=Лицензионное соглашение"));
  EXPECT_TRUE(contains(lines, L"[8]=Среднее"));
  // "Windows XP" is flag 1, removal flag 3, the desktop shortcut question flag 5.
  if (package.removalSupport) {
    EXPECT_TRUE(contains(lines, L"[9]=.1..3..5."));
    EXPECT_TRUE(contains(lines, L"[11]=" + package.folder + L"\\"));
  } else {
    EXPECT_TRUE(contains(lines, L"[9]=.1..5."));
    EXPECT_TRUE(contains(lines, L"[11]="));
  }

  const std::wstring size = std::to_wstring(package.fileBytes.size());
  const std::wstring target = package.folder + L"\\" + package.fileName;
  EXPECT_EQ(lineAfter(lines, L"[Name]=" + target), L"[Size]=" + size);
  const std::wstring shortcut =
      L"?link?" + target + L"?link?" + package.shortcutName + L"?link?" + package.shortcutFolder + L"\\?link??link??link?";
  EXPECT_EQ(lineAfter(lines, L"[Name]=" + shortcut), L"[Size]=0");
  EXPECT_TRUE(contains(lines, L"[summsize]=" + size));
  // The registry part closes the file.
  const std::vector<std::wstring> registry = {
      L"[reginfo]", L"[Key]=" + package.registryKey + L"\\",
      L"[Value]=?reg?string?reg?" + package.valueName + L"?reg?" + package.valueData + L"?reg?"};
  ASSERT_GE(lines.size(), registry.size());
  EXPECT_EQ(std::vector<std::wstring>(lines.end() - 3, lines.end()), registry);

  // "Среднее" makes the data file one zlib stream of app.exe's bytes.
  EXPECT_EQ(inflatedDataFile(packageFolder), package.fileBytes);
}

TEST(EditorScenarioOnePackage, ThePackageFolderHoldsTheProject) { expectThePackageFolderHoldsTheProject({}); }

TEST(EditorScenarioOnePackage, WithRemovalSupportTheUninstallerFolderIsInThePackage) {
  expectThePackageFolderHoldsTheProject({.removalSupport = true});
}

// --- Project files ---------------------------------------------------------------------------------

TEST(EditorScenarioProjectFile, AnOldHeaderIsRefusedAndTheCurrentProjectKept) {
  ScenarioFolder folder;
  EditorSession editor(folder.path());
  selectFolder(editor, {kRoot, L"Моя компания"});
  clickButton(editor.mainWindow(), L"Создать");
  HWND tree = editor.folderTree();
  ASSERT_TRUE(waitUntil([&] { return selectedTreeNodeText(tree) == L"Новая папка"; }, 10s));

  // An older version's header, and the current one with a blank behind it.
  for (const char* header : {"[version]=Quillmaker 1.1", "[version]=Quillmaker 1.2.2 "}) {
    SCOPED_TRACE(header);
    const auto oldProject = folder / "old.qmp";
    std::ofstream(oldProject, std::ios::binary) << header << "\r\n[installinfo]\r\n[1]=Другой\r\n[filesinfo]\r\n";
    // The unsaved change is given up for the other project, which then is refused.
    menuCommand(editor.mainWindow(), editor::win32::kCommandOpenProject);
    EXPECT_EQ(answerBoxSeen(editor.processId(), L"Подтверждение", IDYES, L"open-unsaved-question"),
              L"Изменения в проекте не сохранены. Открыть другой?");
    HWND dialog = waitForFileDialog(editor.processId(), 30s);
    chooseInFileDialog(dialog, oldProject.wstring());
    EXPECT_EQ(answerBoxSeen(editor.processId(), L"Ошибка", IDOK, L"wrong-version"), L"Неверная версия файла проекта");

    editor.waitUntilIdle();
    EXPECT_EQ(windowText(editor.mainWindow()), L"Quillmaker");
    EXPECT_EQ(treeChildren(editor.folderTree(), {kRoot, L"Моя компания"}),
              (std::vector<std::wstring>{L"Мой продукт", L"Новая папка"}));
  }
  // The change is still unsaved.
  EXPECT_EQ(editor.exit(), L"Изменения в проекте не сохранены. Завершить работу программы?");
}

// A dialog box of the process that the dialog owns (such as the question a common dialog asks
// itself), polled for until the time-out; nullptr when none appeared.
HWND boxOwnedBy(DWORD processId, HWND dialog, std::chrono::milliseconds timeout) {
  return waitForTopLevelWindow(
      processId,
      [dialog](HWND window) { return GetWindow(window, GW_OWNER) == dialog && isDialogBox(window); },
      timeout);
}

TEST(EditorScenarioProjectFile, SaveAsAsksBeforeItReplacesAProjectTypedWithoutItsExtension) {
  ScenarioFolder folder;
  const auto project = folder / "proj.qmp";
  EditorSession editor(folder.path());
  saveProjectAs(editor, project);
  // What is on disk must survive a No.
  std::ofstream(project, std::ios::binary) << "keep me";

  editor.waitUntilIdle();
  menuCommand(editor.mainWindow(), editor::win32::kCommandSaveAs);
  HWND dialog = waitForFileDialog(editor.processId(), 30s);
  chooseInFileDialog(dialog, (folder / "proj").wstring());
  HWND question = boxOwnedBy(editor.processId(), dialog, 10s);
  // The system's own question (Wine's does not name the file); No keeps the file.
  ASSERT_NE(question, nullptr) << "no question before proj.qmp was replaced";
  pressButton(question, IDNO);
  ASSERT_TRUE(waitUntil([&] { return !IsWindow(question); }, 10s));
  // The dialog stays for another name; cancelled, nothing is written.
  ASSERT_TRUE(IsWindow(dialog));
  pressButton(dialog, IDCANCEL);
  ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 10s));
  editor.waitUntilIdle();
  std::ifstream written(project, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "keep me");
  EXPECT_FALSE(std::filesystem::exists(folder / "proj.qmp.qmp"));
}

TEST(EditorScenarioProjectFile, SavedProjectOpensAgainAsItWasAndFromTheRecentList) {
  ScenarioFolder folder;
  const auto app = folder / "app.exe";
  std::ofstream(app, std::ios::binary) << "MZ small program";
  const TreePath product = {kRoot, L"Моя компания", L"Мой продукт"};
  const TreePath desktop = {kRoot, L"%Desktop%"};

  EditorSession editor(folder.path());
  addFileThroughDialog(editor, product, app);
  addTokenFolder(editor, L"%Desktop%");
  makeShortcutForFile(editor, product, L"app.exe", desktop);
  addStringValue(editor, L"HKEY_CURRENT_USER", {L"Software", L"Vendor"}, L"Greeting", L"Привет");
  DescriptionTexts texts;
  texts.vendor = L"Фирма \"Перо\"";
  fillDescription(editor, texts);
  setPropertiesBox(editor, L"Windows Vista", true);

  const std::wstring program = L"Моя компания\\Мой продукт\\app.exe";
  EXPECT_EQ(pickProgram(editor, product, L"app.exe"), program);

  const auto project = folder / "project.qmp";
  saveProjectAs(editor, project);
  newProject(editor);
  ASSERT_EQ(treeChildren(editor.folderTree(), {kRoot}), std::vector<std::wstring>{L"Моя компания"});

  // A load creates each folder as the first child of its parent, so sibling folders come back
  // in reverse order; a second save and load puts them back.
  const auto expectTheProject = [&](const std::filesystem::path& file, const std::vector<std::wstring>& topFolders) {
    EXPECT_EQ(windowText(editor.mainWindow()), L"Quillmaker (" + file.wstring() + L")");
    EXPECT_EQ(treeChildren(editor.folderTree(), {kRoot}), topFolders);
    selectFolder(editor, product);
    EXPECT_EQ(listItems(editor.fileList()), std::vector<std::wstring>{L"app.exe"});
    selectFolder(editor, desktop);
    EXPECT_EQ(listItems(editor.fileList()), std::vector<std::wstring>{L"app.lnk"});
    EXPECT_EQ(valueNames(editor, {L"Компьютер", L"HKEY_CURRENT_USER", L"Software", L"Vendor"}),
              std::vector<std::wstring>{L"Greeting"});
    EXPECT_EQ(descriptionField(editor, L"Производитель"), texts.vendor);
    editor.showTab(L"Свойства");
    EXPECT_TRUE(isChecked(requireControl(editor.mainWindow(), L"Windows Vista")));
    EXPECT_EQ(programField(editor), program);
  };
  const std::vector<std::wstring> reversed = {L"%Desktop%", L"Моя компания"};
  openProject(editor, project);
  ASSERT_TRUE(waitUntil([&] { return windowText(editor.mainWindow()) != L"Quillmaker"; }, 30s));
  screenshotStep(editor.mainWindow(), L"opened-project");
  expectTheProject(project, reversed);

  const auto again = folder / "again.qmp";
  saveProjectAs(editor, again);
  openProject(editor, again);
  ASSERT_TRUE(waitUntil([&] { return windowText(editor.mainWindow()) == L"Quillmaker (" + again.wstring() + L")"; }, 30s));
  expectTheProject(again, {L"Моя компания", L"%Desktop%"});
  const auto third = folder / "third.qmp";
  saveProjectAs(editor, third);
  EXPECT_EQ(fileBytes(third), fileBytes(project));

  // The recent projects list names the opened projects, and opens the one chosen.
  newProject(editor);
  menuCommand(editor.mainWindow(), editor::win32::kCommandRecentProjects);
  HWND recent = requireWindow(editor.processId(), L"Последние открытые проекты");
  HWND list = controlAt(recent, WC_TREEVIEWW, 0);
  const auto rows = treeChildren(list, {});
  ASSERT_TRUE(contains(rows, project.wstring()));
  EXPECT_TRUE(contains(rows, again.wstring()));
  selectTreeNode(list, {project.wstring()});
  screenshotStep(recent, L"recent-projects");
  clickButton(recent, L"Открыть");
  ASSERT_TRUE(waitUntil([&] { return !IsWindow(recent); }, 30s));
  ASSERT_TRUE(waitUntil([&] { return windowText(editor.mainWindow()) != L"Quillmaker"; }, 30s));
  expectTheProject(project, reversed);
  editor.exit();
}

// --- Packing twice -------------------------------------------------------------------------------

const std::vector<std::wstring> kReplaceQuestions = {L"Файл setup.pak уже существует! Перезаписать?",
                                                     L"Файл setup.info уже существует! Перезаписать?"};

// A No to either question keeps the earlier package as it was; two Yes replace both files.
TEST(EditorScenarioPacking, PackingAgainAsksBeforeReplacingEitherFile) {
  ScenarioFolder folder;
  const auto packageFolder = folder / "package";
  EditorSession editor(folder.path());
  const OnePackage package = packOnePackage(editor, folder.path(), packageFolder);
  const std::string info = fileBytes(packageFolder / "setup.info");
  const std::string data = fileBytes(packageFolder / "setup.pak");
  // Stored from now on: a replaced "setup.pak" is app.exe's bytes as they are.
  chooseCompression(editor, L"Нет");

  struct Case {
    std::vector<int> answers;
    std::vector<std::wstring> questions;
  };
  const Case refusals[] = {{{IDNO}, {kReplaceQuestions[0]}}, {{IDYES, IDNO}, kReplaceQuestions}};
  for (const Case& refusal : refusals) {
    SCOPED_TRACE(refusal.answers.size());
    const PackOutcome outcome = pack(editor, packageFolder, refusal.answers);
    EXPECT_EQ(outcome.questions, refusal.questions);
    EXPECT_EQ(outcome.error, L"Прервано пользователем!");
    EXPECT_EQ(fileBytes(packageFolder / "setup.info"), info);
    EXPECT_EQ(fileBytes(packageFolder / "setup.pak"), data);
    EXPECT_EQ(windowText(editor.mainWindow()), L"Quillmaker");
  }

  // A read-only source file is packed all the same, and is read-only no more.
  const auto app = folder / "app.exe";
  ASSERT_TRUE(SetFileAttributesW(app.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  const PackOutcome outcome = pack(editor, packageFolder, {IDYES, IDYES});
  EXPECT_FALSE(GetFileAttributesW(app.wstring().c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(app.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
  EXPECT_EQ(outcome.questions, kReplaceQuestions);
  EXPECT_EQ(outcome.error, L"");
  EXPECT_EQ(fileBytes(packageFolder / "setup.pak"), package.fileBytes);
  EXPECT_TRUE(contains(setupInfoLines(packageFolder), L"[8]=Нет"));
  EXPECT_FALSE(std::filesystem::exists(packageFolder / "setup.pak.temp"));
  // The progress shown in the caption is gone again.
  EXPECT_EQ(windowText(editor.mainWindow()), L"Quillmaker");
  editor.exit();
}

// --- The about box -------------------------------------------------------------------------------

TEST(EditorScenarioWindows, TheAboutBoxFollowsTheSplashAndGivesTheWindowBack) {
  ScenarioFolder folder;
  EditorSession editor(folder.path());
  screenshotStep(editor.mainWindow(), L"new-project");
  menuCommand(editor.mainWindow(), editor::win32::kCommandAbout);
  HWND about = requireWindow(editor.processId(), L"О программе", 60s);
  EXPECT_NE(findControl(about, L"Quillmaker 1.2.2"), nullptr);
  EXPECT_FALSE(isEnabled(editor.mainWindow()));
  screenshotStep(about, L"about-box");
  PostMessageW(about, WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitUntil([&] { return !IsWindow(about); }, 30s));
  editor.exit();
}

// --- Help ------------------------------------------------------------------------------------------

// The help viewer's window for the guide: the shell starts the viewer in a process of its own,
// so it is looked for among every top-level window, by the viewer's window class and the title
// that the guide gives it.
HWND helpWindow() {
  HWND window = FindWindowW(L"HH Parent", L"Quillmaker");
  return window && IsWindowVisible(window) ? window : nullptr;
}

TEST(EditorScenarioWindows, HelpOpensTheGuideBesideTheEditorWithItsContents) {
  ScenarioFolder folder;
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(programs().editor).parent_path() / L"Help.chm"))
      << "the build puts no Help.chm beside the editor";
  ASSERT_EQ(helpWindow(), nullptr) << "a help window is open before the scenario";
  EditorSession editor(folder.path());
  menuCommand(editor.mainWindow(), editor::win32::kCommandHelp);
  HWND help = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (help = helpWindow()) != nullptr; }, 60s)) << "no help window appeared";

  // None of the error boxes of "Справка" came up, and the editor takes input.
  EXPECT_FALSE(hasWindow(editor.processId(), L"Ошибка"));
  EXPECT_TRUE(isEnabled(editor.mainWindow()));
  // The contents of the guide, read in its own encoding; the viewer fills them after it shows
  // its window.
  std::vector<std::wstring> contents;
  waitUntil(
      [&] {
        const std::vector<HWND> trees = visibleControls(help, L"SysTreeView32");
        if (!trees.empty()) contents = treeChildren(trees.front(), {});
        return !contents.empty();
      },
      30s);
  EXPECT_EQ(contents, (std::vector<std::wstring>{L"Quillmaker: справка", L"Первый пакет", L"Редактор", L"Пакет",
                                                 L"У пользователя"}))
      << printed(contents);
  screenshotStep(help, L"help-window");

  PostMessageW(help, WM_CLOSE, 0, 0);
  EXPECT_TRUE(waitUntil([&] { return !IsWindow(help); }, 30s)) << "the help window does not close";
  editor.exit();
}

// --- Questions of the secondary windows ----------------------------------------------------------

// A question of a secondary window holds that window: it belongs to it, the window is disabled,
// and a real click on the button behindCaption, made before the real click on "Да", does nothing.
// Waits until the answer has closed the question.
void clickBehindTheQuestionThenAnswerYes(EditorSession& editor, HWND asking, const std::wstring& question,
                                         const std::wstring& behindCaption) {
  HWND box = requireWindow(editor.processId(), L"Подтверждение");
  EXPECT_EQ(messageBoxText(box), question);
  EXPECT_EQ(GetWindow(box, GW_OWNER), asking);
  EXPECT_FALSE(isEnabled(asking));
  screenshotStep(box, L"question-over-its-window");

  // The box is moved off the button, so that the click lands on the window behind it.
  HWND behind = requireControl(asking, behindCaption, WC_BUTTONW);
  RECT button = {}, boxFrame = {}, overlap = {};
  GetWindowRect(behind, &button);
  GetWindowRect(box, &boxFrame);
  if (IntersectRect(&overlap, &button, &boxFrame)) {
    SetWindowPos(box, nullptr, boxFrame.left, button.bottom + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  std::vector<std::wstring> clicks = mouseClickOn(behind);
  const std::vector<std::wstring> yes = mouseClickOn(GetDlgItem(box, IDYES));
  clicks.insert(clicks.end(), yes.begin(), yes.end());
  realInput(clicks);
  ASSERT_TRUE(waitUntil([&] { return !IsWindow(box); }, 30s)) << "the question was not answered";
}

TEST(EditorScenarioWindows, TheShortcutEditorsOverwriteQuestionHoldsTheEditorAndYesReplacesTheShortcut) {
  ScenarioFolder folder;
  const auto app = folder / "app.exe";
  std::ofstream(app, std::ios::binary) << "MZ small program";
  const TreePath product = {kRoot, L"Моя компания", L"Мой продукт"};
  EditorSession editor(folder.path());
  addFileThroughDialog(editor, product, app);

  // "Ярлык для файла" proposes app.lnk in the file's folder: the first save adds it, the second
  // one asks.
  const auto openShortcutEditor = [&] {
    selectFolder(editor, product);
    selectListRow(editor.fileList(), L"app.exe");
    clickButton(editor.mainWindow(), L"Ярлык для файла");
    return requireWindow(editor.processId(), L"Ярлык");
  };
  HWND shortcutEditor = openShortcutEditor();
  clickButton(shortcutEditor, L"Сохранить");
  ASSERT_TRUE(waitUntil([&] { return !IsWindow(shortcutEditor); }, 30s));
  shortcutEditor = openShortcutEditor();
  clickButton(shortcutEditor, L"Сохранить");
  clickBehindTheQuestionThenAnswerYes(editor, shortcutEditor, L"Такой ярлык уже есть в папке. Перезаписать?",
                                      L"Закрыть");

  ASSERT_TRUE(editor.isRunning()) << "the editor died after the answer";
  // "Да" saved the shortcut over the one of that name, and the save closed the editor.
  EXPECT_TRUE(waitUntil([&] { return !IsWindow(shortcutEditor); }, 30s));
  editor.waitUntilIdle();
  EXPECT_EQ(listItems(editor.fileList()), (std::vector<std::wstring>{L"app.exe", L"app.lnk"}));
  editor.exit();
}

TEST(EditorScenarioWindows, TheRecentProjectsQuestionHoldsTheWindowAndYesOpensTheProject) {
  ScenarioFolder folder;
  const auto project = folder / "project.qmp";
  EditorSession editor(folder.path());
  saveProjectAs(editor, project);
  // Only a project that was opened is in the recent list.
  openProject(editor, project);
  ASSERT_TRUE(waitUntil([&] { return windowText(editor.mainWindow()) != L"Quillmaker"; }, 30s));
  addTokenFolder(editor, L"%Desktop%");

  menuCommand(editor.mainWindow(), editor::win32::kCommandRecentProjects);
  HWND recent = requireWindow(editor.processId(), L"Последние открытые проекты");
  selectTreeNode(controlAt(recent, WC_TREEVIEWW, 0), {project.wstring()});
  clickButton(recent, L"Открыть");
  clickBehindTheQuestionThenAnswerYes(editor, recent, L"Изменения в проекте не сохранены. Открыть другой?",
                                      L"Отмена");

  ASSERT_TRUE(editor.isRunning()) << "the editor died after the answer";
  EXPECT_TRUE(waitUntil([&] { return !IsWindow(recent); }, 30s));
  editor.waitUntilIdle();
  EXPECT_EQ(windowText(editor.mainWindow()), L"Quillmaker (" + project.wstring() + L")");
  // The project as saved, without the folder added after the save.
  EXPECT_FALSE(contains(treeChildren(editor.folderTree(), {kRoot}), L"%Desktop%"));
  editor.exit();
}

}  // namespace
}  // namespace qm::scenarios
