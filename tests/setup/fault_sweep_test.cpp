// The fault sweep of the setup program on a machine that looks used: the whole program (start,
// wizard, install step, finish step; then the uninstaller's removal) runs once for every one of
// its changing system operations with that operation failing, and the install once more for
// every point where a cancel can come. After each run nothing that was there before is removed
// or changed, everything the run put on the machine and left there is listed where a cancel and
// the removal look for it, the user was told of every failure that changed the outcome, and no
// exception escaped.
//
// CTest runs every third failing operation (every run still counts the operations); the full
// sweep runs with the environment variable QM_FULL_SWEEP=1, for example
//   QM_FULL_SWEEP=1 build/native/tests/setup_tests --gtest_filter='FaultSweep*'

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/memory/memory_system.h"
#include "setup/install_log.h"
#include "setup/removal.h"
#include "setup/removal_list.h"
#include "setup/wizard_flow.h"
#include "setup/work_folder.h"
#include "tests/platform/counting_system.h"
#include "tests/platform/machine_snapshot.h"
#include "tests/platform/printers.h"
#include "tests/setup/scripted_setup_ui.h"
#include "tests/setup/setup_machine.h"
#include "tests/setup/test_package.h"

namespace qm::setup::testing {
namespace {

using package::Flag;
using package::flagsText;
using package::Setting;
using platform::FileAttributes;
using platform::MemorySystem;
using platform::RegistryRoot;
using platform::RegistryValue;
using platform::testing::comparable;
using platform::testing::CountingSystem;
using platform::testing::MachineSnapshot;
using platform::testing::snapshotOf;

constexpr const char* kAppData = "C:\\Documents and Settings\\User\\Application Data";
constexpr const char* kPackage = "C:\\Package\\";
// The user's temporary folder, where each run makes its working folder.
constexpr const char* kTemporary = "T:\\Temp\\";

// Every failing operation, or every third one.
int sweepStride() {
  const char* full = std::getenv("QM_FULL_SWEEP");
  return full && std::string(full) == "1" ? 1 : 3;
}

// A machine in use: other programs in Program Files (an empty folder, read-only and hidden
// files), an installation folder the user already had with their own files in it (and in a
// "bin" folder that the package writes into too), the user's empty folders and a read-only file
// on the desktop, the package's registry key already holding another value, another program's
// key.
void furnish(MemorySystem& machine) {
  machine.addFolder("C:\\Program Files\\Other Program\\empty");
  machine.addFile("C:\\Program Files\\Other Program\\data.bin", "other",
                  FileAttributes{false, true, false});
  machine.addFile("C:\\Program Files\\Common Files\\shared.dll", "shared",
                  FileAttributes{true, true, false});
  machine.addFolder("C:\\Program Files\\Empty Vendor");
  machine.addFile("C:\\Program Files\\Existing\\user.txt", "mine",
                  FileAttributes{false, true, false});
  machine.addFile("C:\\Program Files\\Existing\\bin\\old.dll", "old");
  machine.addFolder("C:\\Program Files\\Existing\\Notes");
  machine.addFolder(std::string(kDesktop) + "\\Мои папки\\Пустая");
  machine.addFile(std::string(kDesktop) + "\\note.txt", "note", FileAttributes{false, true, false});
  machine.addFolder(kAppData);
  machine.addFolder(std::string(kStartMenu) + "\\Programs\\Другая программа");
  machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "AppData",
                           RegistryValue::string(kAppData));
  machine.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Theirs",
                           RegistryValue::string("their value"));
  machine.setRegistryValue(RegistryRoot::LocalMachine, "Software\\Other", "Version",
                           RegistryValue::dword(3));
}

