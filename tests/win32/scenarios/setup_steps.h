#pragma once
// The setup program as its user meets it: packages made by the packing engine with the real
// setup.exe beside them, the install and removal wizards walked through their pages, and what an
// installation leaves on the machine read back through the Windows API.

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "package/installation_settings.h"
#include "tests/win32/desktop_driver.h"

namespace qm::scenarios {

using namespace std::chrono_literals;

// --- Packages -----------------------------------------------------------------------------------

// The package of the overview: "Моя компания\Мой продукт\app.exe", a shortcut to it on the
// desktop held back for the finish page's consent, a string value under
// HKEY_CURRENT_USER\Software\Vendor, a licence and a description; with options on top.
struct PackageRecipe {
  qm::package::Flag system = qm::package::Flag::WindowsXp;  // the one Windows allowed
  std::string compression = "Среднее";
  // Uninstall.exe and Uninstall.info go to <folder>\Uninstall, the shortcut to the uninstaller
  // into the start menu's programs, folder "Мой продукт".
  bool removalSupport = false;
  bool pictures = false;                // setup_bk.bmp (full-screen) and setup.bmp (wizard)
  int dataFiles = 0;                    // more files in "Моя компания\Мой продукт\Данные"
  std::size_t dataFileSize = 0;
  bool appDataFile = false;             // overview::kAppDataFile under %AppData%
  bool machineValue = false;            // overview::kMachineValueName under HKEY_LOCAL_MACHINE
  std::string site;                     // the vendor's web site, none when empty
  std::string version = "1.0";          // the program's version, shown in its entry
};

// Builds the project with the editor's model, copies the real setup.exe into an editor folder
// below scenarioFolder and packs from there, as the Pack command does, into
// scenarioFolder\"Пакет"; returns that package folder.
std::filesystem::path packOverviewPackage(const std::filesystem::path& scenarioFolder,
                                          const PackageRecipe& recipe);

// What the overview package puts on the machine.
namespace overview {
inline const std::wstring kProgram = L"Моя компания\\Мой продукт\\app.exe";
inline const std::wstring kShortcutName = L"Мой продукт.lnk";
inline const std::wstring kRegistryKey = L"Software\\Vendor";  // below HKEY_CURRENT_USER
inline const std::wstring kValueName = L"Программа";
inline const std::wstring kValueData = L"Мой продукт 1.0";
inline const std::wstring kMenuFolder = L"Мой продукт";  // below the start menu's programs
inline const std::wstring kUninstallShortcutName = L"Удалить программу.lnk";
inline const std::wstring kAppDataFile = L"Моя компания\\settings.ini";  // below %AppData%
// A value below HKEY_LOCAL_MACHINE, in the key of the same path as the user's.
inline const std::wstring kMachineValueName = L"Для всех";
// The installation's entry in the list of installed programs, below HKEY_LOCAL_MACHINE (the
// scenarios run with Wine's administrator rights).
inline const std::wstring kEntryKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Моя компания Мой продукт";
inline const std::wstring kEntryLine = L"HKEY_LOCAL_MACHINE\\" + kEntryKey + L"\\ : (весь раздел)";
inline const std::wstring kMachineValueData = L"общая настройка";
std::string programBytes();
}  // namespace overview

// --- The machine --------------------------------------------------------------------------------

// The desktop folder of Wine's user, where shortcuts to %Desktop% go, and the start menu's
// programs folder (%Programs%).
std::filesystem::path desktopFolder();
std::filesystem::path programsFolder();
// The user's application data folder (%AppData%).
std::filesystem::path appDataFolder();
// The target of a shortcut file, read with the shell's link object; nothing when it cannot be read.
std::optional<std::wstring> shortcutTarget(const std::filesystem::path& link);
// Every file and folder below folder, relative to it (folders end with "\"), sorted.
std::vector<std::wstring> folderContents(const std::filesystem::path& folder);

// Takes away what an installation of the overview package into installFolder may leave (the
// desktop shortcut, the start menu folder, the registry value with its key, and the installation
// folder itself) when it
// is made, so that a run that broke off leaves nothing to trip over, and again when it goes.
class OverviewCleanup {
 public:
  explicit OverviewCleanup(std::filesystem::path installFolder);
  ~OverviewCleanup() { clean(); }
  OverviewCleanup(const OverviewCleanup&) = delete;
  OverviewCleanup& operator=(const OverviewCleanup&) = delete;

