// The setup program's wizard window, created in this process on package folders that the packing
// engine writes, and driven through the messages a user's clicks send. What the pages show is
// read from their controls; what the installation and the removal leave is read back through the
// Windows API directly. Wine reports Windows XP for this test (the packages allow only XP).

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "editor/editor.h"
#include "editor/packager/pack_command.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "setup/win32/batched_memo.h"
#include "setup/win32/resource_ids.h"
#include "setup/win32/wizard_controls.h"
#include "setup/win32/wizard_window.h"
#include "setup/apps_entry.h"
#include "setup/install_log.h"
#include "setup/removal_list.h"
#include "setup/work_folder.h"
#include "tests/editor/packager/scripted_pack_ui.h"
#include "tests/setup/test_package.h"
#include "tests/win32/installed_items.h"
#include "tests/editor/scripted_editor_ui.h"
#include "tests/win32/bitmap_file.h"
#include "tests/win32/box_answerer.h"
#include "tests/win32/screen_dpi.h"
#include "ui/win32/dpi.h"

namespace qm::setup::win32 {
namespace {

using qm::tests::contentsOf;
using qm::tests::exists;
using qm::tests::fileBytes;
using qm::tests::registryDword;
using qm::tests::registryString;
using qm::tests::shortcutTarget;

using namespace std::chrono_literals;
using qm::tests::AnsweredBox;
using qm::tests::BoxAnswer;
using qm::tests::BoxAnswerer;
using package::Flag;
using package::flagsText;
using package::Setting;
using qm::win32::narrow;
using qm::win32::widen;
using Lines = std::vector<std::wstring>;

// --- Reading and driving the window -------------------------------------------------------------

std::wstring textOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

Lines linesOf(HWND memo) {
  Lines lines;
  const std::wstring text = textOf(memo);
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(L"\r\n", start);
    lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) return lines;
    start = end + 2;
  }
}

// A control's own visibility mark (its page may be hidden).
bool marked(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }
bool enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }
bool checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void click(HWND control) { SendMessageW(control, BM_CLICK, 0, 0); }

// A click on a static control: what the mouse sends.
void clickStatic(HWND control) {
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageW(control, WM_LBUTTONUP, 0, 0);
}

std::vector<std::wstring> tabCaptions(HWND tabs) {
  std::vector<std::wstring> captions;
  const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
    captions.emplace_back(text);
  }
  return captions;
}

std::vector<std::wstring> listTexts(HWND list) {
  std::vector<std::wstring> texts;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    wchar_t text[1024] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    texts.emplace_back(text);
  }
  return texts;
}

int selectedCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)); }

// Lets this thread's window messages through (the wizard's timers among them) until the
// condition holds; false when it did not within the time.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;  // the wizard ending the program
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The memo's lines without the empty ones at its end.
Lines textLinesOf(HWND memo) {
  Lines lines = linesOf(memo);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The text of the folder browser's selected folder.
std::wstring selectedFolderName(HWND browser) {
  HWND tree = nullptr;
  for (HWND child = GetWindow(browser, GW_CHILD); child && !tree; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    if (wcscmp(className, WC_TREEVIEWW) == 0) tree = child;
  }
  if (!tree) return {};
  wchar_t text[MAX_PATH] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}

// --- The machine --------------------------------------------------------------------------------

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(widen(path).c_str(), std::ios::binary);
  out << bytes;
}

std::string shellFolder(int csidl) {
  wchar_t buffer[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
  return narrow(buffer);
}

void deleteTree(const std::string& folder) {
  SHFILEOPSTRUCTW operation{};
  const std::wstring doubleNulTerminated = widen(folder) + L'\0';
  operation.wFunc = FO_DELETE;
  operation.pFrom = doubleNulTerminated.c_str();
  operation.fFlags = FOF_NO_UI;
  SHFileOperationW(&operation);
}

// A 24-bit BMP of one colour.
std::string solidBitmap(int width, int height, COLORREF colour) {
  return qm::tests::bitmapFile(width, height, [colour](int, int) { return colour; });
}

// One second of a square wave as a WAV file: 8 kHz, 8-bit, mono.
std::string squareWave() {
  std::string samples;
  for (int index = 0; index < 8000; ++index) samples += static_cast<char>((index / 20) % 2 ? 200 : 56);
  std::string wav = "RIFF";
  const auto number = [&wav](std::uint32_t value, int bytes) {
    for (int byte = 0; byte < bytes; ++byte) wav += static_cast<char>((value >> (8 * byte)) & 0xFF);
  };
  number(static_cast<std::uint32_t>(36 + samples.size()), 4);
  wav += "WAVEfmt ";
  number(16, 4);
  number(1, 2);     // PCM
  number(1, 2);     // mono
  number(8000, 4);  // samples a second
  number(8000, 4);  // bytes a second
  number(1, 2);     // block size
  number(8, 2);     // bits a sample
  wav += "data";
  number(static_cast<std::uint32_t>(samples.size()), 4);
  return wav + samples;
}

// The built-in JPEG picture of this program, as a file's bytes.
std::string builtInJpeg() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(self, MAKEINTRESOURCEW(IDR_WIZARD_PICTURE), RT_RCDATA);
  const void* bytes = LockResource(LoadResource(self, resource));
  return std::string(static_cast<const char*>(bytes), SizeofResource(self, resource));
}

// --- The fixture --------------------------------------------------------------------------------

constexpr const char* kProgram = "MZ\x90\x00 the installed program";

