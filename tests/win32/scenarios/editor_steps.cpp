/*
 * Drives the running editor through its own windows, as a user would, to build installer projects
 * and pack them, then reads the packed output back. A session object starts the program, holds its
 * main window and brings the right tab forward; the free functions take that session and work on
 * the tab's controls. Steps that change something mostly act and then poll until the window shows
 * the effect, since the editor runs in another process; a failed check throws a DriverError. The
 * steps share the editor's state, so order matters: a folder must exist before a shortcut points
 * to it, and a project must be filled before it is packed. The end-to-end function chains them in
 * a working order, and the last two functions decode the files that packing leaves behind.
 */
#include "tests/win32/scenarios/editor_steps.h"

#include <commctrl.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "editor/folder_commands.h"
#include "editor/win32/command_ids.h"
#include "tests/win32/scenarios/scenario_support.h"

namespace qm::scenarios {

using namespace std::chrono_literals;
using namespace qm::testing;
namespace ids = qm::editor::win32;

namespace {

constexpr auto kWindowTimeout = 30s;

// Calls the conversion twice, first with no buffer to learn the byte count, then to fill a string
// of that size. The length is passed explicitly, so no terminator is counted and an empty text
// gives an empty result.
std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(), size, nullptr,
                      nullptr);
  return result;
}

// Builds the message as "what: subject", for example "the window stayed open: Ярлык". Without a
// subject the colon is left out. Being noreturn, it may end a function that otherwise returns a
// value, as the button searches below do.
[[noreturn]] void fail(const std::string& what, const std::wstring& subject = {}) {
  throw DriverError(subject.empty() ? what : what + ": " + utf8(subject));
}

void require(bool condition, const std::string& what, const std::wstring& subject = {}) {
  if (!condition) fail(what, subject);
}

// A window of the editor that must go once the step is done with it.
void waitForWindowToGo(HWND window, const std::wstring& title) {
  // Hidden counts as gone, because a dialog may be hidden before it is destroyed or kept for later
  // use. The title serves only the failure message.
  require(waitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, kWindowTimeout),
          "the window stayed open", title);
}

// The index-th visible button with this caption, counted from the top and then from the left.
HWND buttonNumber(HWND window, const std::wstring& caption, int index) {
  // The index starts at zero, and the counter moves only when the caption matches, because &&
  // skips the increment otherwise. With index 1, the first match compares 0 with 1 and raises the
  // counter; the second compares 1 with 1 and is returned.
  int seen = 0;
  for (HWND button : visibleControls(window, WC_BUTTONW)) {
    if (windowText(button) == caption && seen++ == index) return button;
  }
  fail("no such button", caption);
}

// The button with this caption on the same line as control, to its right.
HWND buttonBeside(HWND window, HWND control, const std::wstring& caption) {
  RECT field;
  GetWindowRect(control, &field);
  for (HWND button : visibleControls(window, WC_BUTTONW)) {
    RECT place;
    GetWindowRect(button, &place);
    // The button's middle is tested rather than its edges, so a button slightly taller than the
    // field still counts as being on its line. A button from 100 to 124 has its middle at 112,
    // which lies inside a field from 102 to 122.
    const LONG middle = (place.top + place.bottom) / 2;
    if (windowText(button) == caption && place.left >= field.right && middle > field.top && middle < field.bottom) {
      return button;
    }
  }
  fail("no button beside the field", caption);
}

// An input box of the editor: the answer replaces the proposed text, then "OK".
void answerInputBox(DWORD processId, const std::wstring& title, const std::wstring& answer) {
  // The box is found by its title, so the title must be the one of the box just opened. Waiting
  // for it to go afterwards keeps a following call with the same title from finding the old box.
  HWND box = requireWindow(processId, title, kWindowTimeout);
  HWND field = controlAt(box, WC_EDITW, 0);
  setFieldText(field, answer);
  screenshotStep(box, L"input-box");
  pressButton(box, IDOK);
  waitForWindowToGo(box, title);
}

// No error box stands in the way; an unexpected one fails the step with its message.
void requireNoError(DWORD processId) {
  // The zero timeout looks at the present moment only. Callers therefore wait for the visible
  // result of their command first and check for an error box after that.
  if (HWND box = waitForWindow(processId, L"Ошибка", 0ms)) fail("the editor reported an error", messageBoxText(box));
}

