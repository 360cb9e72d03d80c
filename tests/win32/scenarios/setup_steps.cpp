/*
 * Builds a package from a recipe, drives the install and removal wizards through their real
 * windows, and reads back what they leave in folders, shortcuts and the registry. The package
 * folder that packOverviewPackage returns is what installOnePackage starts setup.exe from, and
 * removeEverything later drives the uninstaller. Both walk the pages through one SetupRun, which
 * holds the process and its wizard window: wait for a page's heading, then press a button on the
 * page that was returned. When the expected window, page or button does not come, a DriverError is
 * thrown, while checks on what a page shows are test expectations. The names in the overview
 * namespace tie packing, checks and OverviewCleanup together, so a name changed in one place must
 * be changed in the others.
 */
#include "tests/win32/scenarios/setup_steps.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "editor/editor.h"
#include "editor/packager/pack_command.h"
#include "editor/project_model.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "tests/editor/packager/scripted_pack_ui.h"
#include "tests/editor/scripted_editor_ui.h"
#include "tests/win32/bitmap_file.h"
#include "tests/win32/installed_items.h"
#include "tests/win32/scenarios/scenario_support.h"

namespace qm::scenarios {

using qm::win32::narrow;
namespace fs = std::filesystem;

namespace {

// Both the wizard and its full-screen background bear this title, so findWizard and
// backgroundWindow need a second test to tell them apart.
constexpr wchar_t kWizardTitle[] = L"Quillmaker Wizard";

// Binary mode keeps a newline byte from being written as two bytes on Windows, so the file has
// exactly the bytes given. An existing file is replaced.
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A 24-bit BMP with a gradient between two colours, top to bottom, and a diagonal band.
std::string gradientBitmap(int width, int height, COLORREF top, COLORREF bottom) {
  // Linear mix in whole numbers, multiplied before it is divided so that the fraction is not lost.
  // Red from 20 to 120 over 120 rows gives 20 in row 0, 20 + 100 * 60 / 120 = 70 in row 60 and 119
  // in the last row, so the end colour itself is not quite reached.
  const auto mix = [](int a, int b, int part, int whole) { return a + (b - a) * part / whole; };
  return tests::bitmapFile(width, height, [&](int x, int y) {
    // For a width of 160 the band covers the pixels whose x and y differ by less than 10. A
    // picture narrower than 16 pixels gets no band, as the limit is then 0.
    if (std::abs(x - y) < width / 16) return RGB(255, 255, 255);
    return RGB(mix(GetRValue(top), GetRValue(bottom), y, height), mix(GetGValue(top), GetGValue(bottom), y, height),
               mix(GetBValue(top), GetBValue(bottom), y, height));
  });
}

// Lists the visible top-level windows of the process for an error message. Each title is added
// with a space before it, and " none" has one too, so callers can append the result straight after
// a colon.
std::string windowTitlesOf(DWORD processId) {
  struct Search {
    DWORD processId;
    std::string titles;
  } search{processId, {}};
  // The callback is a lambda without captures, as it must convert to a plain function pointer; the
  // process id and the result therefore travel through the LPARAM as a pointer to the local
  // Search.
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* search = reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == search->processId && IsWindowVisible(window)) {
          search->titles += " \"" + narrow(testing::windowText(window)) + "\"";
          const std::wstring message = testing::messageBoxText(window);
          // A box's title alone seldom explains a failed step, so its message goes into the text
          // as well.
          if (!message.empty()) search->titles += " saying \"" + narrow(message) + "\"";
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.titles.empty() ? " none" : search.titles;
}

// The visible wizard window of the process: the window of that title that holds the page tabs.
HWND findWizard(DWORD processId) {
  struct Search {
    DWORD processId;
    HWND found;
  } search{processId, nullptr};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* search = reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // The tab control is looked for among the window's direct children. It is what separates
        // the wizard from the background window with the same title.
        if (owner == search->processId && IsWindowVisible(window) &&
            testing::windowText(window) == kWizardTitle &&
            FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr)) {
          search->found = window;
          // FALSE ends the enumeration at the first match. EnumWindows then reports failure
          // itself, which is why its result is not looked at and found decides.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

// --- Packages -----------------------------------------------------------------------------------

std::string overview::programBytes() {
  std::string bytes = "MZ\x90";
  // A fixed pattern, the same in every run, so that an installed copy can be compared byte for
  // byte. Index 100 gives (700 + 7) % 251 = 205. Zero bytes occur too, so the content must be
  // handled by its length, 3 + 6000 bytes, and not as a zero-terminated string.
  for (int index = 0; index < 6000; ++index) bytes += static_cast<char>((index * 7 + index / 13) % 251);
  return bytes;
}

// Fills the project in memory first, then packs it once at the end. The two checks after packing
// do not stop the function, so the folder's path is returned even when packing reported errors.
fs::path packOverviewPackage(const fs::path& scenarioFolder, const PackageRecipe& recipe) {
  using namespace qm::editor;
  using package::Flag;
  const fs::path sources = scenarioFolder / L"Исходники";
  const fs::path editorFolder = scenarioFolder / L"Редактор";
  const fs::path packageFolder = scenarioFolder / L"Пакет";
  fs::create_directories(sources);
  fs::create_directories(editorFolder);
  // The editor packs the setup program that stands beside it.
  fs::copy_file(programs().setup, editorFolder / L"setup.exe", fs::copy_options::overwrite_existing);

  ScriptedUi editorUi;
  Editor editor(editorUi);
  Project& project = editor.project();
  // The vendor and program names are also written out in overview::kProgram and
  // overview::kEntryKey; the texts have to agree.
  project.settings[Setting::Vendor] = "Моя компания";
  project.settings[Setting::ProgramName] = "Мой продукт";
  project.settings[Setting::ProgramVersion] = recipe.version;
  project.settings[Setting::Licence] = "Лицензионное соглашение\r\nПрограмму можно устанавливать.";
  project.settings[Setting::Description] = "Мой продукт делает всё, что нужно.";
  project.settings[Setting::Compression] = recipe.compression;
  project.settings[Setting::WebSite] = recipe.site;
  // The desktop shortcut is subject to consent in every recipe. installOnePackage relies on this,
  // since it requires the option on the finish page.
  std::vector<Flag> flags = {recipe.system, Flag::ConfirmDesktopShortcuts};
  if (recipe.removalSupport) {
    flags.push_back(Flag::Uninstall);
    project.settings[Setting::UninstallFolder] = "Uninstall\\";
    // This is the start menu folder that OverviewCleanup removes, hence the shared constant.
    project.settings[Setting::UninstallShortcutFolder] = "%Programs%\\" + narrow(overview::kMenuFolder);
  }
  if (recipe.pictures) {
    flags.push_back(Flag::FullScreenPicture);
    flags.push_back(Flag::SetupWindowPicture);
    writeBytes(sources / L"фон.bmp", gradientBitmap(160, 120, RGB(20, 40, 120), RGB(120, 180, 240)));
    writeBytes(sources / L"окно.bmp", gradientBitmap(160, 120, RGB(250, 240, 200), RGB(200, 150, 60)));
    project.settings[Setting::FullScreenPicture] = narrow((sources / L"фон.bmp").wstring());
    project.settings[Setting::SetupWindowPicture] = narrow((sources / L"окно.bmp").wstring());
  }
  // Turned into text only here, after the options above have added their flags.
  project.settings[Setting::Flags] = package::flagsText(flags);

  // Looked up by position before the %AppData% folder is put at the front of the tree, which would
  // shift the positions.
  Node& product = project.folderAt(2);  // "Моя компания\Мой продукт"
  writeBytes(sources / L"app.exe", overview::programBytes());
  addEntry(product, narrow((sources / L"app.exe").wstring()));
  addEntry(product, makeShortcutEntry({narrow(overview::kProgram), narrow(overview::kShortcutName),
                                       "%Desktop%\\", "", ""}));
  if (recipe.dataFiles > 0) {
    Node& data = project.folderTree.addLastChild(product, "Данные");
    for (int index = 0; index < recipe.dataFiles; ++index) {
      const fs::path file = sources / (L"data" + std::to_wstring(index) + L".bin");
      // Each file is one letter repeated: data0.bin holds "a", data1.bin "b", and data26.bin
      // starts over with "a". A size of 0 gives empty files.
      writeBytes(file, std::string(recipe.dataFileSize, static_cast<char>('a' + index % 26)));
      addEntry(data, narrow(file.wstring()));
    }
  }
  if (recipe.appDataFile) {
    // First in the tree, so that its file is written before the program's folder.
    Node& appData =
        project.folderTree.addFirstChild(project.folderTree.root(), "%AppData%", kImageFolder, kImageFolder);
    Node& vendorData = project.folderTree.addLastChild(appData, "Моя компания");
    writeBytes(sources / L"settings.ini", "[settings]");
    addEntry(vendorData, narrow((sources / L"settings.ini").wstring()));
  }
  if (recipe.machineValue) {
    // Before the user's key is filled in, while HKEY_LOCAL_MACHINE is still the fourth node.
    Node& machineSoftware = project.keyTree.addLastChild(project.keyAt(3), "Software");
    Node& machineVendor = project.keyTree.addLastChild(machineSoftware, "Vendor");
    addEntry(machineVendor, makeRegistryValueEntry({"string", narrow(overview::kMachineValueName),
                                                    narrow(overview::kMachineValueData)}));
  }
  // The nodes added below HKEY_LOCAL_MACHINE come after this key, so its position is still 2 with
  // or without them.
  Node& software = project.keyTree.addLastChild(project.keyAt(2), "Software");
  Node& vendor = project.keyTree.addLastChild(software, "Vendor");
  // The value's data is a fixed text and does not follow recipe.version.
  addEntry(vendor, makeRegistryValueEntry({"string", narrow(overview::kValueName), narrow(overview::kValueData)}));

  platform::WindowsSystem system;
  editor::packager::ScriptedPackUi packUi;
  // Queued before packing starts, as the scripted user interface gives this answer in place of a
  // person choosing the target folder.
  packUi.folderAnswers.push_back(narrow(packageFolder.wstring()));
  editor::packager::packProject(editor, packUi, system, narrow(editorFolder.wstring()));
  EXPECT_EQ(packUi.errors, std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(packageFolder / L"setup.exe"));
  return packageFolder;
}

// --- The machine --------------------------------------------------------------------------------

namespace {

// Asks for the folder's current location, not its default one, so a redirected folder is found.
// The buffer has the MAX_PATH length this call demands, and starts zeroed, so a failed call gives
// an empty path.
fs::path shellFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
  return buffer;
}

}  // namespace

fs::path desktopFolder() { return shellFolder(CSIDL_DESKTOPDIRECTORY); }

fs::path programsFolder() { return shellFolder(CSIDL_PROGRAMS); }
fs::path appDataFolder() { return shellFolder(CSIDL_APPDATA); }

std::optional<std::wstring> shortcutTarget(const fs::path& link) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const auto target = tests::shortcutTarget(win32::narrow(link.wstring()));
  // CoInitializeEx also succeeds, with S_FALSE, when COM was already initialised on this thread,
  // and that call must be balanced too. When it fails because the thread uses another threading
  // model, there is nothing to undo and the link is still read.
  if (SUCCEEDED(com)) CoUninitialize();
  if (!target) return std::nullopt;
  return win32::widen(*target);
}

std::vector<std::wstring> folderContents(const fs::path& folder) {
  std::vector<std::wstring> found;
  std::error_code error;
  // The error_code forms keep a missing or unreadable folder from throwing here: a missing folder
  // gives an empty list, and an error on the way ends the walk with what was found so far.
  for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::recursive_directory_iterator();
       entry.increment(error)) {
    std::wstring relative = fs::relative(entry->path(), folder).wstring();
    if (entry->is_directory()) relative += L'\\';
    found.push_back(relative);
  }
  // The order of a directory walk is unspecified, so tests could not compare the list without
  // sorting. The order is by character code: a folder "x\" comes before "x\a.bin", and
  // "data10.bin" before "data2.bin".
  std::sort(found.begin(), found.end());
  return found;
}