class SetupWizard : public ::testing::Test {
 protected:
  SetupWizard() {
    INITCOMMONCONTROLSEX controls = {sizeof controls,
                                     ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    root_ = narrow(temporary) + "QuillmakerWizard-" + std::to_string(GetCurrentProcessId());
    deleteTree(root_);
    CreateDirectoryW(widen(root_).c_str(), nullptr);
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    previousFolder_ = current;
    desktopShortcut_ = shellFolder(CSIDL_DESKTOPDIRECTORY) + "\\" + desktopShortcutName();
  }
  ~SetupWizard() override {
    closeWizard();
    SetCurrentDirectoryW(previousFolder_.c_str());
    deleteTree(root_);
    DeleteFileW(widen(desktopShortcut_).c_str());
    SHDeleteKeyW(HKEY_CURRENT_USER, widen(registryKey_).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QuillmakerTests");
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) SHDeleteKeyW(root, entryKey().c_str());
    SHDeleteKeyW(HKEY_CURRENT_USER, widen(handMadeEntryKey()).c_str());
  }

  // The entry of a removal list placed by hand (placeRemovalList).
  static std::string handMadeEntryKey() {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuillmakerWizardTest" +
           std::to_string(GetCurrentProcessId());
  }

  // An uninstaller's removal list in the folder as an installation leaves it: the lines, then its
  // entry's whole-key line, and the entry that starts "Uninstall.exe" there and holds the list's
  // digest.
  void placeRemovalList(const std::string& folder, std::vector<std::string> lines) {
    const setup::AppsEntryKey entry{platform::RegistryRoot::CurrentUser, handMadeEntryKey()};
    ASSERT_TRUE(system_.writeString(entry.root, entry.keyPath, "UninstallString",
                                    "\"" + folder + "\\Uninstall.exe\""));
    lines.push_back(setup::wholeKeyLine("HKEY_CURRENT_USER", entry.keyPath));
    const Sha256Digest digest =
        setup::writeRemovalList(system_, folder + "\\Uninstall.info", lines, {});
    ASSERT_TRUE(setup::recordRemovalListDigest(system_, entry, digest));
  }

  // The installation's entry in the list of installed programs.
  static std::wstring entryKey() {
    return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Моя компания Мой продукт";
  }

  // Where the entry goes: the machine's list with administrator rights, else the user's.
  static std::wstring entryRootName() {
    return platform::WindowsSystem().hasAdministratorRights() ? L"HKEY_LOCAL_MACHINE\\"
                                                              : L"HKEY_CURRENT_USER\\";
  }

  static std::string desktopShortcutName() {
    return "Quillmaker wizard " + std::to_string(GetCurrentProcessId()) + ".lnk";
  }

  std::string packageFolder() const { return root_ + "\\Пакет"; }
  std::string sources() const { return root_ + "\\Исходники\\"; }
  // The folder the user chooses on the folder page.
  std::string chosenFolder() const { return root_ + "\\Программы\\Chosen App"; }

  // A project with a licence, a description, a site, two files, a shortcut made during the step,
  // a desktop shortcut held back for the finish page and two registry values, packed by the
  // packing engine into the package folder.
  void packProject(const std::string& compression, int extraFiles = 0,
                   const std::function<void(editor::Project&)>& adjust = {}) {
    using namespace qm::editor;
    editor::ScriptedUi editorUi;
    Editor editor(editorUi);
    Project& project = editor.project();
    project.settings[Setting::Vendor] = "Моя компания";
    project.settings[Setting::ProgramName] = "Мой продукт";
    project.settings[Setting::ProgramVersion] = "1.0";
    project.settings[Setting::DefaultInstallFolder] = root_ + "\\Программы\\Default";
    project.settings[Setting::Licence] = "Условия лицензии\r\nвторая строка";
    project.settings[Setting::Description] = "Описание программы";
    project.settings[Setting::WebSite] = "http://www.Example.COM/Quillmaker";
    project.settings[Setting::Compression] = compression;
    project.settings[Setting::Flags] =
        flagsText({Flag::WindowsXp, Flag::Uninstall, Flag::ConfirmDesktopShortcuts, Flag::RunProgram,
                   Flag::ConfirmRunProgram});
    project.settings[Setting::ProgramToStart] = "Моя компания\\Мой продукт\\app.exe";
    project.settings[Setting::UninstallFolder] = "Uninstall\\";
    if (adjust) adjust(project);

    Node& product = project.folderAt(2);
    Node& documents = project.folderTree.addLastChild(product, "Документы");
    CreateDirectoryW(widen(sources()).c_str(), nullptr);
    writeBytes(sources() + "app.exe", kProgram);
    writeBytes(sources() + "readme.txt", "прочти меня");
    addEntry(product, sources() + "app.exe");
    addEntry(documents, sources() + "readme.txt");
    for (int index = 0; index < extraFiles; ++index) {
      const std::string name = "file" + std::to_string(index) + ".dat";
      writeBytes(sources() + name, std::string(100, static_cast<char>('a' + index % 26)));
      addEntry(documents, sources() + name);
    }
    addEntry(product, makeShortcutEntry({"Моя компания\\Мой продукт\\app.exe", "Приложение.lnk",
                                         "Моя компания\\Мой продукт\\", "", ""}));
    addEntry(product, makeShortcutEntry({"Моя компания\\Мой продукт\\app.exe",
                                         desktopShortcutName(), "%Desktop%\\", "", ""}));
    Node& software = project.keyTree.addLastChild(project.keyAt(2), "Software");
    Node& tests = project.keyTree.addLastChild(software, "QuillmakerTests");
    Node& key = project.keyTree.addLastChild(tests, registryKeyName());
    addEntry(key, makeRegistryValueEntry({"string", "Путь", "C:\\Программа"}));
    addEntry(key, makeRegistryValueEntry({"dword", "Число", "7"}));

    const std::string editorFolder = root_ + "\\Редактор";
    CreateDirectoryW(widen(editorFolder).c_str(), nullptr);
    writeBytes(editorFolder + "\\setup.exe", "MZ setup");
    editor::packager::ScriptedPackUi packUi;
    packUi.folderAnswers.push_back(packageFolder());
    editor::packager::packProject(editor, packUi, system_, editorFolder);
    ASSERT_EQ(packUi.errors, std::vector<std::string>{});
    ASSERT_TRUE(exists(packageFolder() + "\\setup.info"));
  }

  std::string registryKeyName() const { return "Wizard" + std::to_string(GetCurrentProcessId()); }

  void enter(const std::string& folder) { ASSERT_TRUE(SetCurrentDirectoryW(widen(folder).c_str())) << folder; }

  // How the program named `program` in the current folder is started, with a working folder of its
  // own and, when given, a folder from the command line.
  RunContext runContext(const std::string& program, std::optional<std::string> installFolder) {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    workFolder_.emplace(system_);
    RunContext context;
    context.programFile = narrow(current) + "\\" + program;
    context.workFolder = workFolder_->path();
    context.installFolder = std::move(installFolder);
    return context;
  }

  // Creates the wizard of the program in the current folder ("setup.exe" installs the package
  // there, "Uninstall.exe" removes what its list names) and shows it.
  void startWizard(const std::string& program = "setup.exe",
                   std::optional<std::string> installFolder = std::nullopt) {
    wizard_ = WizardWindow::create(GetModuleHandleW(nullptr), system_,
                                   runContext(program, std::move(installFolder)));
    ASSERT_NE(wizard_, nullptr);
    wizard_->show(SW_SHOW);
  }

  // Lets the wizard go, as the program's end does, with the quit message it posted, and its
  // working folder with it.
  void closeWizard() {
    wizard_.reset();
    workFolder_.reset();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND control(WizardPage page, int id) const { return GetDlgItem(wizard_->pageWindow(page), id); }
  HWND button(WizardPage page, WizardButton which) const { return control(page, control::button(which)); }
  void press(WizardPage page, WizardButton which) { click(button(page, which)); }
  std::wstring textOn(WizardPage page, int id) const { return textOf(control(page, id)); }

  // The page whose window is shown; nothing while no page set is visible.
  std::optional<WizardPage> shownPage() const {
    std::optional<WizardPage> shown;
    for (int index = 0; index <= static_cast<int>(WizardPage::removalFinish); ++index) {
      const auto page = static_cast<WizardPage>(index);
      if (marked(wizard_->pageWindow(page))) {
        EXPECT_FALSE(shown) << "two pages shown";
        shown = page;
      }
    }
    return shown;
  }
  bool waitForPage(WizardPage page, std::chrono::milliseconds timeout = 20s) {
    return pumpUntil([&] { return shownPage() == page; }, timeout);
  }

  // The buttons of the page that are shown, with whether each is enabled.
  std::vector<std::pair<WizardButton, bool>> shownButtons(WizardPage page) const {
    std::vector<std::pair<WizardButton, bool>> shown;
    for (int index = 0; index <= static_cast<int>(WizardButton::saveReport); ++index) {
      const auto which = static_cast<WizardButton>(index);
      HWND control = button(page, which);
      if (control && marked(control)) shown.emplace_back(which, enabled(control));
    }
    return shown;
  }

  // Walks the install pages of the packed project from the welcome page to the finish page,
  // choosing chosenFolder() in the folder browser.
  void walkToTheFinishPage() {
    ASSERT_EQ(shownPage(), WizardPage::installWelcome);
    press(WizardPage::installWelcome, WizardButton::next);
    click(control(WizardPage::licence, control::kAcceptLicence));
    press(WizardPage::licence, WizardButton::next);
    press(WizardPage::description, WizardButton::next);
    chooseFolder(chosenFolder());
    press(WizardPage::folderChoice, WizardButton::next);
    press(WizardPage::ready, WizardButton::next);
    ASSERT_TRUE(waitForPage(WizardPage::installFinish));
  }

  // "Выбрать" on the folder page, with the folder chosen in the shell's folder browser.
  std::vector<AnsweredBox> chooseFolder(const std::string& folder) {
    const std::wstring path = widen(folder);
    const std::wstring name = path.substr(path.rfind(L'\\') + 1);
    // What a user does by clicking through the tree. Wine's browser sometimes loses a selection
    // asked for while it is still filling its tree, so it is asked again until it holds.
    BoxAnswer choose{L"Папка для установки", std::nullopt, IDOK, [path, name](HWND browser) {
                       for (int attempt = 0; attempt < 50; ++attempt) {
                         SendMessageW(browser, BFFM_SETSELECTIONW, TRUE,
                                      reinterpret_cast<LPARAM>(path.c_str()));
                         std::this_thread::sleep_for(100ms);
                         if (selectedFolderName(browser) == name) return;
                       }
                     }};
    BoxAnswerer answerer({choose});
    click(control(WizardPage::folderChoice, control::kChooseFolder));
    return answerer.finish();
  }

  std::string uninstallFolder() const { return chosenFolder() + "\\Uninstall"; }
  std::wstring registryKey() const { return widen(registryKey_); }

  platform::ComApartment apartment_;
  platform::WindowsSystem system_;
  std::string root_;
  std::wstring previousFolder_;
  std::string desktopShortcut_;
  std::string registryKey_ = "Software\\QuillmakerTests\\" + registryKeyName();
  std::optional<setup::WorkFolder> workFolder_;
  std::unique_ptr<WizardWindow> wizard_;
};

// --- The memos' batches -------------------------------------------------------------------------

// The install log and the removal report keep their lines and draw them now and then: whatever
// mix of added and removed lines waited, the control shows exactly the lines once drawn (a run
// of removals in one place, one reaching the end, removals in several places, additions after
// removals, a line that is not there).
TEST(BatchedMemo, TheControlShowsExactlyTheLinesAfterEveryMixOfChanges) {
  struct Change {
    std::optional<std::string> add;
    std::optional<std::size_t> remove;
  };
  const auto add = [](std::string line) { return Change{std::move(line), std::nullopt}; };
  const auto remove = [](std::size_t index) { return Change{std::nullopt, index}; };
  struct Case {
    const char* name;
    std::vector<Change> drawnFirst;
    std::vector<Change> thenWaiting;
    Lines shown;
  };
  const std::vector<Case> cases = {
      {"appended in two batches", {add("a"), add("b")}, {add("c"), add("d")}, {L"a", L"b", L"c", L"d"}},
      {"a run in the middle", {add("a"), add("b"), add("c"), add("d")}, {remove(1), remove(1)}, {L"a", L"d"}},
      {"a run to the end", {add("a"), add("b"), add("c")}, {remove(1), remove(1)}, {L"a"}},
      {"a run from the start", {add("a"), add("b"), add("c")}, {remove(0), remove(0)}, {L"c"}},
      {"every line", {add("a"), add("b")}, {remove(0), remove(0)}, {}},
      {"several places", {add("a"), add("b"), add("c"), add("d")}, {remove(2), remove(0)}, {L"b", L"d"}},
      {"a run, then added", {add("a"), add("b"), add("c")}, {remove(0), add("d"), add("е")}, {L"b", L"c", L"d", L"е"}},
      {"added, then removed", {add("a")}, {add("b"), add("c"), remove(1)}, {L"a", L"c"}},
      {"no such line", {add("a")}, {remove(1), remove(5)}, {L"a"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                                0, 0, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    const win32ui::Edit control(edit);
    BatchedMemo memo;
    const auto apply = [&](const std::vector<Change>& changes) {
      for (const Change& change : changes) {
        if (change.add) memo.addLine(*change.add);
        if (change.remove) memo.removeLine(*change.remove);
      }
    };
    apply(each.drawnFirst);
    memo.draw(control);
    apply(each.thenWaiting);
    memo.draw(control);
    EXPECT_EQ(linesOf(edit), each.shown);
    DestroyWindow(edit);
  }
}

// --- Installation -------------------------------------------------------------------------------

TEST_F(SetupWizard, InstallPagesWalkFromWelcomeToFinishOnAPackedPackage) {
  packProject("Минимум");
  const std::string app = chosenFolder() + "\\Моя компания\\Мой продукт\\";
  CreateDirectoryW(widen(root_ + "\\Программы").c_str(), nullptr);
  CreateDirectoryW(widen(chosenFolder()).c_str(), nullptr);
  enter(packageFolder());
  startWizard();
  HWND window = wizard_->handle();

  // The window: caption, client size, border, centred on the work area.
  EXPECT_EQ(textOf(window), L"Quillmaker Wizard");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 635);
  EXPECT_EQ(client.bottom, 450);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  RECT frame, desktop;
  GetWindowRect(window, &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  EXPECT_NEAR(frame.left - desktop.left, desktop.right - frame.right, 1);
  EXPECT_NEAR(frame.top - desktop.top, desktop.bottom - frame.bottom, 1);
  // The compressed data file was unpacked into the working folder, nothing beside the package.
  EXPECT_TRUE(exists(workFolder_->path() + "\\setup.pak.temp"));
  EXPECT_FALSE(exists(packageFolder() + "\\setup.pak.temp"));

  // Welcome page, with the seven tabs; a click on another tab is refused.
  EXPECT_EQ(tabCaptions(wizard_->tabs()),
            (std::vector<std::wstring>{L"Приветствие", L"Лицензия", L"Описание", L"Выбор папки",
                                       L"Все готово", L"Установка", L"Завершение"}));
  ASSERT_EQ(shownPage(), WizardPage::installWelcome);
  EXPECT_EQ(textOn(WizardPage::installWelcome, control::kHeading), L"Приветствие");
  EXPECT_EQ(textOn(WizardPage::installWelcome, control::kPageText),
            L"Вас приветствует Quillmaker Wizard, он поможет вам установить программу Мой "
            L"продукт 1.0 на ваш компьютер. Для начала процесса установки нажмите кнопку \"Далее\"");
  EXPECT_TRUE(marked(control(WizardPage::installWelcome, control::kPageText)));
  EXPECT_EQ(shownButtons(WizardPage::installWelcome),
            (std::vector<std::pair<WizardButton, bool>>{{WizardButton::exit, true},
                                                        {WizardButton::next, true}}));
  EXPECT_FALSE(marked(control(WizardPage::installWelcome, control::kMusicOn)));  // no music
  EXPECT_FALSE(marked(control(WizardPage::installWelcome, control::kMusicOff)));
  RECT thirdTab;
  SendMessageW(wizard_->tabs(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&thirdTab));
  const LPARAM onThirdTab = MAKELPARAM(thirdTab.left + 5, thirdTab.top + 5);
  SendMessageW(wizard_->tabs(), WM_LBUTTONDOWN, MK_LBUTTON, onThirdTab);
  SendMessageW(wizard_->tabs(), WM_LBUTTONUP, 0, onThirdTab);
  EXPECT_EQ(SendMessageW(wizard_->tabs(), TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(shownPage(), WizardPage::installWelcome);

  // Licence: "Далее" waits for the acceptance; a refusal answered No stays on the page.
  press(WizardPage::installWelcome, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::licence);
  EXPECT_EQ(SendMessageW(wizard_->tabs(), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(textOn(WizardPage::licence, control::kHeading), L"Лицензионное соглашение");
  EXPECT_EQ(textLinesOf(control(WizardPage::licence, control::kLicenceMemo)),
            (Lines{L"Условия лицензии", L"вторая строка"}));
  EXPECT_FALSE(enabled(button(WizardPage::licence, WizardButton::next)));
  HWND accept = control(WizardPage::licence, control::kAcceptLicence);
  HWND refuse = control(WizardPage::licence, control::kRefuseLicence);
  EXPECT_FALSE(checked(accept));
  EXPECT_FALSE(checked(refuse));
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDNO, {}}});
    click(refuse);
    const std::vector<AnsweredBox> boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].found);
    EXPECT_EQ(boxes[0].text, L"Выйти из программы?");
  }
  EXPECT_EQ(shownPage(), WizardPage::licence);
  EXPECT_TRUE(checked(refuse));
  EXPECT_FALSE(enabled(button(WizardPage::licence, WizardButton::next)));
  click(accept);
  EXPECT_TRUE(checked(accept));
  EXPECT_FALSE(checked(refuse));
  EXPECT_TRUE(enabled(button(WizardPage::licence, WizardButton::next)));

  // Description, back to the licence (still accepted), and on to the folder page.
  press(WizardPage::licence, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::description);
  EXPECT_EQ(textLinesOf(control(WizardPage::description, control::kDescriptionMemo)),
            Lines{L"Описание программы"});
  EXPECT_EQ(shownButtons(WizardPage::description),
            (std::vector<std::pair<WizardButton, bool>>{
                {WizardButton::exit, true}, {WizardButton::next, true}, {WizardButton::back, true}}));
  press(WizardPage::description, WizardButton::back);
  ASSERT_EQ(shownPage(), WizardPage::licence);
  EXPECT_TRUE(enabled(button(WizardPage::licence, WizardButton::next)));
  press(WizardPage::licence, WizardButton::next);
  press(WizardPage::description, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::folderChoice);

  // Folder: the default folder in its display form, then the folder chosen in the browser.
  EXPECT_EQ(textOn(WizardPage::folderChoice, control::kFolderCaption),
            L"В эту папку будет установлена программа:");
  EXPECT_EQ(textOn(WizardPage::folderChoice, control::kPathLabel),
            widen(displayForm(root_ + "\\Программы\\Default")));
  const std::vector<AnsweredBox> browser = chooseFolder(chosenFolder());
  ASSERT_EQ(browser.size(), 1u);
  EXPECT_TRUE(browser[0].found);
  EXPECT_EQ(textOn(WizardPage::folderChoice, control::kPathLabel), widen(displayForm(chosenFolder())));

  // Ready: the four values.
  press(WizardPage::folderChoice, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::ready);
  EXPECT_EQ(textOn(WizardPage::ready, control::kReadyProgram), L"Мой продукт 1.0");
  EXPECT_EQ(textOn(WizardPage::ready, control::kReadyVendor), L"Моя компания");
  EXPECT_EQ(textOn(WizardPage::ready, control::kReadyPath), widen(displayForm(chosenFolder())));
  EXPECT_EQ(textOn(WizardPage::ready, control::kReadySize),
            std::to_wstring(std::string(kProgram).size() + std::string("прочти меня").size()) +
                L" байт");

  // Install: the step runs on the timer and turns to the finish page by itself.
  press(WizardPage::ready, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::install);
  EXPECT_EQ(shownButtons(WizardPage::install),
            (std::vector<std::pair<WizardButton, bool>>{{WizardButton::cancel, true},
                                                        {WizardButton::details, true}}));
  ASSERT_TRUE(waitForPage(WizardPage::installFinish));
  EXPECT_FALSE(exists(packageFolder() + "\\setup.pak.temp"));

  // Finish: the site, the desktop option (the only held-back shortcut), the launch option.
  EXPECT_EQ(textOn(WizardPage::installFinish, control::kHeading), L"Установка завершена");
  EXPECT_TRUE(marked(control(WizardPage::installFinish, control::kSiteCaption)));
  EXPECT_EQ(textOn(WizardPage::installFinish, control::kSiteLabel),
            L"http://www.example.com/quillmaker");
  HWND desktopOption = control(WizardPage::installFinish, control::kDesktopShortcuts);
  HWND menuOption = control(WizardPage::installFinish, control::kMenuShortcuts);
  HWND launchOption = control(WizardPage::installFinish, control::kLaunchProgram);
  EXPECT_TRUE(enabled(desktopOption) && checked(desktopOption));
  EXPECT_TRUE(!enabled(menuOption) && checked(menuOption));
  EXPECT_TRUE(marked(launchOption) && enabled(launchOption) && checked(launchOption));
  EXPECT_EQ(shownButtons(WizardPage::installFinish),
            (std::vector<std::pair<WizardButton, bool>>{{WizardButton::exit, true},
                                                        {WizardButton::back, true}}));

  // Back on the install page: "Далее" in place of "Отмена", the log behind "Подробнее"; a click
  // on the bar does nothing now.
  press(WizardPage::installFinish, WizardButton::back);
  ASSERT_EQ(shownPage(), WizardPage::install);
  EXPECT_EQ(shownButtons(WizardPage::install),
            (std::vector<std::pair<WizardButton, bool>>{{WizardButton::next, true},
                                                        {WizardButton::details, true}}));
  HWND log = control(WizardPage::install, control::kInstallLog);
  EXPECT_FALSE(marked(log));
  press(WizardPage::install, WizardButton::details);
  EXPECT_TRUE(marked(log));
  const std::wstring key = L"HKEY_CURRENT_USER\\" + registryKey();
  EXPECT_EQ(linesOf(log), (Lines{widen(app + "app.exe"), widen(app + "Приложение.lnk"),
                                 widen(app + "Документы\\readme.txt"), key + L" : Путь",
                                 key + L" : Число"}));
  HWND bar = control(WizardPage::install, control::kInstallProgress);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
  SendMessageW(bar, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(shownPage(), WizardPage::install);
  pumpUntil([] { return false; }, 1500ms);  // the re-armed timer ticks, and the step stays done
  EXPECT_EQ(shownPage(), WizardPage::install);
  press(WizardPage::install, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::installFinish);

  // "Выход" without starting the program: the finish step and the end, without a question.
  click(launchOption);
  EXPECT_FALSE(checked(launchOption));
  press(WizardPage::installFinish, WizardButton::exit);
  EXPECT_TRUE(wizard_->endRequested());
  EXPECT_FALSE(IsWindowVisible(window));

  EXPECT_EQ(fileBytes(app + "app.exe"), kProgram);
  EXPECT_EQ(fileBytes(app + "Документы\\readme.txt"), "прочти меня");
  EXPECT_EQ(shortcutTarget(app + "Приложение.lnk"), app + "app.exe");
  EXPECT_EQ(shortcutTarget(desktopShortcut_), app + "app.exe");
  EXPECT_EQ(registryString(registryKey(), L"Путь"), L"C:\\Программа");
  EXPECT_EQ(registryDword(registryKey(), L"Число"), 7u);
  EXPECT_TRUE(exists(uninstallFolder() + "\\Uninstall.exe"));
  // The log's lines, the folders the installation made (the chosen folder was there), the keys it
  // made, then the uninstaller's own items.
  const std::string madeKey = narrow(key);
  EXPECT_EQ(fileBytes(uninstallFolder() + "\\Uninstall.info"),
            text::toCp1251(app + "app.exe\r\n" + app + "Приложение.lnk\r\n" + app +
                           "Документы\\readme.txt\r\n" + madeKey + " : Путь\r\n" + madeKey +
                           " : Число\r\n" + desktopShortcut_ + "\r\n" + chosenFolder() +
                           "\\Моя компания\\\r\n" + app + "\r\n" + app + "Документы\\\r\n" +
                           uninstallFolder() + "\\\r\n" + "*key " + madeKey.substr(0, madeKey.rfind('\\')) +
                           "\r\n*key " + madeKey + "\r\n*own " + uninstallFolder() + "\\Uninstall.exe\r\n*own " +
                           narrow(entryRootName() + entryKey()) + "\\ : (весь раздел)\r\n*own " +
                           uninstallFolder() + "\\Uninstall.info\r\n"));
  EXPECT_FALSE(exists(root_ + "\\Программы\\Default"));
}


// A cancel confirmed while the step runs stops it and rolls back what it wrote, whichever way the
// user asks for it: "Отмена", a click on the bar, or closing the window.
TEST_F(SetupWizard, ACancelDuringTheStepRollsBackWhicheverWayItIsAsked) {
  // Enough files for the step to last several of the window's drawing intervals.
  packProject("Нет", 3000);
  CreateDirectoryW(widen(root_ + "\\Программы").c_str(), nullptr);
  enter(packageFolder());
  enum class Way { cancelButton, progressBar, closeWindow };
  for (const Way way : {Way::cancelButton, Way::progressBar, Way::closeWindow}) {
    SCOPED_TRACE(static_cast<int>(way));
    CreateDirectoryW(widen(chosenFolder()).c_str(), nullptr);
    startWizard();
    press(WizardPage::installWelcome, WizardButton::next);
    click(control(WizardPage::licence, control::kAcceptLicence));
    press(WizardPage::licence, WizardButton::next);
    press(WizardPage::description, WizardButton::next);
    chooseFolder(chosenFolder());
    press(WizardPage::folderChoice, WizardButton::next);

    // Once the bar shows a few files written, the user asks to cancel and answers Yes.
    HWND bar = control(WizardPage::install, control::kInstallProgress);
    HWND target = way == Way::cancelButton  ? button(WizardPage::install, WizardButton::cancel)
                  : way == Way::progressBar ? control(WizardPage::install, control::kInstallProgress)
                                            : wizard_->handle();
    const UINT action = way == Way::cancelButton  ? BM_CLICK
                        : way == Way::progressBar ? WM_LBUTTONUP
                                                  : WM_CLOSE;
    std::atomic<int> positionWhenAsked{0};
    std::thread user([&] {
      const auto deadline = std::chrono::steady_clock::now() + 20s;
      while (std::chrono::steady_clock::now() < deadline) {
        DWORD_PTR position = 0;
        // Answered while the step lets messages through.
        SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 1000, &position);
        if (position >= 3) {
          positionWhenAsked = static_cast<int>(position);
          PostMessageW(target, action, 0, 0);
          return;
        }
        std::this_thread::sleep_for(5ms);
      }
    });
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDYES, {}}}, 20s);
    press(WizardPage::ready, WizardButton::next);
    const bool finished = waitForPage(WizardPage::installFinish);
    user.join();
    const std::vector<AnsweredBox> boxes = answerer.finish();
    ASSERT_TRUE(finished);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].found);
    EXPECT_EQ(boxes[0].text, L"Отменить установку?");
    EXPECT_GE(positionWhenAsked.load(), 3);

    EXPECT_EQ(textOn(WizardPage::installFinish, control::kHeading), L"Установка успешно отменена");
    EXPECT_EQ(textOn(WizardPage::installFinish, control::kPageText),
              L"Установка отменена, для выхода из программы установки нажмите кнопку \"Выход\"");
    EXPECT_EQ(shownButtons(WizardPage::installFinish),
              (std::vector<std::pair<WizardButton, bool>>{{WizardButton::exit, true}}));
    EXPECT_FALSE(marked(control(WizardPage::installFinish, control::kSiteCaption)));
    EXPECT_FALSE(enabled(control(WizardPage::installFinish, control::kDesktopShortcuts)));
    // Everything written is gone again, the folders it made with it; no value was written. The
    // chosen folder was there before.
    EXPECT_EQ(contentsOf(chosenFolder()), std::vector<std::string>{});
    EXPECT_EQ(registryString(registryKey(), L"Путь"), std::nullopt);
    EXPECT_FALSE(wizard_->endRequested());
    closeWizard();
  }
}