// The reverse of utf8(), with the same two calls: one to measure, one to fill.
std::wstring wide(const std::string& utf8Text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), result.data(), size);
  return result;
}

// Command numbers run in the order of the token table, starting at kCommandFirstToken, so the item
// at position 2 has that number plus 2. Reordering the table on one side only would run the wrong
// command. The table holds UTF-8, hence the conversion before comparing.
unsigned tokenCommand(const std::wstring& token) {
  for (std::size_t item = 0; item < editor::kFolderTokenItems.size(); ++item) {
    if (wide(std::string(editor::kFolderTokenItems[item].token)) == token) {
      return ids::kCommandFirstToken + static_cast<unsigned>(item);
    }
  }
  fail("no such folder token", token);
}

// Uses the overload that reports through an error code, so a file that does not exist yet yields
// the fallback instead of an exception. pack() relies on this when it looks for "setup.info" in a
// fresh folder.
std::filesystem::file_time_type writeTimeOr(const std::filesystem::path& file, std::filesystem::file_time_type otherwise) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(file, error);
  return error ? otherwise : time;
}

}  // namespace

// --- EditorSession ------------------------------------------------------------------------------

EditorSession::EditorSession(const std::filesystem::path& currentFolder, const std::filesystem::path& program)
    : program_(program.empty() ? programs().editor : program.wstring(), currentFolder.wstring()) {
  // The handle is looked up once and kept for the whole session; the other members all address the
  // editor through it or through the process.
  main_ = requireWindow(program_.processId(), L"Quillmaker", kWindowTimeout);
}

// Waits first, because a tab switch sent while a command is running or a dialog is open would not
// reach a main window ready for input.
void EditorSession::showTab(const std::wstring& caption) {
  waitUntilIdle();
  selectTab(controlAt(main_, WC_TABCONTROLW, 0), caption);
}

// The registry tab also asks for tree view number 0, so the tab has to be shown before the index
// means this tree. The same holds for the list below.
HWND EditorSession::folderTree() {
  showTab(L"Файлы");
  return controlAt(main_, WC_TREEVIEWW, 0);
}

HWND EditorSession::fileList() {
  showTab(L"Файлы");
  return controlAt(main_, WC_LISTVIEWW, 0);
}

// Two checks are needed. An enabled window shows that no modal dialog blocks it, but a command may
// still be running with the window enabled; the answered message rules that out.
void EditorSession::waitUntilIdle() {
  require(waitUntil([&] { return isEnabled(main_); }, kWindowTimeout), "the main window stays disabled");
  // A command runs to its end inside one message; the reply to this one comes once the editor
  // reads its messages again.
  require(SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 30000, nullptr) != 0, "the editor does not answer");
}

bool EditorSession::isRunning() const {
  // A wait of zero milliseconds returns at once: a process handle is signalled when the process
  // ends, so a timeout means it is still running.
  return WaitForSingleObject(program_.processHandle(), 0) == WAIT_TIMEOUT;
}

// Ends the editor and hands back the text of the question it asked, for the caller to compare. The
// session's windows are gone after this, so no further step may use it.
std::wstring EditorSession::exit() {
  waitUntilIdle();
  menuCommand(main_, ids::kCommandExit);
  const std::wstring question = answerBoxSeen(processId(), L"Завершение программы", IDYES, L"exit-question");
  require(program_.waitForExit(kWindowTimeout), "the editor did not end after the exit question");
  return question;
}

// --- Files tab -------------------------------------------------------------------------------

void selectFolder(EditorSession& editor, const TreePath& folder) {
  // The path must hold at least one name, since its last element is what the selection is compared
  // with. Only that last name is compared, not the whole path.
  HWND tree = editor.folderTree();
  selectTreeNode(tree, folder);
  require(waitUntil([&] { return selectedTreeNodeText(tree) == folder.back(); }, 10s), "the folder is not selected",
          folder.back());
}