 private:
  void clean();
  std::filesystem::path installFolder_;
};

// --- The wizard ---------------------------------------------------------------------------------

// setup.exe (or Uninstall.exe) started in its folder, with the wizard window it shows.
class SetupRun {
 public:
  // Starts program with its own folder as the current folder.
  explicit SetupRun(const std::filesystem::path& program);

  testing::RunningProgram& process() { return process_; }
  DWORD processId() const { return process_.processId(); }

  // The wizard window (not the full-screen background, which bears the same title).
  HWND wizard();
  // Waits until the page with this heading is shown and returns the page's window. Fails with
  // the titles of the program's windows (an unexpected message box among them) when it is not.
  HWND waitForPage(const std::wstring& heading, std::chrono::milliseconds timeout = 30s);
  // Presses the page's button with this caption once it is shown and enabled.
  void press(HWND page, const std::wstring& caption);
  // Waits for a message box with this title, takes its screenshot, presses the button and
  // returns the box's message.
  std::wstring answerBox(const std::wstring& title, int button, const std::wstring& screenshotName);
  // The full-screen background window, when the package has one.
  HWND backgroundWindow();
  bool waitForExit(std::chrono::milliseconds timeout = 30s) { return process_.waitForExit(timeout); }

 private:
  testing::RunningProgram process_;
  HWND wizard_ = nullptr;
};

// The text of the page's only visible memo (the install log, the removal report).
std::wstring memoText(HWND page);

// The display form of a path on the wizard's pages: the first 55 characters and "..." when it is
// longer, with A to Z in small letters.
std::wstring displayForm(const std::wstring& path);

// --- Steps --------------------------------------------------------------------------------------

struct InstallChoices {
  std::filesystem::path installFolder;  // chosen through "Выбрать"; created first when missing
  // The finish page must offer the desktop option (a package with desktop shortcuts and the
  // consent for them); it is left ticked or unticked.
  bool desktopShortcuts = true;
};

// From the welcome page of a started installation to the install page, as installOnePackage
// walks it; returns once the install page is shown (the step starts a second later).
void walkToTheInstallPage(SetupRun& setup, const std::filesystem::path& installFolder);

// Installs the package in packageFolder (which holds setup.exe) as a user does: the welcome
// page, the licence accepted and the description when the package has them, the folder chosen in
// the folder browser, the ready page showing it, the installation, the finish page's desktop
// option, "Выход"; returns when setup.exe has ended. Takes a screenshot of every page.
void installOnePackage(const std::filesystem::path& packageFolder, const InstallChoices& choices);

// What the removal wizard showed and saved.
struct RemovalOutcome {
  std::vector<std::wstring> items;        // the removal list, as shown
  std::vector<std::wstring> report;       // the report page's lines
  std::vector<std::wstring> savedReport;  // the lines of the saved report file
};

// Runs program (setup.exe or Uninstall.exe) with the arguments, from currentFolder, and waits
// for it to end: its exit code, or nothing when it did not end within the time-out (it is then
// ended by force).
std::optional<DWORD> runToTheEnd(const std::filesystem::path& program, const std::wstring& arguments,
                                 const std::filesystem::path& currentFolder,
                                 std::chrono::milliseconds timeout = 60s);

// Uninstall.exe started in its folder, through the removal wizard: "Выделить все", "Далее", the
// confirmation, the removal (which must show no error box), the report saved through the save dialog as reportFile without its extension (the
// program adds ".txt"), "Выход" and its question; returns once the program has ended.
RemovalOutcome removeEverything(const std::filesystem::path& uninstaller, const std::filesystem::path& reportFile);

}  // namespace qm::scenarios