// A question of the wizard is a modal box whose message loop still delivers the install page's
// timer: the step must not run behind it. The questions are held open for longer than the
// timer's second. "Отмена" answered Yes ends on the cancelled finish page with nothing installed
// and nothing offered; the close question answered No lets the step start afterwards.
// A folder from the command line ("/D=") is the one the folder page shows and the ready page
// goes on with; with Wine's administrator rights the run goes on in this window.
TEST_F(SetupWizard, AFolderFromTheCommandLineTakesThePackagesPlace) {
  packProject("Нет");
  enter(packageFolder());
  startWizard("setup.exe", chosenFolder());
  wizard_->setStartContext({"/D=" + chosenFolder(), L"", false});
  press(WizardPage::installWelcome, WizardButton::next);
  click(control(WizardPage::licence, control::kAcceptLicence));
  press(WizardPage::licence, WizardButton::next);
  press(WizardPage::description, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::folderChoice);
  EXPECT_EQ(textOn(WizardPage::folderChoice, control::kPathLabel), widen(displayForm(chosenFolder())));
  press(WizardPage::folderChoice, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::ready);
  EXPECT_EQ(textOn(WizardPage::ready, control::kReadyPath), widen(displayForm(chosenFolder())));
}

TEST_F(SetupWizard, TheStepNeverStartsBehindAQuestion) {
  packProject("Нет");
  CreateDirectoryW(widen(root_ + "\\Программы").c_str(), nullptr);
  enter(packageFolder());
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "close question, No" : "cancel question, Yes");
    CreateDirectoryW(widen(chosenFolder()).c_str(), nullptr);
    startWizard();
    press(WizardPage::installWelcome, WizardButton::next);
    click(control(WizardPage::licence, control::kAcceptLicence));
    press(WizardPage::licence, WizardButton::next);
    press(WizardPage::description, WizardButton::next);
    chooseFolder(chosenFolder());
    press(WizardPage::folderChoice, WizardButton::next);

    std::atomic<bool> installedWhileAsked{false};
    const std::string program = chosenFolder() + "\\Моя компания\\Мой продукт\\app.exe";
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, closing ? IDNO : IDYES,
                           [&](HWND) {
                             std::this_thread::sleep_for(2500ms);
                             installedWhileAsked = exists(program);
                           }}},
                         20s);
    press(WizardPage::ready, WizardButton::next);
    // In the first second of the install page, before the timer's first tick.
    if (closing) {
      SendMessageW(wizard_->handle(), WM_CLOSE, 0, 0);
    } else {
      press(WizardPage::install, WizardButton::cancel);
    }
    const std::vector<AnsweredBox> boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].found);
    EXPECT_EQ(boxes[0].text, closing ? L"Выйти из программы?" : L"Отменить установку?");
    EXPECT_FALSE(installedWhileAsked.load());
    ASSERT_TRUE(waitForPage(WizardPage::installFinish));

    if (closing) {
      EXPECT_TRUE(exists(program));
      EXPECT_EQ(textOn(WizardPage::installFinish, control::kHeading), L"Установка завершена");
    } else {
      // Nothing was installed, and the finish page says so and offers nothing.
      pumpUntil([] { return false; }, 1500ms);
      EXPECT_EQ(contentsOf(chosenFolder()), std::vector<std::string>{});
      EXPECT_EQ(textOn(WizardPage::installFinish, control::kHeading),
                L"Установка успешно отменена");
      EXPECT_EQ(textOn(WizardPage::installFinish, control::kPageText),
                L"Установка отменена, для выхода из программы установки нажмите кнопку \"Выход\"");
      EXPECT_FALSE(enabled(control(WizardPage::installFinish, control::kDesktopShortcuts)));
      EXPECT_FALSE(enabled(control(WizardPage::installFinish, control::kMenuShortcuts)));
      EXPECT_FALSE(enabled(control(WizardPage::installFinish, control::kLaunchProgram)));
      // "Выход" leaves nothing: no shortcut to a program that is not there, no uninstaller.
      press(WizardPage::installFinish, WizardButton::exit);
      EXPECT_TRUE(wizard_->endRequested());
      EXPECT_FALSE(exists(desktopShortcut_));
      EXPECT_EQ(contentsOf(chosenFolder()), std::vector<std::string>{});
    }
    closeWizard();
    deleteTree(chosenFolder());
  }
}