// Every kind of record: files directly in the installation folder and in subfolders (one of them
// more than a block of the copy), an empty file, a file under %AppData%, two files stored once
// and installed from the data of earlier ones, a shortcut made during
// the step, shortcuts held back for the desktop and the start menu, values in a key that holds
// another one and in a new subkey; removal support with the uninstaller in a subfolder and its
// shortcut in the start menu.
TestPackage sweepPackage(const std::string& installFolder, const std::string& compression) {
  TestPackage package;
  package.setting(Setting::DefaultInstallFolder) = installFolder;
  package.setting(Setting::Compression) = compression;
  package.setting(Setting::Flags) = flagsText(
      {Flag::WindowsXp, Flag::Uninstall, Flag::ConfirmDesktopShortcuts, Flag::ConfirmStartMenuShortcuts});
  package.setting(Setting::UninstallFolder) = "Моя программа\\Uninstall\\";
  package.setting(Setting::UninstallShortcutFolder) = "%Start Menu%\\Programs\\Моя программа\\";
  std::string big(300 * 1024, '\0');
  for (std::size_t index = 0; index < big.size(); ++index) {
    big[index] = static_cast<char>(index * 7 + index / 253);
  }
  package.file("readme.txt", "readme")
      .file("bin\\app.exe", "MZ app")
      .file("bin\\plugins\\p.dll", "plugin")
      .file("Моя программа\\data\\big.bin", big)
      .file("Моя программа\\empty.cfg", "")
      .file("%AppData%\\Vendor\\settings.ini", "[settings]")
      // Files stored once, installed again from the data of the first: the large one in another
      // folder, the program beside the settings.
      .duplicate("Моя программа\\data\\copy.bin", big.size(), 18)
      .duplicate("%AppData%\\Vendor\\app.exe", 6, 6)
      .shortcut("bin\\app.exe", "App.lnk", "Моя программа\\")
      .shortcut("bin\\app.exe", "App.lnk", "%Desktop%\\")
      .shortcut("bin\\app.exe", "App.lnk", "%Start Menu%\\Programs\\Моя программа\\")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\")
      .value("string", "Путь", "C:\\App")
      .value("dword", "Число", "7")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\Моя программа\\")
      .value("string", "Имя", "Программа");
  return package;
}

struct Variant {
  std::string installFolder;
  std::string compression;
  // The package is one setup.exe that carries it, with a signed uninstaller.
  bool oneFile = false;
};

std::vector<Variant> variants() {
  std::vector<Variant> all;
  for (const char* compression : {"Нет", "Максимум"}) {
    for (const char* folder :
         {"%Windows Disk%\\Program Files", "%Windows Disk%\\Program Files\\Existing",
          "%Windows Disk%\\Program Files\\Новая программа"}) {
      all.push_back({folder, compression});
    }
    all.push_back({"%Windows Disk%\\Program Files\\Новая программа", compression, true});
  }
  return all;
}

std::string describe(const Variant& variant) {
  return "installation folder " + variant.installFolder + ", compression " + variant.compression +
         (variant.oneFile ? ", one setup.exe" : "");
}

// One run of setup.exe in the package folder, as the user runs it: through the wizard's flow to
// the install page, the step, then "Выход" on the finish page.
struct InstallRun {
  MemorySystem machine;
  MachineSnapshot before;
  std::optional<CountingSystem> system;
  std::optional<WorkFolder> workFolder;
  ScriptedSetupUi ui;
  SetupState state;
  std::unique_ptr<WizardFlow> flow;
  bool exceptionEscaped = false;

  explicit InstallRun(const Variant& variant) {
    machine.addFolder("C:\\Program Files");
    machine.addFolder(kDesktop);
    machine.addFolder(kStartMenu);
    machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "Desktop",
                             RegistryValue::string(kDesktop));
    machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "Start Menu",
                             RegistryValue::string(kStartMenu));
    furnish(machine);
    if (variant.oneFile) {
      sweepPackage(variant.installFolder, variant.compression)
          .writeOneFileTo(machine, kPackageFolder,
                          {{"Uninstall.exe", qm::testing::tinyWindowsProgram("signed") + "certificate"}});
    } else {
      machine.addFile(kSetupProgram, kSetupProgramBytes);
      sweepPackage(variant.installFolder, variant.compression).writeTo(machine, kPackageFolder);
    }
    machine.addFolder(kStartFolder);
    machine.setCurrentFolder(kStartFolder);
    machine.addDrive('T', 1 << 30);
    machine.setTemporaryFolder(kTemporary);
    before = snapshotOf(machine);
    system.emplace(machine);
    state.programFile = kSetupProgram;
    flow = std::make_unique<WizardFlow>(*system, ui, state);
  }

  // cancelAt: the pump of the install step in which the user cancels, 0 for a cancel before the
  // step began; nothing for no cancel.
  // The working folder is made at the program's start and goes when it ends, as the program's
  // main does around the wizard.
  void run(std::optional<int> cancelAt) {
    workFolder.emplace(*system);
    state.workFolder = workFolder->path();
    runWizard(cancelAt);
    workFolder.reset();
  }

  void runWizard(std::optional<int> cancelAt) {
    try {
      flow->windowCreated();
      if (flow->windowShown().programEnds || ui.programEnds > 0) return;
      for (int press = 0; press < 3; ++press) flow->press(WizardButton::next);
      ASSERT_EQ(flow->currentPage(), WizardPage::install);
      if (cancelAt == 0) cancel();
      ui.onPump = [this, cancelAt](int pump) {
        if (cancelAt == pump) cancel();
      };
      ui.pumps = 0;
      flow->timerFired(WizardTimer::installStep);
      ui.onPump = nullptr;
      if (ui.programEnds > 0) return;
      ASSERT_EQ(flow->currentPage(), WizardPage::installFinish);
      flow->press(WizardButton::exit);
      EXPECT_EQ(ui.programEnds, 1);
    } catch (const std::exception& error) {
      exceptionEscaped = true;
      ADD_FAILURE() << "exception escaped: " << error.what();
    }
  }

  void cancel() {
    ui.yesNoAnswers.push_back(true);
    flow->press(WizardButton::cancel);
  }

  bool userWasTold() const {
    return !ui.messages.empty() ||
           std::any_of(state.installLog.begin(), state.installLog.end(),
                       [](const std::string& line) { return isErrorLine(line); });
  }
};