void addFileThroughDialog(EditorSession& editor, const TreePath& folder, const std::filesystem::path& file) {
  selectFolder(editor, folder);
  // Fetched before the dialog opens: fileList() waits for an enabled main window, which an open
  // modal dialog would hold back. The handle is then polled below without switching tabs.
  HWND list = editor.fileList();
  // Two buttons read "Добавить": the folder tree's, then the file list's to its right.
  click(buttonNumber(editor.mainWindow(), L"Добавить", 1));
  HWND dialog = waitForFileDialog(editor.processId(), kWindowTimeout);
  screenshotStep(dialog, L"open-files-dialog");
  chooseInFileDialog(dialog, file.wstring());
  waitForWindowToGo(dialog, L"open dialog");
  // The list shows bare file names, so the folder part of the path is dropped before comparing.
  const std::wstring name = file.filename().wstring();
  require(waitUntil(
              [&] {
                const auto rows = listItems(list);
                return std::find(rows.begin(), rows.end(), name) != rows.end();
              },
              10s),
          "the file did not appear in the list", name);
  requireNoError(editor.processId());
}

void addTokenFolder(EditorSession& editor, const std::wstring& token) {
  // The tree handle is taken up front so that the polling below can read it directly, without
  // going through the session's wait again.
  HWND tree = editor.folderTree();
  const std::wstring root = L"Папка для установки";
  selectFolder(editor, {root});
  // The item of the tree's context menu: under Wine another process's menus cannot be opened
  // and read, so the item is run by its command.
  menuCommand(editor.mainWindow(), tokenCommand(token));
  // The new folder appears directly below the root under the token's own text, so the root's
  // children are searched for the token itself.
  require(waitUntil(
              [&] {
                const auto children = treeChildren(tree, {root});
                return std::find(children.begin(), children.end(), token) != children.end();
              },
              10s),
          "the token folder did not appear", token);
}

void makeShortcutForFile(EditorSession& editor, const TreePath& folder, const std::wstring& fileName,
                         const TreePath& shortcutFolder) {
  selectFolder(editor, folder);
  selectListRow(editor.fileList(), fileName);
  clickButton(editor.mainWindow(), L"Ярлык для файла");
  HWND shortcutEditor = requireWindow(editor.processId(), L"Ярлык", kWindowTimeout);
  // Held from here on, because the same field is read again after the picker closes to see whether
  // the choice arrived.
  HWND folderField = fieldUnder(shortcutEditor, L"Папка ярлыка:");
  screenshotStep(shortcutEditor, L"shortcut-editor");

  clickButton(shortcutEditor, L"Изменить");
  HWND picker = requireWindow(editor.processId(), L"Выбор папки", kWindowTimeout);
  HWND pickerTree = controlAt(picker, WC_TREEVIEWW, 0);
  selectTreeNode(pickerTree, shortcutFolder);
  screenshotStep(picker, L"folder-picker");
  clickButton(picker, L"ОК");
  waitForWindowToGo(picker, L"Выбор папки");

  std::wstring expectedFolder;
  // Starts at 1 to leave out the root, which the editor does not show in this field, and ends
  // every name with a backslash. A path of root, "A" and "B" gives "A\B\"; the root alone gives an
  // empty text.
  for (std::size_t step = 1; step < shortcutFolder.size(); ++step) expectedFolder += shortcutFolder[step] + L"\\";
  require(waitUntil([&] { return windowText(folderField) == expectedFolder; }, 10s),
          "the picked folder is not in the shortcut editor", windowText(folderField));
  screenshotStep(shortcutEditor, L"shortcut-editor-filled");
  clickButton(shortcutEditor, L"Сохранить");
  waitForWindowToGo(shortcutEditor, L"Ярлык");
  requireNoError(editor.processId());
}

// --- Registry tab -----------------------------------------------------------------------------

namespace {

// Shows the tab before asking for the control, because the Files tab uses the same index for its
// own tree.
HWND keyTree(EditorSession& editor) {
  editor.showTab(L"Реестр");
  return controlAt(editor.mainWindow(), WC_TREEVIEWW, 0);
}

HWND valueList(EditorSession& editor) {
  editor.showTab(L"Реестр");
  return controlAt(editor.mainWindow(), WC_LISTVIEWW, 0);
}

// The key path of the tree: "Компьютер", the root key, then the keys.
std::vector<std::wstring> keyTreePath(const std::wstring& rootKey, const std::vector<std::wstring>& keys) {
  std::vector<std::wstring> path = {L"Компьютер", rootKey};
  path.insert(path.end(), keys.begin(), keys.end());
  return path;
}

}  // namespace