// --- Layout at the screen's DPI -----------------------------------------------------------------

// A control's rectangle in its parent's client area.
RECT placeOf(HWND control) {
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

int scaled(int length) { return MulDiv(length, qm::tests::expectedScreenDpi(), 96); }

// The wizard at dpi: its client area, no control outside its parent, the pages filling the window
// below the tabs, each page's row of buttons with its margins and the buttons their size, scaled.
void expectWizardLaidOutAt(const WizardWindow& wizard, int dpi) {
  const auto scaledTo = [dpi](int length) { return MulDiv(length, dpi, 96); };
  RECT client;
  GetClientRect(wizard.handle(), &client);
  EXPECT_EQ(client.right, scaledTo(635));
  EXPECT_EQ(client.bottom, scaledTo(450));
  EXPECT_EQ(qm::tests::controlsOutsideTheirParents(wizard.handle()), std::vector<std::wstring>{});
  for (const WizardPage page : {WizardPage::installWelcome, WizardPage::ready, WizardPage::removalSelection}) {
    SCOPED_TRACE(static_cast<int>(page));
    HWND pageWindow = wizard.pageWindow(page);
    const RECT pagePlace = placeOf(pageWindow);
    EXPECT_NEAR(pagePlace.right, client.right, 1);
    EXPECT_NEAR(pagePlace.bottom, client.bottom, 1);
    RECT pageArea;
    GetClientRect(pageWindow, &pageArea);
    const RECT exit = placeOf(GetDlgItem(pageWindow, control::button(WizardButton::exit)));
    EXPECT_NEAR(pageArea.right - exit.right, scaledTo(20), 1);
    EXPECT_NEAR(pageArea.bottom - exit.bottom, scaledTo(14), 1);
    EXPECT_NEAR(exit.right - exit.left, scaledTo(100), 1);
    EXPECT_NEAR(exit.bottom - exit.top, scaledTo(26), 1);
  }
}

TEST_F(SetupWizard, TheWindowAndEveryPageAreLaidOutAtTheScreensDpiAndFollowAMove) {
  ASSERT_EQ(win32ui::Dpi::ofSystem().dotsPerInch(), qm::tests::expectedScreenDpi())
      << "the screen is not at the DPI the test entry set";
  packProject("Нет");
  enter(packageFolder());
  startWizard();
  const int dpi = qm::tests::expectedScreenDpi();
  {
    SCOPED_TRACE("created");
    expectWizardLaidOutAt(*wizard_, dpi);
  }

  // What the system sends when the window is dragged onto a monitor at another DPI (150 % from
  // 100 %, 100 % from any other): the new DPI and the frame it suggests there.
  HWND window = wizard_->handle();
  const int movedDpi = dpi == 96 ? 144 : 96;
  RECT suggested = {0, 0, MulDiv(635, movedDpi, 96), MulDiv(450, movedDpi, 96)};
  AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE, 0);
  OffsetRect(&suggested, -suggested.left, -suggested.top);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(movedDpi, movedDpi), reinterpret_cast<LPARAM>(&suggested));
  {
    SCOPED_TRACE("moved");
    expectWizardLaidOutAt(*wizard_, movedDpi);
  }
  // The buttons' font follows the move.
  LOGFONTW after = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(button(WizardPage::installWelcome, WizardButton::exit),
                                                  WM_GETFONT, 0, 0)),
             sizeof after, &after);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_NEAR(after.lfHeight, MulDiv(metrics.lfMessageFont.lfHeight, movedDpi, dpi), 1);
}