bool inPackageFolder(const std::string& path) {
  return comparable(path).starts_with(comparable(kPackage));
}

bool inTemporaryFolder(const std::string& path) {
  return comparable(path + "\\").starts_with(comparable(kTemporary));
}

// What the uninstaller would find: the removal list beside it, if the finish step left one.
std::optional<RemovalList> removalListOf(MemorySystem& machine, const SetupState& state) {
  const std::string path = state.settings[Setting::UninstallFolder] + "Uninstall.info";
  if (!state.settings[Setting::UninstallFolder].ends_with('\\') || !machine.fileExists(path)) return std::nullopt;
  return readRemovalList(machine, path);
}

std::set<std::string> comparableSet(const std::vector<std::string>& lines) {
  std::set<std::string> set;
  for (const std::string& line : lines) set.insert(comparable(line));
  return set;
}

// Nothing that was there before is removed or changed (contents, marks, values). The package
// folder's own files are the package's.
void expectNothingOfOthersTouched(const MachineSnapshot& before, const MachineSnapshot& after) {
  for (const auto& [key, item] : before.items) {
    const auto found = after.items.find(key);
    if (found == after.items.end()) {
      ADD_FAILURE() << "removed: " << item.path;
    } else if (found->second != item) {
      ADD_FAILURE() << "changed: " << item.path;
    }
  }
  for (const std::string& value : before.registryValues) {
    EXPECT_TRUE(after.registryValues.contains(value))
        << "registry value changed or removed: " << value;
  }
}

// Whether a value ("root\subkey : name", comparable) is listed: by its own line, or by the line of
// a whole key that holds it.
bool valueListed(const std::set<std::string>& lines, const std::string& value) {
  if (lines.contains(value)) return true;
  return std::any_of(lines.begin(), lines.end(), [&value](const std::string& line) {
    if (!isWholeKeyLine(line)) return false;
    const std::string key = line.substr(0, line.find(kRegistryMark));  // ends with "\"
    const std::string valueKey = value.substr(0, value.find(kRegistryMark)) + "\\";
    return valueKey.starts_with(key);
  });
}

// Everything the run put on the machine and left there is listed: in the removal list when the
// finish step left one, and otherwise the user was told why there is none.
void expectEverythingLeftListed(const InstallRun& run, const MachineSnapshot& after,
                                const std::optional<RemovalList>& list) {
  std::set<std::string> files;
  std::set<std::string> folders;
  if (list) {
    files = comparableSet(list->logLines);
    folders = comparableSet(list->createdFolders);
  }
  const bool told = run.userWasTold();
  for (const auto& [key, item] : after.items) {
    if (run.before.items.contains(key) || inPackageFolder(item.path) || inTemporaryFolder(item.path)) {
      continue;
    }
    const bool listed = item.isFolder ? folders.contains(key) : files.contains(key);
    EXPECT_TRUE(listed || (!list && told)) << "left unlisted: " << item.path;
  }
  for (const std::string& name : after.registryNames) {
    if (run.before.registryNames.contains(name)) continue;
    EXPECT_TRUE(valueListed(files, name) || (!list && told)) << "value left unlisted: " << name;
  }
}