// Creates the keys one level at a time, then a single string value in the deepest one. The editor
// gives new entries a default name, so each is created, renamed and only then used. The value's
// data is entered last and is not read back here.
void addStringValue(EditorSession& editor, const std::wstring& rootKey, const std::vector<std::wstring>& keys,
                    const std::wstring& name, const std::wstring& data) {
  HWND tree = keyTree(editor);
  HWND main = editor.mainWindow();
  std::vector<std::wstring> path = keyTreePath(rootKey, {});
  for (const std::wstring& key : keys) {
    // Selects the parent again on every pass, since the new key goes below the selected one. For
    // "Software" and "Vendor", the first pass works at the root key and the second inside
    // "Software", which was added to the path at the end of the first.
    selectTreeNode(tree, path);
    clickButton(main, L"Создать");
    // Demands exactly this default name. Were a differently numbered key selected, the step would
    // stop here rather than rename something else.
    require(waitUntil([&] { return selectedTreeNodeText(tree) == L"Новый(0)"; }, 10s), "no new key was selected");
    // The rename button under the tree is the first of the two.
    click(buttonNumber(main, L"Переименовать", 0));
    answerInputBox(editor.processId(), L"Переименование", key);
    path.push_back(key);
    require(waitUntil([&] { return selectedTreeNodeText(tree) == key; }, 10s), "the key was not renamed", key);
  }
  selectTreeNode(tree, path);
  HWND list = valueList(editor);
  clickButton(main, L"Новое строковое");
  // Compares the whole list, not just one row, so the key must hold no values beforehand. A second
  // value in the same key cannot be added with this function.
  require(waitUntil([&] { return listItems(list) == std::vector<std::wstring>{L"Новый(0)"}; }, 10s),
          "no new value appeared");
  selectListRow(list, L"Новый(0)");
  // Index 1 is the second button with this caption, the one for values; index 0 above renames
  // keys.
  click(buttonNumber(main, L"Переименовать", 1));
  answerInputBox(editor.processId(), L"Переименование", name);
  require(waitUntil([&] { return listItems(list) == std::vector<std::wstring>{name}; }, 10s),
          "the value was not renamed", name);
  selectListRow(list, name);
  clickButton(main, L"Изменить");
  answerInputBox(editor.processId(), L"Изменение", data);
  // The new data leaves no change in the list of names to poll for, so the step waits for the
  // editor to finish before looking for an error box.
  editor.waitUntilIdle();
  requireNoError(editor.processId());
}

// Takes the full tree path, including "Компьютер" and the root key, unlike addStringValue(), which
// is given the root key and the keys separately.
std::vector<std::wstring> valueNames(EditorSession& editor, const std::vector<std::wstring>& keyPath) {
  HWND tree = keyTree(editor);
  selectTreeNode(tree, keyPath);
  return listItems(valueList(editor));
}

// --- Description and Properties tabs ---------------------------------------------------------

void fillDescription(EditorSession& editor, const DescriptionTexts& texts) {
  editor.showTab(L"Описание");
  HWND main = editor.mainWindow();
  // Pairs the label above each field with a pointer to its text. The pointers avoid copying and
  // stay valid because the texts outlive this call.
  const std::pair<const wchar_t*, const std::wstring*> fields[] = {
      {L"Производитель", &texts.vendor},
      {L"Название программы", &texts.programName},
      {L"Версия", &texts.version},
      {L"Сайт производителя", &texts.webSite},
      {L"Папка для установки по-умолчанию", &texts.defaultFolder},
      {L"Лицензионное соглашение", &texts.licence},
      {L"Описание программы", &texts.description},
  };
  for (const auto& [label, text] : fields) setFieldText(fieldUnder(main, label), *text);
}

std::wstring descriptionField(EditorSession& editor, const std::wstring& label) {
  editor.showTab(L"Описание");
  return windowText(fieldUnder(editor.mainWindow(), label));
}

// Sets a state rather than toggling, so it can be called again with the same value without harm.
void setPropertiesBox(EditorSession& editor, const std::wstring& caption, bool ticked) {
  editor.showTab(L"Свойства");
  HWND box = requireControl(editor.mainWindow(), caption, WC_BUTTONW);
  // A click flips the box, so clicking one that already has the wanted state would undo it.
  if (isChecked(box) == ticked) return;
  click(box);
  require(waitUntil([&] { return isChecked(box) == ticked; }, 10s), "the check box did not change", caption);
}