// A value too long for one line wraps onto as many as it needs and pushes the rest of the page
// down, at whatever DPI the screen is.
TEST_F(SetupWizard, LongReadyPageValuesWrapOntoTheLinesTheyNeed) {
  packProject("Нет", 0, [](editor::Project& project) {
    project.settings[Setting::ProgramName] =
        "Очень длинное название программы, которое никак не помещается в одну строку страницы";
    project.settings[Setting::ProgramVersion] = "версия 10.2.3456 для всех пользователей этого компьютера";
    project.settings[Setting::Vendor] =
        "Общество с ограниченной ответственностью «Очень длинное название компании-разработчика»";
  });
  enter(packageFolder());
  startWizard();
  press(WizardPage::installWelcome, WizardButton::next);
  click(control(WizardPage::licence, control::kAcceptLicence));
  press(WizardPage::licence, WizardButton::next);
  press(WizardPage::description, WizardButton::next);
  press(WizardPage::folderChoice, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::ready);
  EXPECT_EQ(textOn(WizardPage::ready, control::kReadyProgram),
            L"Очень длинное название программы, которое никак не помещается в одну строку страницы "
            L"версия 10.2.3456 для всех пользователей этого компьютера");

  // The value's own font, as the page draws it: Times New Roman italics of 16 pixels at 96 DPI.
  HFONT valueFont = CreateFontW(-scaled(16), 0, 0, 0, FW_NORMAL, TRUE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                DEFAULT_PITCH | FF_ROMAN, L"Times New Roman");
  const auto neededHeight = [valueFont](HWND label) {
    const std::wstring text = textOf(label);
    RECT area = {0, 0, placeOf(label).right - placeOf(label).left, 0};
    HDC dc = GetDC(label);
    HGDIOBJ previous = SelectObject(dc, valueFont);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    return static_cast<int>(area.bottom);
  };
  const int oneLine = scaled(22);
  struct Value {
    int id;
    bool wraps;
  };
  const Value values[] = {{control::kReadyProgram, true},
                          {control::kReadyVendor, true},
                          {control::kReadyPath, false},
                          {control::kReadySize, false}};
  int above = 0;  // the bottom of what lies above the next caption
  for (const Value& value : values) {
    SCOPED_TRACE(value.id);
    const RECT caption = placeOf(control(WizardPage::ready, value.id - 1));
    const RECT shown = placeOf(control(WizardPage::ready, value.id));
    EXPECT_GE(caption.top, above);
    EXPECT_GE(shown.top, caption.bottom);
    EXPECT_GE(shown.bottom - shown.top, neededHeight(control(WizardPage::ready, value.id)));
    if (value.wraps) {
      EXPECT_GE(shown.bottom - shown.top, 2 * neededHeight(control(WizardPage::ready, control::kReadySize)));
    } else {
      EXPECT_EQ(shown.bottom - shown.top, oneLine);
    }
    above = shown.bottom;
  }
  DeleteObject(valueFont);
  const RECT text = placeOf(control(WizardPage::ready, control::kPageText));
  EXPECT_GE(text.top, above);
  EXPECT_LE(text.bottom, placeOf(button(WizardPage::ready, WizardButton::next)).top);
  EXPECT_EQ(qm::tests::controlsOutsideTheirParents(wizard_->pageWindow(WizardPage::ready)),
            std::vector<std::wstring>{});
}