// The working folder goes at the end of the run with everything in it, unless a deletion there
// was what failed; nothing is ever written beside the package.
void expectNoTemporaryFile(const InstallRun& run, const MachineSnapshot& after) {
  for (const auto& [key, item] : after.items) {
    if (inPackageFolder(item.path)) {
      EXPECT_TRUE(run.before.items.contains(key)) << "written beside the package: " << item.path;
    }
    if (!inTemporaryFolder(item.path) || run.before.items.contains(key)) continue;
    EXPECT_TRUE(inTemporaryFolder(run.system->failedOperation().substr(
        run.system->failedOperation().find(' ') + 1)))
        << "left in the working folder: " << item.path;
  }
}

MachineSnapshot withoutPackageFolder(MachineSnapshot snapshot) {
  std::erase_if(snapshot.items, [](const auto& entry) {
    return inPackageFolder(entry.second.path) || inTemporaryFolder(entry.second.path);
  });
  return snapshot;
}

TEST(FaultSweep, InstallWithEachOperationFailing) {
  int runs = 0;
  for (const Variant& variant : variants()) {
    SCOPED_TRACE(describe(variant));
    InstallRun reference(variant);
    reference.run(std::nullopt);
    ASSERT_TRUE(reference.ui.messages.empty()) << reference.ui.messages.front().text;
    const MachineSnapshot expected = withoutPackageFolder(snapshotOf(reference.machine));
    ASSERT_TRUE(removalListOf(reference.machine, reference.state));
    expectEverythingLeftListed(reference, expected,
                               removalListOf(reference.machine, reference.state));
    const int operations = reference.system->changes();
    ASSERT_GT(operations, 20);

    for (int failing = 1; failing <= operations; failing += sweepStride()) {
      InstallRun run(variant);
      run.system->failOperation(failing);
      run.run(std::nullopt);
      ++runs;
      SCOPED_TRACE("failing " + run.system->failedOperation());
      const MachineSnapshot after = snapshotOf(run.machine);
      expectNothingOfOthersTouched(run.before, after);
      expectEverythingLeftListed(run, after, removalListOf(run.machine, run.state));
      expectNoTemporaryFile(run, after);
      // A failure that changed the outcome was told.
      const MachineSnapshot outcome = withoutPackageFolder(after);
      if (outcome.items != expected.items || outcome.registryValues != expected.registryValues) {
        EXPECT_TRUE(run.userWasTold()) << "a failure went unnoticed";
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  std::printf("install sweep: %d runs\n", runs);
}

TEST(FaultSweep, CancelAtEveryPointWhereTheStepLetsMessagesThrough) {
  int runs = 0;
  for (const Variant& variant : variants()) {
    SCOPED_TRACE(describe(variant));
    InstallRun reference(variant);
    reference.run(std::nullopt);
    const int pumps = reference.ui.pumps;
    ASSERT_GT(pumps, 5);
    for (int cancelAt = 0; cancelAt <= pumps; ++cancelAt) {
      SCOPED_TRACE("cancel at pump " + std::to_string(cancelAt));
      InstallRun run(variant);
      run.run(cancelAt);
      ++runs;
      const MachineSnapshot after = snapshotOf(run.machine);
      // Nothing of the installation stays, and everything else is as it was.
      EXPECT_EQ(withoutPackageFolder(after).items, withoutPackageFolder(run.before).items);
      EXPECT_EQ(after.registryValues, run.before.registryValues);
      expectNoTemporaryFile(run, after);
      EXPECT_TRUE(run.ui.messages.empty());
      EXPECT_EQ(run.state.installPages.finishTitle, "Установка успешно отменена");
      EXPECT_FALSE(run.state.installPages.desktopShortcuts.enabled);
      EXPECT_FALSE(run.state.installPages.menuShortcuts.enabled);
      EXPECT_FALSE(run.state.installPages.launchProgram.enabled);
      if (::testing::Test::HasFailure()) return;
    }
  }
  std::printf("cancel sweep: %d runs\n", runs);
}

// The uninstaller of a complete installation, started in its folder, with all items or every
// second one selected.
struct RemovalRun {
  InstallRun install;
  MachineSnapshot installed;
  RemovalList list;
  std::unique_ptr<platform::ByteReader> running;
  std::optional<CountingSystem> system;
  ScriptedSetupUi ui;
  SetupState state;
  std::unique_ptr<WizardFlow> flow;

  RemovalRun(const Variant& variant, bool everything) : install(variant) {
    install.run(std::nullopt);
    installed = snapshotOf(install.machine);
    const std::string folder = install.state.settings[Setting::UninstallFolder];
    list = readRemovalList(install.machine, folder + "Uninstall.info");
    state.programFile = folder + "Uninstall.exe";
    // The running uninstaller is open, so the system refuses to delete it.
    running = install.machine.openForReading(folder + "Uninstall.exe");
    system.emplace(install.machine);
    flow = std::make_unique<WizardFlow>(*system, ui, state);
    selectEverything = everything;
  }

  void run() {
    try {
      flow->windowCreated();
      ASSERT_FALSE(flow->windowShown().programEnds);
      flow->press(WizardButton::next);
      for (std::size_t index = 0; index < state.removal.items.size(); ++index) {
        flow->selectRemovalItem(index, selectEverything || index % 2 == 0);
      }
      ui.yesNoAnswers.push_back(true);
      flow->press(WizardButton::next);
      flow->timerFired(WizardTimer::removalStep);
      EXPECT_EQ(flow->currentPage(), WizardPage::removalFinish);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "exception escaped: " << error.what();
    }
  }

  bool selectEverything = true;
};

bool itemPresent(MemorySystem& machine, const std::string& item) {
  if (isRegistryLine(item)) {
    const RegistryLineParts parts = splitRegistryLine(item);
    const auto root = rootNamed(parts.rootName);
    if (root && isWholeKeyLine(item)) return machine.keyExists(*root, parts.subkeyPath);
    return root && machine.valueExists(*root, parts.subkeyPath, parts.valueName);
  }
  return machine.fileExists(item);
}

TEST(FaultSweep, RemovalWithEachOperationFailing) {
  int runs = 0;
  for (const Variant& variant : variants()) {
    for (const bool everything : {true, false}) {
      SCOPED_TRACE(describe(variant) + (everything ? ", all selected" : ", every second selected"));
      RemovalRun reference(variant, everything);
      reference.run();
      const int operations = reference.system->changes();
      ASSERT_GT(operations, 5);
      for (int failing = 0; failing <= operations; failing += failing == 0 ? 1 : sweepStride()) {
        RemovalRun run(variant, everything);
        run.system->failOperation(failing);
        run.run();
        ++runs;
        SCOPED_TRACE("failing " + run.system->failedOperation());
        MemorySystem& machine = run.install.machine;
        const MachineSnapshot after = snapshotOf(machine);
        expectNothingOfOthersTouched(run.install.before, after);

        // Every selected item is gone or reported; every other one is where it was.
        bool anyLeft = false;
        for (const RemovalItem& item : run.state.removal.items) {
          const bool present = itemPresent(machine, item.text);
          const auto reported = [&](std::string_view outcome) {
            return std::find(run.state.removal.report.begin(), run.state.removal.report.end(),
                             std::string(outcome) + item.text) != run.state.removal.report.end();
          };
          if (!item.selected) {
            EXPECT_TRUE(present && reported(kNotRemoved)) << item.text;
          } else if (present) {
            anyLeft = true;
            EXPECT_TRUE(reported(kRemovalFailed)) << item.text;
          } else {
            EXPECT_TRUE(reported(kRemoved)) << item.text;
          }
        }
        if (anyLeft) {
          EXPECT_EQ(run.ui.messages,
                    std::vector<ShownMessage>{errorBox("Некоторые файлы не удалось удалить")});
        }
        // A folder the installation made stays only while it holds something, or when its own
        // removal was what failed (folders are not reported).
        for (const std::string& folder : run.list.createdFolders) {
          if (!machine.folderExists(folder)) continue;
          const auto entries = machine.listFolder(folder);
          const bool holdsSomething = entries && !entries->empty();
          EXPECT_TRUE(holdsSomething ||
                      comparable(run.system->failedOperation()).ends_with(comparable(folder)))
              << "empty folder of the installation left: " << folder;
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  std::printf("removal sweep: %d runs\n", runs);
}

}  // namespace
}  // namespace qm::setup::testing