OverviewCleanup::OverviewCleanup(fs::path installFolder) : installFolder_(std::move(installFolder)) { clean(); }

// Runs from the destructor as well, so failures are passed over: file errors go into ignored and
// registry results are dropped. Finding nothing to remove is the normal case on a fresh machine.
void OverviewCleanup::clean() {
  std::error_code ignored;
  fs::remove(desktopFolder() / overview::kShortcutName, ignored);
  fs::remove_all(programsFolder() / overview::kMenuFolder, ignored);
  // The value is deleted on its own first, because the key stays when it has subkeys and the value
  // would stay with it.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, overview::kRegistryKey.c_str(), overview::kValueName.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, overview::kRegistryKey.c_str());  // only when nothing else is below it
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, overview::kRegistryKey.c_str(), overview::kMachineValueName.c_str());
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, overview::kRegistryKey.c_str());
  // Unlike RegDeleteKeyW, SHDeleteKeyW takes the subkeys along. The entry is removed under both
  // roots.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) SHDeleteKeyW(root, overview::kEntryKey.c_str());
  // Takes the whole folder with whatever is in it, so installFolder must be one that belongs to
  // the test alone.
  fs::remove_all(installFolder_, ignored);
}

// --- The wizard ---------------------------------------------------------------------------------

std::optional<DWORD> runToTheEnd(const fs::path& program, const std::wstring& arguments,
                                 const fs::path& currentFolder, std::chrono::milliseconds timeout) {
  testing::RunningProgram process(program.wstring(), currentFolder.wstring(), arguments);
  // An empty result means the time ran out, which keeps it distinct from any exit code, 0
  // included.
  if (!process.waitForExit(timeout)) return std::nullopt;
  return process.exitCode();
}