// --- Pictures, background, music, the unpack window ---------------------------------------------

// The colour of a point of the shown page that no control covers.
COLORREF pagePixel(HWND page) {
  HDC dc = GetDC(page);
  const COLORREF colour = GetPixel(dc, 6, 200);
  ReleaseDC(page, dc);
  return colour;
}

bool isRed(COLORREF colour) {
  return GetRValue(colour) > 200 && GetGValue(colour) < 60 && GetBValue(colour) < 60;
}

// "setup.jpg" comes before "setup.bmp"; one that cannot be decoded leaves the built-in picture.
TEST_F(SetupWizard, PagesShowThePackagePictureOverTheBuiltInOne) {
  struct Case {
    const char* name;
    std::optional<std::string> jpg;
    bool bmp;
    bool red;
  };
  const Case cases[] = {{"built-in", std::nullopt, false, false},
                        {"bitmap", std::nullopt, true, true},
                        {"damaged jpeg before the bitmap", std::string("not a picture"), true, false},
                        {"jpeg before the bitmap", builtInJpeg(), true, false}};
  const std::string folder = root_ + "\\Картинки";
  CreateDirectoryW(widen(folder).c_str(), nullptr);
  enter(folder);
  qm::setup::testing::TestPackage package;
  package.file("a.txt", "a");
  package.writeTo(system_, folder);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    DeleteFileW(L"setup.jpg");
    DeleteFileW(L"setup.bmp");
    if (test.jpg) writeBytes(folder + "\\setup.jpg", *test.jpg);
    if (test.bmp) writeBytes(folder + "\\setup.bmp", solidBitmap(64, 48, RGB(255, 0, 0)));
    startWizard();
    ASSERT_EQ(shownPage(), WizardPage::installWelcome);
    UpdateWindow(wizard_->handle());
    const COLORREF welcome = pagePixel(wizard_->pageWindow(WizardPage::installWelcome));
    EXPECT_EQ(isRed(welcome), test.red) << std::hex << welcome;
    // Every page carries the same picture.
    press(WizardPage::installWelcome, WizardButton::next);
    ASSERT_EQ(shownPage(), WizardPage::folderChoice);
    UpdateWindow(wizard_->handle());
    EXPECT_EQ(pagePixel(wizard_->pageWindow(WizardPage::folderChoice)), welcome);
    closeWizard();
  }
}