void chooseCompression(EditorSession& editor, const std::wstring& level) {
  editor.showTab(L"Свойства");
  HWND combo = controlAt(editor.mainWindow(), WC_COMBOBOXW, 0);
  selectComboItem(combo, level);
  // Checked once without polling, so the selection must already show when selectComboItem()
  // returns.
  require(windowText(combo) == level, "the compression list does not show the level", level);
}

void enableRemoval(EditorSession& editor, const TreePath& uninstallFolder) {
  setPropertiesBox(editor, L"Удалять программу", true);
  HWND main = editor.mainWindow();
  HWND field = fieldUnder(main, L"Папка для программы удаления");
  // Several buttons read "Выбрать", one of them beside the program field used by pickProgram(), so
  // this one is found by its place next to the field.
  click(buttonBeside(main, field, L"Выбрать"));
  HWND picker = requireWindow(editor.processId(), L"Выбор папки", kWindowTimeout);
  selectTreeNode(controlAt(picker, WC_TREEVIEWW, 0), uninstallFolder);
  clickButton(picker, L"ОК");
  waitForWindowToGo(picker, L"Выбор папки");
  // The exact text is not known to this step, only that something must be there. A field filled
  // earlier passes at once.
  require(waitUntil([&] { return !windowText(field).empty(); }, 10s), "the uninstaller folder was not filled");
}

// Returns the text the editor puts in its field for the chosen entry, which need not equal the
// entry's name; callers compare it or keep it for a later look with programField().
std::wstring pickProgram(EditorSession& editor, const TreePath& folder, const std::wstring& entry) {
  setPropertiesBox(editor, L"Запуск программы", true);
  HWND main = editor.mainWindow();
  HWND field = fieldUnder(main, L"Запуск программы");
  click(buttonBeside(main, field, L"Выбрать"));
  HWND picker = requireWindow(editor.processId(), L"Программа для запуска", kWindowTimeout);
  selectTreeNode(controlAt(picker, WC_TREEVIEWW, 0), folder);
  HWND entries = controlAt(picker, WC_LISTBOXW, 0);
  // The entries depend on the folder selected just before, so the wanted row is awaited before it
  // is selected.
  require(waitUntil(
              [&] {
                const auto rows = listItems(entries);
                return std::find(rows.begin(), rows.end(), entry) != rows.end();
              },
              10s),
          "the picker does not list the entry", entry);
  selectListRow(entries, entry);
  screenshotStep(picker, L"program-picker");
  // This caption is in Latin letters, while the folder picker's is in Cyrillic ones. They look
  // alike but are different strings, so one cannot be copied over the other.
  clickButton(picker, L"OK");
  waitForWindowToGo(picker, L"Программа для запуска");
  requireNoError(editor.processId());
  require(waitUntil([&] { return !windowText(field).empty(); }, 10s), "the program field stays empty");
  return windowText(field);
}

std::wstring programField(EditorSession& editor) {
  editor.showTab(L"Свойства");
  return windowText(fieldUnder(editor.mainWindow(), L"Запуск программы"));
}

// --- Project files -----------------------------------------------------------------------------

void newProject(EditorSession& editor) {
  editor.waitUntilIdle();
  menuCommand(editor.mainWindow(), ids::kCommandNewProject);
  // The reply comes once the command has run, or from the question's own message loop.
  require(SendMessageTimeoutW(editor.mainWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 30000, nullptr) != 0,
          "the editor does not answer");
  // The question is optional, so a single look is enough here: by the time of the reply above,
  // either the command has ended or its question is already open.
  if (hasWindow(editor.processId(), L"Подтверждение")) {
    answerBoxSeen(editor.processId(), L"Подтверждение", IDYES, L"new-project-question");
  }
  editor.waitUntilIdle();
  // A project without a file shows the bare program name; once saved, the caption carries the path
  // in brackets, as saveProjectAs() expects.
  require(windowText(editor.mainWindow()) == L"Quillmaker", "no new project", windowText(editor.mainWindow()));
}

namespace {

// A command of the Проект menu that asks for a file in a common dialog, answered with file.
void chooseFileFor(EditorSession& editor, unsigned command, const std::filesystem::path& file,
                   const std::wstring& dialogName) {
  // Shared by saving and opening. It returns when the dialog has closed, which does not yet mean
  // the command has finished, so each caller goes on to wait for its own sign of completion.
  editor.waitUntilIdle();
  menuCommand(editor.mainWindow(), command);
  HWND dialog = waitForFileDialog(editor.processId(), kWindowTimeout);
  screenshotStep(dialog, dialogName);
  chooseInFileDialog(dialog, file.wstring());
  waitForWindowToGo(dialog, dialogName);
}

}  // namespace