SetupRun::SetupRun(const fs::path& program)
    : process_(program.wstring(), program.parent_path().wstring()) {}

HWND SetupRun::wizard() {
  // The handle is kept between steps and searched for again once its window is gone. Callers get a
  // window or an exception, not null.
  if (wizard_ && IsWindow(wizard_)) return wizard_;
  if (!testing::waitUntil([&] { return (wizard_ = findWizard(processId())) != nullptr; }, 30s)) {
    throw testing::DriverError("the wizard window did not appear; the program's windows:" +
                               windowTitlesOf(processId()));
  }
  return wizard_;
}

// The page is found through its heading: the label with that text is looked up, and its parent is
// the page. The search for the wizard window has its own limit of 30 seconds, which comes on top
// of timeout when the window is not there yet.
HWND SetupRun::waitForPage(const std::wstring& heading, std::chrono::milliseconds timeout) {
  HWND window = wizard();
  HWND page = nullptr;
  testing::waitUntil(
      [&] {
        HWND label = testing::findControl(window, heading, L"Static");
        return label && (page = GetParent(label)) != nullptr;
      },
      timeout);
  // The result of the wait is not needed, because page stays null unless a label with a parent was
  // found.
  if (!page) {
    throw testing::DriverError("no page headed \"" + narrow(heading) + "\"; the program's windows:" +
                               windowTitlesOf(processId()));
  }
  return page;
}