// With the full-screen picture flag, one background window per picture, covering the screen below the wizard window; the
// removal shows only the ".jpg" one.
TEST_F(SetupWizard, BackgroundWindowsCoverTheScreenBelowTheWizard) {
  const std::string folder = root_ + "\\Фон";
  CreateDirectoryW(widen(folder).c_str(), nullptr);
  enter(folder);
  qm::setup::testing::TestPackage package;
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::FullScreenPicture});
  package.file("a.txt", "a");
  package.writeTo(system_, folder);
  writeBytes(folder + "\\setup_bk.jpg", builtInJpeg());
  writeBytes(folder + "\\setup_bk.bmp", solidBitmap(32, 32, RGB(0, 128, 0)));

  startWizard();
  const std::vector<HWND> backgrounds = wizard_->backgroundWindows();
  ASSERT_EQ(backgrounds.size(), 2u);
  const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  for (HWND background : backgrounds) {
    RECT bounds;
    GetWindowRect(background, &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &screen));
    EXPECT_EQ(textOf(background), L"Quillmaker Wizard");
    EXPECT_FALSE(IsWindowEnabled(background));
    EXPECT_FALSE(GetWindowLongPtrW(background, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
    // The wizard window lies above it.
    bool below = false;
    for (HWND next = GetWindow(wizard_->handle(), GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
      if (next == background) below = true;
    }
    EXPECT_TRUE(below);
  }
  // A background that was resized takes the screen's size again.
  SetWindowPos(backgrounds[0], nullptr, 100, 100, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  pumpUntil([] { return false; }, 1200ms);
  RECT bounds;
  GetWindowRect(backgrounds[0], &bounds);
  EXPECT_TRUE(EqualRect(&bounds, &screen));
  closeWizard();

  placeRemovalList(folder, {folder + "\\a.txt"});
  startWizard("Uninstall.exe");
  EXPECT_EQ(wizard_->backgroundWindows().size(), 1u);
  EXPECT_EQ(shownPage(), WizardPage::removalWelcome);
}

// With the music flag and a music file the icons appear; a click on one switches to the other. (The
// folder's name is Latin: Wine's media player cannot open a file in a Cyrillic folder unless its
// code page is 1251.)
TEST_F(SetupWizard, MusicIconsFollowTheClicks) {
  const std::string folder = root_ + "\\Music";
  CreateDirectoryW(widen(folder).c_str(), nullptr);
  enter(folder);
  qm::setup::testing::TestPackage package;
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::Music});
  package.file("a.txt", "a");
  package.writeTo(system_, folder);
  writeBytes(folder + "\\setup.wav", squareWave());

  startWizard();
  ASSERT_EQ(shownPage(), WizardPage::installWelcome);
  HWND on = control(WizardPage::installWelcome, control::kMusicOn);
  HWND off = control(WizardPage::installWelcome, control::kMusicOff);
  EXPECT_TRUE(marked(on));
  EXPECT_FALSE(marked(off));
  clickStatic(on);
  EXPECT_TRUE(marked(off));
  clickStatic(off);
  EXPECT_FALSE(marked(off));
  EXPECT_TRUE(marked(on));
  press(WizardPage::installWelcome, WizardButton::next);
  EXPECT_TRUE(marked(control(WizardPage::folderChoice, control::kMusicOn)));
}

// A compressed package is unpacked at start with the unpack window over the disabled wizard.
TEST_F(SetupWizard, TheUnpackWindowShowsTheDecompression) {
  const std::string folder = root_ + "\\Сжатый";
  CreateDirectoryW(widen(folder).c_str(), nullptr);
  enter(folder);
  qm::setup::testing::TestPackage package;
  package.setting(Setting::Compression) = "Минимум";
  std::string large(6 * 1024 * 1024, '\0');
  for (std::size_t index = 0; index < large.size(); ++index) {
    large[index] = static_cast<char>((index * 2654435761u) >> 13);
  }
  package.file("large.dat", large);
  package.writeTo(system_, folder);

  // What the user sees while the wizard starts, looked at from another thread.
  struct Seen {
    bool window = false;
    bool wizardDisabled = false;
    RECT client{};
    LONG_PTR style = 0;
    LONG_PTR extendedStyle = 0;
    std::vector<std::wstring> titles;
  } seen;
  std::atomic<bool> started{false};
  std::thread watcher([&] {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!started && std::chrono::steady_clock::now() < deadline) {
      HWND unpack = FindWindowW(L"QuillmakerUnpack", nullptr);
      if (unpack && IsWindowVisible(unpack)) {
        if (!seen.window) {
          seen.window = true;
          GetClientRect(unpack, &seen.client);
          seen.style = GetWindowLongPtrW(unpack, GWL_STYLE);
          seen.extendedStyle = GetWindowLongPtrW(unpack, GWL_EXSTYLE);
          HWND wizard = FindWindowW(L"QuillmakerWizard", nullptr);
          seen.wizardDisabled = wizard && !IsWindowEnabled(wizard);
        }
        wchar_t title[64] = {};
        InternalGetWindowText(unpack, title, 64);
        if (seen.titles.empty() || seen.titles.back() != title) seen.titles.emplace_back(title);
      }
      std::this_thread::sleep_for(1ms);
    }
  });
  wizard_ = WizardWindow::create(GetModuleHandleW(nullptr), system_, runContext("setup.exe", std::nullopt));
  ASSERT_NE(wizard_, nullptr);
  wizard_->show(SW_SHOW);
  started = true;
  watcher.join();

  ASSERT_TRUE(seen.window) << "no unpack window was seen";
  EXPECT_EQ(seen.client.right, 320);
  EXPECT_EQ(seen.client.bottom, 140);
  EXPECT_TRUE(seen.style & WS_DISABLED);
  EXPECT_FALSE(seen.style & WS_SYSMENU);
  EXPECT_TRUE(seen.extendedStyle & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(seen.wizardDisabled);
  EXPECT_NE(std::find(seen.titles.begin(), seen.titles.end(), L"Извлечение потока"), seen.titles.end());
  // Afterwards it is gone and the wizard takes input again.
  EXPECT_EQ(wizard_->unpackWindow(), nullptr);
  EXPECT_EQ(FindWindowW(L"QuillmakerUnpack", nullptr), nullptr);
  EXPECT_TRUE(IsWindowEnabled(wizard_->handle()));
  EXPECT_EQ(fileBytes(workFolder_->path() + "\\setup.pak.temp"), large);
}