void saveProjectAs(EditorSession& editor, const std::filesystem::path& file) {
  chooseFileFor(editor, ids::kCommandSaveAs, file, L"save-dialog");
  // The comparison is exact, so the path must be given just as the editor will show it. Saving to
  // C:\work\a.prj expects "Quillmaker (C:\work\a.prj)".
  const std::wstring caption = L"Quillmaker (" + file.wstring() + L")";
  require(waitUntil([&] { return windowText(editor.mainWindow()) == caption; }, kWindowTimeout),
          "the caption does not name the saved project", windowText(editor.mainWindow()));
  requireNoError(editor.processId());
}

void openProject(EditorSession& editor, const std::filesystem::path& file) {
  chooseFileFor(editor, ids::kCommandOpenProject, file, L"open-dialog");
  // Only waits for the editor to finish; whether the right project was loaded is left for the
  // caller to check.
  editor.waitUntilIdle();
}

// --- Packing -----------------------------------------------------------------------------------

std::wstring answerBoxSeen(DWORD processId, const std::wstring& title, int buttonId, const std::wstring& pictureName) {
  HWND box = requireWindow(processId, title, kWindowTimeout);
  // The box can exist before its text does, and the picture should show the text. The result is
  // ignored on purpose: a box still empty after five seconds is photographed and answered all the
  // same.
  waitUntil([&] { return !messageBoxText(box).empty(); }, 5s);
  screenshotStep(box, pictureName);
  return answerBox(processId, title, buttonId);
}

// Answers the expected confirmation questions in the order given and returns their texts. An
// answer whose question never comes fails the step, and so does a question beyond the given
// answers. A refusal by the editor is not a failure here: its message goes into the outcome for
// the caller to judge.
PackOutcome pack(EditorSession& editor, const std::filesystem::path& folder, const std::vector<int>& answers) {
  const DWORD processId = editor.processId();
  const auto info = folder / "setup.info";
  // Taken before the command is sent, so that a "setup.info" left by an earlier packing is not
  // mistaken for the new one. With no such file, the default time stands in for it.
  const auto before = writeTimeOr(info, {});
  editor.waitUntilIdle();
  menuCommand(editor.mainWindow(), ids::kCommandPack);
  HWND browser = requireWindow(processId, L"Выберите папку", kWindowTimeout);
  screenshotStep(browser, L"folder-browser");
  chooseInFolderBrowser(browser, folder.wstring());
  waitForWindowToGo(browser, L"Выберите папку");

  PackOutcome outcome;
  for (const int answer : answers) {
    // Pictures are numbered from the questions collected so far: the first is "question-1", the
    // second "question-2".
    const std::wstring picture = L"question-" + std::to_wstring(outcome.questions.size() + 1);
    outcome.questions.push_back(answerBoxSeen(processId, L"Подтверждение", answer, picture));
  }

  // Done when "setup.info" has been written anew, the temporary data file is gone and the
  // packing window, shown from before the data file is written until the very end, is closed.
  // A refusal ends with an error box instead.
  bool tookPicture = false;
  bool refused = false;
  const bool ended = waitUntil(
      [&] {
        // Looks once per poll and takes one picture at most. A packing window that comes and goes
        // between two polls is simply not photographed, which does not fail the step.
        if (HWND packing = waitForWindow(processId, L"Упаковка файлов", 0ms); packing && !tookPicture) {
          screenshotStep(packing, L"packing-window");
          tookPicture = true;
        }
        // The assignment is intended: it records the refusal and ends the wait with the same true
        // value.
        if (hasWindow(processId, L"Ошибка")) return refused = true;
        if (HWND question = waitForWindow(processId, L"Подтверждение", 0ms)) {
          fail("the packing asked an unexpected question", messageBoxText(question));
        }
        // A file still missing falls back to the earlier time and so counts as unchanged. The
        // other conditions are needed because the new file alone does not show that the packing is
        // over.
        return writeTimeOr(info, before) != before && !std::filesystem::exists(folder / "setup.pak.temp") &&
               !hasWindow(processId, L"Упаковка файлов") && isEnabled(editor.mainWindow());
      },
      120s);
  require(ended, "the packing did not end");
  if (refused) outcome.error = answerBoxSeen(processId, L"Ошибка", IDOK, L"packing-error");
  editor.waitUntilIdle();
  return outcome;
}