// Returns right after the click without waiting for its effect, so the caller has to wait for the
// next page or window.
void SetupRun::press(HWND page, const std::wstring& caption) {
  HWND button = nullptr;
  // The button is looked up anew on each try, as it may appear or become enabled only after a
  // while.
  if (!testing::waitUntil(
          [&] { return (button = testing::findControl(page, caption, WC_BUTTONW)) && testing::isEnabled(button); },
          30s)) {
    throw testing::DriverError("no enabled button \"" + narrow(caption) + "\" on the page");
  }
  testing::click(button);
}

std::wstring SetupRun::answerBox(const std::wstring& title, int button, const std::wstring& screenshotName) {
  HWND box = testing::waitForWindow(processId(), title, 30s);
  if (!box) {
    throw testing::DriverError("no box titled \"" + narrow(title) + "\"; the program's windows:" +
                               windowTitlesOf(processId()));
  }
  // The box can be found before its text is there, and the screenshot should show it. The result
  // is ignored: after 5 seconds without a text the box is answered all the same.
  testing::waitUntil([&] { return !testing::messageBoxText(box).empty(); }, 5s);
  // Has to come before the answer, which closes the box.
  screenshotStep(box, screenshotName);
  return testing::answerBox(processId(), title, button);
}

// Looks once, without waiting for a background, and returns null when there is none. It does wait
// for the wizard first, through wizard(), since that window must be known in order to be left out.
HWND SetupRun::backgroundWindow() {
  struct Search {
    DWORD processId;
    HWND wizard;
    HWND found;
  } search{processId(), wizard(), nullptr};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* search = reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == search->processId && window != search->wizard && IsWindowVisible(window) &&
            testing::windowText(window) == kWizardTitle) {
          search->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring memoText(HWND page) {
  const auto memos = testing::visibleControls(page, WC_EDITW);
  // With none or several visible edit controls it would be unclear which text is meant, so both
  // cases fail.
  if (memos.size() != 1) throw testing::DriverError("the page does not show one memo");
  return testing::windowText(memos.front());
}

std::wstring displayForm(const std::wstring& path) {
  // A path of 55 characters stays whole; one of 56 becomes 55 characters and three dots, 58 in
  // all.
  std::wstring shown = path.size() < 56 ? path : path.substr(0, 55) + L"...";
  // Only the Latin letters change, so "C:\Тест" becomes "c:\Тест" with its Cyrillic capital kept.
  for (wchar_t& character : shown) {
    if (character >= L'A' && character <= L'Z') character = static_cast<wchar_t>(character - L'A' + L'a');
  }
  return shown;
}

// --- Steps --------------------------------------------------------------------------------------

namespace {

// Which of these pages the wizard turned to.
std::wstring shownHeadingOf(SetupRun& setup, const std::vector<std::wstring>& headings) {
  // Used where the next page depends on the package. The list should hold just the pages that can
  // follow: the loop does not stop at a match, so the last matching heading wins.
  std::wstring shown;
  testing::waitUntil(
      [&] {
        for (const auto& heading : headings) {
          if (testing::findControl(setup.wizard(), heading, L"Static")) shown = heading;
        }
        return !shown.empty();
      },
      30s);
  if (shown.empty()) throw testing::DriverError("none of the expected pages was shown");
  return shown;
}

}  // namespace

// Made for a package with any mix of licence and description pages. A failed ASSERT leaves only
// this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE as installOnePackage does.
void walkToTheInstallPage(SetupRun& setup, const fs::path& installFolder) {
  const std::wstring folder = installFolder.wstring();
  // The folder must exist before the browser opens, so that it can be picked there.
  fs::create_directories(installFolder);

  HWND page = setup.waitForPage(L"Приветствие");
  if (setup.backgroundWindow()) screenshotStep(nullptr, L"install-background");
  screenshotStep(setup.wizard(), L"install-welcome");
  for (HWND label : testing::visibleControls(page, L"Static")) {
    EXPECT_EQ(testing::windowText(label).find(L"%program%"), std::wstring::npos) << "a placeholder is left";
  }
  setup.press(page, L"Далее");

  // The licence and the description come when the package has them.
  const std::wstring licence = L"Лицензионное соглашение";
  const std::wstring description = L"Описание программы";
  const std::wstring folderPage = L"Выберите папку для установки";
  std::wstring heading = shownHeadingOf(setup, {licence, description, folderPage});
  if (heading == licence) {
    page = setup.waitForPage(licence);
    screenshotStep(setup.wizard(), L"install-licence");
    HWND next = testing::requireControl(page, L"Далее", WC_BUTTONW);
    // Checked before the box is ticked. The press() that follows waits until the button is
    // enabled, so no separate wait is needed after the tick.
    EXPECT_FALSE(testing::isEnabled(next)) << "\"Далее\" before the licence was accepted";
    testing::click(testing::requireControl(page, L"Я принимаю лицензионное соглашение", WC_BUTTONW));
    setup.press(page, L"Далее");
    // The licence is left out of this list, so the page just dealt with cannot be taken for the
    // next one.
    heading = shownHeadingOf(setup, {description, folderPage});
  }
  if (heading == description) {
    page = setup.waitForPage(description);
    screenshotStep(setup.wizard(), L"install-description");
    setup.press(page, L"Далее");
  }

  page = setup.waitForPage(folderPage);
  setup.press(page, L"Выбрать");
  HWND browser = testing::requireWindow(setup.processId(), L"Папка для установки");
  screenshotStep(browser, L"install-folder-browser");
  testing::chooseInFolderBrowser(browser, folder);
  // The page is read only after the browser has closed and handed over its choice.
  ASSERT_TRUE(testing::waitUntil([&] { return !IsWindow(browser); }, 30s)) << "the folder browser stayed open";
  // The label holds the shortened, lower-case form, so a search for the plain path would miss it,
  // if only for the capital drive letter.
  ASSERT_TRUE(testing::waitUntil([&] { return testing::findControl(page, displayForm(folder), L"Static") != nullptr; }, 10s))
      << "the folder page does not show the chosen folder " << narrow(folder);
  screenshotStep(setup.wizard(), L"install-folder");
  setup.press(page, L"Далее");

  page = setup.waitForPage(L"Все готово для установки");
  EXPECT_NE(testing::findControl(page, displayForm(folder), L"Static"), nullptr)
      << "the ready page does not show the chosen folder " << narrow(folder);
  screenshotStep(setup.wizard(), L"install-ready");
  setup.press(page, L"Далее");
  // The step starts a second after the page is shown.
  setup.waitForPage(L"Установка программы");
}

void installOnePackage(const fs::path& packageFolder, const InstallChoices& choices) {
  SetupRun setup(packageFolder / L"setup.exe");
  // Without this wrapper the test would go on to wait for the finish page after a failed walk.
  ASSERT_NO_FATAL_FAILURE(walkToTheInstallPage(setup, choices.installFolder));
  screenshotStep(setup.wizard(), L"install-install");

  // The installation itself runs during this wait, hence the limit of 120 seconds in place of the
  // usual 30.
  HWND page = setup.waitForPage(L"Установка завершена", 120s);
  screenshotStep(setup.wizard(), L"install-finish");
  HWND desktopOption = testing::requireControl(page, L"Cоздать ярлыки на рабочем столе", WC_BUTTONW);
  EXPECT_TRUE(testing::isEnabled(desktopOption)) << "the desktop option is not offered";
  // The option must be ticked from the start; the code below clicks it only to clear it, as a
  // click toggles the box.
  EXPECT_TRUE(testing::isChecked(desktopOption));
  if (!choices.desktopShortcuts) {
    testing::click(desktopOption);
    // The cleared tick is awaited before leaving, so that the page is not closed with the old
    // choice.
    ASSERT_TRUE(testing::waitUntil([&] { return !testing::isChecked(desktopOption); }, 5s));
  }
  setup.press(page, L"Выход");
  ASSERT_TRUE(setup.waitForExit()) << "setup.exe did not end after \"Выход\"";
}

// Failures are thrown here, as the ASSERT macros can be used only in functions that return void.
RemovalOutcome removeEverything(const fs::path& uninstaller, const fs::path& reportFile) {
  RemovalOutcome outcome;
  SetupRun removal(uninstaller);
  HWND page = removal.waitForPage(L"Приветствие");
  screenshotStep(removal.wizard(), L"removal-welcome");
  removal.press(page, L"Далее");

  page = removal.waitForPage(L"Выбор файлов для удаления");
  // at() throws when the page shows no list, where an index would read past the end.
  HWND list = testing::visibleControls(page, WC_LISTVIEWW).at(0);
  outcome.items = testing::listItems(list);
  removal.press(page, L"Выделить все");
  // Compares the selected items with the full list, order included. An empty list passes at once.
  if (!testing::waitUntil([&] { return testing::selectedListItems(list) == outcome.items; }, 10s)) {
    throw testing::DriverError("\"Выделить все\" did not select every item");
  }
  screenshotStep(removal.wizard(), L"removal-selection");
  removal.press(page, L"Далее");
  // The text comes back after "yes" was pressed, so a wrong question is reported once the removal
  // has already been confirmed.
  const std::wstring question = removal.answerBox(L"Подтверждение", IDYES, L"removal-confirmation");
  if (question != L"Удалить все выбранные файлы и значения реестра из системы?") {
    throw testing::DriverError("an unexpected question: " + narrow(question));
  }

  // The removal starts a second after its page is shown; a clean one shows no box.
  removal.waitForPage(L"Удаление");
  screenshotStep(removal.wizard(), L"removal-removal");
  page = removal.waitForPage(L"Завершение");
  // Looks for an error box that is open beside the last page. One that holds up the removal makes
  // waitForPage fail instead, and its text is then in the exception.
  if (testing::hasWindow(removal.processId(), L"Ошибка")) throw testing::DriverError("the removal showed an error");
  screenshotStep(removal.wizard(), L"removal-report");
  outcome.report = linesOf(memoText(page));

  removal.press(page, L"Сохранить отчет об удалении");
  HWND dialog = testing::waitForFileDialog(removal.processId());
  screenshotStep(dialog, L"removal-save-dialog");
  testing::chooseInFileDialog(dialog, reportFile.wstring());
  fs::path saved = reportFile;
  // Appends to the name and does not replace an extension: "report" becomes "report.txt" and "a.b"
  // becomes "a.b.txt".
  saved += L".txt";
  // Both conditions are needed, since the dialog may close before the file is there.
  if (!testing::waitUntil([&] { return !IsWindow(dialog) && fs::exists(saved); }, 30s)) {
    throw testing::DriverError("the report was not saved as " + narrow(saved.wstring()));
  }
  // The file is in code page 1251. It is decoded and split with the same linesOf as the page's
  // text, so the two reports can be compared line by line.
  outcome.savedReport = linesOf(fromCodePage1251(fileBytes(saved)));

  removal.press(page, L"Выход");
  // The removal wizard asks before it closes, unlike the finish page in installOnePackage; the
  // process would not end without this answer.
  const std::wstring exitQuestion = removal.answerBox(L"Подтверждение", IDYES, L"removal-exit");
  if (exitQuestion != L"Выйти из программы?") throw testing::DriverError("an unexpected question: " + narrow(exitQuestion));
  if (!removal.waitForExit()) throw testing::DriverError("Uninstall.exe did not end");
  return outcome;
}

}  // namespace qm::scenarios