// --- Removal ------------------------------------------------------------------------------------

TEST_F(SetupWizard, RemovalPagesRemoveWhatWasInstalledAndSaveTheReport) {
  packProject("Нет");
  CreateDirectoryW(widen(root_ + "\\Программы").c_str(), nullptr);
  CreateDirectoryW(widen(chosenFolder()).c_str(), nullptr);
  enter(packageFolder());
  startWizard();
  walkToTheFinishPage();
  press(WizardPage::installFinish, WizardButton::exit);
  ASSERT_TRUE(wizard_->endRequested());
  closeWizard();
  ASSERT_TRUE(exists(uninstallFolder() + "\\Uninstall.info"));
  ASSERT_TRUE(exists(desktopShortcut_));

  // "Uninstall.exe" started in its folder.
  enter(uninstallFolder());
  startWizard("Uninstall.exe");
  EXPECT_EQ(tabCaptions(wizard_->tabs()),
            (std::vector<std::wstring>{L"Приветствие", L"Выбор файлов", L"Удаление", L"Завершение"}));
  ASSERT_EQ(shownPage(), WizardPage::removalWelcome);
  EXPECT_EQ(textOn(WizardPage::removalWelcome, control::kPageText),
            L"Вас приветствует Quillmaker Wizard, он поможет вам удалить программу с вашего "
            L"компьютера. Для начала процесса удаления нажмите кнопку \"Далее\"");
  EXPECT_EQ(shownButtons(WizardPage::removalWelcome),
            (std::vector<std::pair<WizardButton, bool>>{{WizardButton::exit, true},
                                                        {WizardButton::next, true}}));
  EXPECT_EQ(GetDlgItem(wizard_->pageWindow(WizardPage::removalWelcome), control::kMusicOn), nullptr);

  // The selection page lists every line of the removal list, sorted as the system sorts texts.
  press(WizardPage::removalWelcome, WizardButton::next);
  ASSERT_EQ(shownPage(), WizardPage::removalSelection);
  HWND list = control(WizardPage::removalSelection, control::kRemovalList);
  const std::vector<std::wstring> items = listTexts(list);
  // The installation's items; the uninstaller's own (its file, its list, its entry) are not offered.
  ASSERT_EQ(items.size(), 6u);
  for (std::size_t index = 1; index < items.size(); ++index) {
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, items[index - 1].c_str(), -1,
                             items[index].c_str(), -1),
              CSTR_LESS_THAN)
        << "row " << index;
  }
  EXPECT_EQ(selectedCount(list), 0);
  click(control(WizardPage::removalSelection, control::kSelectAll));
  EXPECT_EQ(selectedCount(list), 6);
  click(control(WizardPage::removalSelection, control::kClearSelection));
  EXPECT_EQ(selectedCount(list), 0);
  click(control(WizardPage::removalSelection, control::kSelectAll));
  // The user takes the desktop shortcut out of the selection with a Ctrl-click.
  const std::wstring kept = widen(desktopShortcut_);
  int keptRow = -1;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (items[index] == kept) keptRow = static_cast<int>(index);
  }
  ASSERT_GE(keptRow, 0);
  LVITEMW unselect{};
  unselect.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, keptRow, reinterpret_cast<LPARAM>(&unselect));
  EXPECT_EQ(selectedCount(list), 5);

  // "Далее", confirmed: the removal runs on the timer and the report is shown.
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDYES, {}}});
    press(WizardPage::removalSelection, WizardButton::next);
    const std::vector<AnsweredBox> boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Удалить все выбранные файлы и значения реестра из системы?");
  }
  ASSERT_EQ(shownPage(), WizardPage::removal);
  EXPECT_EQ(shownButtons(WizardPage::removal), (std::vector<std::pair<WizardButton, bool>>{}));
  ASSERT_TRUE(waitForPage(WizardPage::removalFinish));
  HWND bar = control(WizardPage::removal, control::kRemovalProgress);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 5);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 5);
  // While the shortcut stays, so do the uninstaller, its list and its entry: nothing of them is
  // reported.
  Lines expectedReport;
  for (const std::wstring& item : items) {
    expectedReport.push_back((item == kept ? L"НЕ удалено - " : L"Удалено - ") + item);
  }
  HWND report = control(WizardPage::removalFinish, control::kRemovalReport);
  EXPECT_EQ(linesOf(report), expectedReport);
  EXPECT_EQ(shownButtons(WizardPage::removalFinish),
            (std::vector<std::pair<WizardButton, bool>>{{WizardButton::exit, true},
                                                        {WizardButton::saveReport, true}}));

  // Everything selected is gone, and every folder the installation made that became empty with
  // it, the vendor folder above the program's folder too; the chosen folder was there before and
  // stays. The uninstaller stays with a list of what stays, and its entry vouches for that list.
  EXPECT_EQ(contentsOf(chosenFolder()),
            (std::vector<std::string>{"Uninstall\\", "Uninstall\\Uninstall.exe", "Uninstall\\Uninstall.info"}));
  EXPECT_TRUE(exists(desktopShortcut_));
  const std::string remainingList = fileBytes(uninstallFolder() + "\\Uninstall.info");
  EXPECT_NE(remainingList.find(text::toCp1251(desktopShortcut_)), std::string::npos) << remainingList;
  EXPECT_EQ(remainingList.find(text::toCp1251(narrow(items.front() == kept ? items.back() : items.front()))),
            std::string::npos)
      << "a removed item is still listed";
  EXPECT_EQ(registryString(registryKey(), L"Путь"), std::nullopt);
  EXPECT_EQ(registryDword(registryKey(), L"Число"), std::nullopt);
  EXPECT_TRUE(registryString(entryKey(), L"DisplayName", HKEY_CURRENT_USER) ||
              registryString(entryKey(), L"DisplayName", HKEY_LOCAL_MACHINE))
      << "the entry went while its installation is still listed";

  // The report saved under a name without ".txt".
  {
    BoxAnswerer answerer({{L"", widen(root_ + "\\report"), IDOK, {}}});
    press(WizardPage::removalFinish, WizardButton::saveReport);
    const std::vector<AnsweredBox> boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].found);
  }
  std::string savedReport;
  for (const std::wstring& line : expectedReport) savedReport += text::toCp1251(narrow(line)) + "\r\n";
  EXPECT_EQ(fileBytes(root_ + "\\report.txt"), savedReport);

  // "Выход" asks, and Yes ends the program.
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDYES, {}}});
    press(WizardPage::removalFinish, WizardButton::exit);
    const std::vector<AnsweredBox> boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Выйти из программы?");
  }
  EXPECT_TRUE(wizard_->endRequested());
}

}  // namespace
}  // namespace qm::setup::win32