// --- One package from end to end -------------------------------------------------------------

OnePackage packOnePackage(EditorSession& editor, const std::filesystem::path& workFolder,
                          const std::filesystem::path& packageFolder, const OnePackageOptions& options) {
  OnePackage package;
  package.removalSupport = options.removalSupport;
  // A small program: a header and some text that deflate can shrink.
  package.fileBytes = "MZ";
  // Forty lines after the two header bytes: ten of 28 bytes and thirty of 29, which makes 1152
  // bytes in all.
  for (int line = 0; line < 40; ++line) package.fileBytes += "Quillmaker scenario line " + std::to_string(line) + "\r\n";
  const auto appFile = workFolder / package.fileName;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the editor reads it. Binary mode keeps the line ends as written.
  std::ofstream(appFile, std::ios::binary) << package.fileBytes;

  newProject(editor);
  const std::wstring root = L"Папка для установки";
  // A new project already holds "Моя компания" with "Мой продукт" below it.
  const TreePath product = {root, L"Моя компания", L"Мой продукт"};
  addFileThroughDialog(editor, product, appFile);
  // Must come before the shortcut step, which picks this folder in the editor's folder tree.
  addTokenFolder(editor, package.shortcutFolder);
  makeShortcutForFile(editor, product, package.fileName, {root, package.shortcutFolder});
  screenshotStep(editor.mainWindow(), L"files-tab");

  addStringValue(editor, L"HKEY_CURRENT_USER", {L"Software", L"Vendor"}, package.valueName, package.valueData);
  screenshotStep(editor.mainWindow(), L"registry-tab");

  fillDescription(editor, package.texts);
  screenshotStep(editor.mainWindow(), L"description-tab");

  setPropertiesBox(editor, L"Windows XP", true);
  setPropertiesBox(editor, L"Подтверждение создания ярлыков на рабочем столе", true);
  chooseCompression(editor, L"Среднее");
  // The uninstaller goes into the product folder, which already exists in the new project.
  if (options.removalSupport) enableRemoval(editor, product);
  screenshotStep(editor.mainWindow(), L"properties-tab");

  // The folder must exist before pack() chooses it in the browser. One that is already there is
  // not an error.
  std::filesystem::create_directories(packageFolder);
  // No answers are passed, so a confirmation question during this packing fails the step.
  const PackOutcome outcome = pack(editor, packageFolder);
  require(outcome.error.empty(), "the packing was refused", outcome.error);
  return package;
}

OnePackage packOnePackage(const std::filesystem::path& workFolder, const std::filesystem::path& packageFolder,
                          const OnePackageOptions& options) {
  // Runs the same steps in an editor of its own, started with the work folder as its current
  // folder and closed again once the package is made.
  EditorSession editor(workFolder);
  OnePackage package = packOnePackage(editor, workFolder, packageFolder, options);
  editor.exit();
  return package;
}

// The file is read as bytes in code page 1251 and converted before it is split, so the lines can
// be compared with wide strings.
std::vector<std::wstring> setupInfoLines(const std::filesystem::path& packageFolder) {
  return linesOf(fromCodePage1251(fileBytes(packageFolder / "setup.info")));
}

std::string inflatedDataFile(const std::filesystem::path& packageFolder) {
  const std::string packed = fileBytes(packageFolder / "setup.pak");
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
  // zlib declares its input pointer without const, though inflate() only reads from it. The packed
  // bytes must stay alive and unmoved until the loop ends.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string result;
  int status = Z_OK;
  while (status == Z_OK) {
    char block[4096];
    stream.next_out = reinterpret_cast<Bytef*>(block);
    stream.avail_out = sizeof block;
    status = inflate(&stream, Z_NO_FLUSH);
    // Only the part of the block that was filled is appended. For 10000 bytes of data that would
    // be 4096, 4096 and then 1808.
    result.append(block, sizeof block - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  // Both conditions count: a cut-off file never reaches the end of the stream, and one with extra
  // bytes after it leaves input unread.
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  // Called before the check below can throw, so zlib's memory is released in either case.
  inflateEnd(&stream);
  if (!whole) throw std::runtime_error("setup.pak is not one whole zlib stream");
  return result;
}

}  // namespace qm::scenarios
