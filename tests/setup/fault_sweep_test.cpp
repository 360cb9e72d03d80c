// The fault sweep of the setup program on a machine that looks used: the whole program (start,
// wizard, install step, finish step; then the uninstaller's removal) runs once for every one of
// its changing system operations with that operation failing, and the install once more for
// every point where a cancel can come. Some machines hold an earlier installation of the same
// product (in the folder the new one goes to, or in another) and the user's own files and values
// where the installations write theirs.
//
// After each run nothing that was there before is removed or changed but the items the
// installations write, each of which is either as it was or complete in its new version;
// everything the run put on the machine and left there is listed where a cancel and the removal
// look for it; the user was told of every failure that changed the outcome; no exception escaped.
// And the uninstaller that the machine then holds, run once without a failure, leaves it as it
// was before the first installation: nothing of either installation stays, and everything the
// user owned is back as it was.
//
// CTest runs every third failing operation (every run still counts the operations); the full
// sweep runs with the environment variable QM_FULL_SWEEP=1, for example
//   QM_FULL_SWEEP=1 build/native/tests/setup_tests --gtest_filter='FaultSweep*'

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/memory/memory_system.h"
#include "setup/apps_entry.h"
#include "setup/install_log.h"
#include "setup/removal.h"
#include "setup/removal_list.h"
#include "setup/self_removal.h"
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
// Where an earlier installation in another folder went.
constexpr const char* kEarlierFolder = "C:\\Program Files\\Старая версия";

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

// What the user had where the installations write theirs, before the first of them: a settings
// file (hidden and read-only), a shortcut on the desktop, and two values of types the packages
// do not write.
void addTheUsersOwn(MemorySystem& machine) {
  machine.addFile(std::string(kAppData) + "\\Vendor\\settings.ini", "[the user's own]",
                  FileAttributes{true, true, false});
  machine.addFile(std::string(kDesktop) + "\\App.lnk", "the user's shortcut");
  machine.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Путь",
                           RegistryValue::expandString("%USERPROFILE%\\Мое"));
  machine.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Число",
                           RegistryValue::binary(std::string("\x01\x00\xFF", 3)));
}

// Both versions: removal support with the uninstaller in a subfolder and its shortcut in the
// start menu, a desktop and a start-menu shortcut held back for consent.
TestPackage productPackage(const std::string& installFolder, const std::string& compression,
                           const std::string& version) {
  TestPackage package;
  package.setting(Setting::ProgramVersion) = version;
  package.setting(Setting::DefaultInstallFolder) = installFolder;
  package.setting(Setting::Compression) = compression;
  package.setting(Setting::Flags) = flagsText(
      {Flag::WindowsXp, Flag::Uninstall, Flag::ConfirmDesktopShortcuts, Flag::ConfirmStartMenuShortcuts});
  package.setting(Setting::UninstallFolder) = "Моя программа\\Uninstall\\";
  package.setting(Setting::UninstallShortcutFolder) = "%Start Menu%\\Programs\\Моя программа\\";
  return package;
}

// The earlier version: some files the later one writes again, one it no longer has, a value the
// later one writes again and a key of its own.
TestPackage earlierPackage(const std::string& installFolder) {
  TestPackage package = productPackage(installFolder, "Нет", "1.0");
  package.file("readme.txt", "readme 1.0")
      .file("bin\\app.exe", "MZ app 1.0")
      .file("Моя программа\\old.txt", "only in 1.0")
      .shortcut("bin\\app.exe", "App.lnk", "%Desktop%\\")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\")
      .value("string", "Путь", "C:\\App 1.0")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\Старая версия\\")
      .value("string", "Метка", "1.0");
  return package;
}

// Every kind of record: files directly in the installation folder and in subfolders (one of them
// more than a block of the copy), an empty file, a file under %AppData%, two files stored once
// and installed from the data of earlier ones, a shortcut made during the step, shortcuts held
// back for the desktop and the start menu, values in a key that holds another one and in a new
// subkey.
TestPackage sweepPackage(const std::string& installFolder, const std::string& compression) {
  TestPackage package = productPackage(installFolder, compression, "2.0");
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

// What the machine held before the installation the sweep runs.
enum class History {
  fresh,
  // The user's own files and values, and the earlier version installed over them, in the folder
  // the new one goes to.
  earlierInTheSameFolder,
  // ... in another folder: the new one is installed elsewhere.
  earlierInAnotherFolder,
};

struct Variant {
  std::string installFolder;
  std::string compression;
  History history = History::fresh;
  // The package is one setup.exe that carries it, with a signed uninstaller.
  bool oneFile = false;
};

std::vector<Variant> variants() {
  std::vector<Variant> all;
  for (const char* compression : {"Нет", "Максимум"}) {
    for (const char* folder :
         {"%Windows Disk%\\Program Files", "%Windows Disk%\\Program Files\\Existing",
          "%Windows Disk%\\Program Files\\Новая программа"}) {
      all.push_back({folder, compression, History::fresh});
    }
    all.push_back({"%Windows Disk%\\Program Files\\Новая программа", compression, History::fresh, true});
  }
  for (const History history : {History::earlierInTheSameFolder, History::earlierInAnotherFolder}) {
    all.push_back({"%Windows Disk%\\Program Files\\Новая программа", "Нет", history});
    all.push_back({"%Windows Disk%\\Program Files\\Existing", "Максимум", history});
  }
  return all;
}

std::string describe(const Variant& variant) {
  const char* history = variant.history == History::fresh                   ? "a fresh machine"
                        : variant.history == History::earlierInTheSameFolder ? "1.0 in the same folder"
                                                                             : "1.0 in another folder";
  return "installation folder " + variant.installFolder + ", compression " + variant.compression +
         ", " + history + (variant.oneFile ? ", one setup.exe" : "");
}

// The product's removal list as its entry names and vouches for it.
std::optional<RemovalList> listOfTheEntry(MemorySystem& machine) {
  const std::string entry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Мой продукт";
  const std::optional<std::string> command = machine.readString(RegistryRoot::CurrentUser, entry, "UninstallString");
  if (!command || command->size() < 2) return std::nullopt;
  const std::string uninstaller = command->substr(1, command->size() - 2);
  const std::string path = uninstaller.substr(0, uninstaller.rfind('\\') + 1) + "Uninstall.info";
  if (!machine.fileExists(path)) return std::nullopt;
  RemovalList list = readRemovalList(machine, path);
  if (!removalListMatchesEntry(machine, {RegistryRoot::CurrentUser, entry}, list.digest)) return std::nullopt;
  return list;
}

std::optional<std::string> uninstallerOfTheEntry(MemorySystem& machine) {
  const std::optional<std::string> command = machine.readString(
      RegistryRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Мой продукт",
      "UninstallString");
  if (!command || command->size() < 2) return std::nullopt;
  return command->substr(1, command->size() - 2);
}

// One run of setup.exe in the package folder, as the user runs it: through the wizard's flow to
// the install page, the step, then "Выход" on the finish page. The working folder is made at the
// program's start and goes when it ends, as the program's main does around the wizard.
struct SetupRun {
  SetupRun(platform::System& system, std::optional<std::string> installFolder) : system(system) {
    state.programFile = kSetupProgram;
    state.presetInstallFolder = std::move(installFolder);
    flow = std::make_unique<WizardFlow>(system, ui, state);
  }

  // cancelAt: the pump of the install step in which the user cancels, 0 for a cancel before the
  // step began; nothing for no cancel.
  void run(std::optional<int> cancelAt) {
    std::optional<WorkFolder> workFolder(std::in_place, system);
    state.workFolder = workFolder->path();
    try {
      runWizard(cancelAt);
    } catch (const std::exception& error) {
      exceptionEscaped = true;
      ADD_FAILURE() << "exception escaped: " << error.what();
    }
  }

  void runWizard(std::optional<int> cancelAt) {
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

  platform::System& system;
  ScriptedSetupUi ui;
  SetupState state;
  std::unique_ptr<WizardFlow> flow;
  bool exceptionEscaped = false;
};

// The machine of a variant with its history, the package of the installation the sweep runs
// written into the package folder, and that installation's run through the counting system.
struct InstallRun {
  MemorySystem machine;
  // Before the first installation, and before the one the sweep runs.
  MachineSnapshot pristine;
  MachineSnapshot before;
  // The earlier installation's list, when the machine holds one.
  std::optional<RemovalList> earlierList;
  std::optional<CountingSystem> system;
  std::optional<SetupRun> setup;

  explicit InstallRun(const Variant& variant) {
    machine.addFolder("C:\\Program Files");
    machine.addFolder(kDesktop);
    machine.addFolder(kStartMenu);
    machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "Desktop",
                             RegistryValue::string(kDesktop));
    machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "Start Menu",
                             RegistryValue::string(kStartMenu));
    furnish(machine);
    machine.addFile(kSetupProgram, kSetupProgramBytes);
    machine.addFolder(kStartFolder);
    machine.setCurrentFolder(kStartFolder);
    machine.addDrive('T', 1 << 30);
    machine.setTemporaryFolder(kTemporary);
    std::optional<std::string> folder;
    if (variant.history != History::fresh) {
      addTheUsersOwn(machine);
      pristine = snapshotOf(machine);
      const bool elsewhere = variant.history == History::earlierInAnotherFolder;
      earlierPackage(variant.installFolder).writeTo(machine, kPackageFolder);
      SetupRun earlier(machine, elsewhere ? std::optional<std::string>(kEarlierFolder) : std::nullopt);
      earlier.run(std::nullopt);
      EXPECT_TRUE(earlier.ui.messages.empty());
      // The new version goes where its package says, not where the earlier one is.
      if (elsewhere) {
        folder = "C:\\Program Files\\" + variant.installFolder.substr(variant.installFolder.rfind('\\') + 1);
      }
    }
    earlierList = listOfTheEntry(machine);
    if (variant.oneFile) {
      machine.deleteFile(kSetupProgram);
      sweepPackage(variant.installFolder, variant.compression)
          .writeOneFileTo(machine, kPackageFolder,
                          {{"Uninstall.exe", qm::testing::tinyWindowsProgram("signed") + "certificate"}});
    } else {
      sweepPackage(variant.installFolder, variant.compression).writeTo(machine, kPackageFolder);
    }
    before = snapshotOf(machine);
    if (variant.history == History::fresh) pristine = before;
    system.emplace(machine);
    setup.emplace(*system, folder);
  }
};

bool inPackageFolder(const std::string& path) {
  return comparable(path).starts_with(comparable(kPackage));
}

bool inTemporaryFolder(const std::string& path) {
  return comparable(path + "\\").starts_with(comparable(kTemporary));
}

MachineSnapshot withoutPackageFolder(MachineSnapshot snapshot) {
  std::erase_if(snapshot.items, [](const auto& entry) {
    return inPackageFolder(entry.second.path) || inTemporaryFolder(entry.second.path);
  });
  return snapshot;
}

// The items of the installations and their uninstallers: what they may change.
std::set<std::string> itemKeys(const std::optional<RemovalList>& list) {
  std::set<std::string> keys;
  if (!list) return keys;
  for (const std::string& line : list->logLines) {
    if (!isErrorLine(line)) keys.insert(comparable(line));
  }
  for (const std::string& line : list->ownItems) keys.insert(comparable(line));
  for (const std::string& folder : list->createdFolders) keys.insert(comparable(folder));
  for (const KeptFile& file : list->keptFiles) keys.insert(comparable(file.kept));
  return keys;
}

// Whether the path is an item of the list, or lies below one of its folders (the keeping folder,
// the folders of a version that went).
bool underItems(const std::set<std::string>& items, const std::string& key) {
  return std::any_of(items.begin(), items.end(), [&key](const std::string& item) {
    return item == key || (item.ends_with('\\') && key.starts_with(item));
  });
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

// The items the run may change: those of the installation it makes (as the run without a fault
// lists them) and those of the earlier one it takes over or removes. Everything else that was
// there before is as it was (contents, marks, values); each item is as it was, as the run
// without a fault left it, or, where the earlier installation was removed and the new one did
// not get the item, as before the first installation.
void expectOnlyItemsChanged(const MachineSnapshot& pristine, const MachineSnapshot& before,
                            const MachineSnapshot& reference, const MachineSnapshot& after,
                            const std::set<std::string>& items) {
  for (const auto& [key, item] : before.items) {
    if (underItems(items, key)) continue;
    const auto found = after.items.find(key);
    if (found == after.items.end()) {
      ADD_FAILURE() << "removed: " << item.path;
    } else if (found->second != item) {
      ADD_FAILURE() << "changed: " << item.path;
    }
  }
  std::set<std::string> keys;
  for (const auto& [key, item] : after.items) keys.insert(key);
  for (const auto& [key, item] : reference.items) keys.insert(key);
  for (const std::string& key : keys) {
    // The uninstaller's list and what it keeps differ from run to run.
    if (key.ends_with("uninstall.info") || key.find("uninstall.backup\\") != std::string::npos) continue;
    if (!underItems(items, key)) continue;
    const auto now = after.items.find(key);
    const auto was = before.items.find(key);
    const auto complete = reference.items.find(key);
    const auto same = [&now, &after](auto other, const MachineSnapshot& snapshot) {
      const bool absent = now == after.items.end();
      return other == snapshot.items.end() ? absent : !absent && now->second == other->second;
    };
    EXPECT_TRUE(same(was, before) || same(complete, reference) || same(pristine.items.find(key), pristine))
        << "neither as it was nor complete: " << key;
  }
  // Values by their name: the entry's change from run to run (its list's digest).
  const auto byName = [](const MachineSnapshot& snapshot) {
    std::map<std::string, std::string> values;
    for (const std::string& value : snapshot.registryValues) {
      values[comparable(value.substr(0, value.find(" = ")))] = value;
    }
    return values;
  };
  const std::map<std::string, std::string> first = byName(pristine);
  const std::map<std::string, std::string> was = byName(before);
  const std::map<std::string, std::string> complete = byName(reference);
  const std::map<std::string, std::string> now = byName(after);
  std::set<std::string> names;
  for (const auto* values : {&was, &complete, &now}) {
    for (const auto& [name, value] : *values) names.insert(name);
  }
  const auto state = [](const std::map<std::string, std::string>& values, const std::string& name) {
    const auto found = values.find(name);
    return found == values.end() ? std::string("(none)") : found->second;
  };
  for (const std::string& name : names) {
    if (name.find("\\uninstall\\") != std::string::npos) continue;
    if (!valueListed(items, name)) {
      EXPECT_EQ(state(now, name), state(was, name)) << "registry value changed or removed: " << name;
    } else {
      EXPECT_TRUE(state(now, name) == state(was, name) || state(now, name) == state(complete, name) ||
                  state(now, name) == state(first, name))
          << "neither as it was nor complete: " << name << " = " << state(now, name);
    }
  }
}

// Everything the run put on the machine and left there is listed: in the removal list the entry
// vouches for, and otherwise the user was told why there is none.
void expectEverythingLeftListed(const SetupRun& run, const MachineSnapshot& before,
                                const MachineSnapshot& after, const std::optional<RemovalList>& list) {
  const std::set<std::string> items = itemKeys(list);
  std::set<std::string> keys;
  if (list) {
    for (const std::string& key : list->createdKeys) keys.insert(comparable(key));
  }
  const bool told = run.userWasTold();
  for (const auto& [key, item] : after.items) {
    if (before.items.contains(key) || inPackageFolder(item.path) || inTemporaryFolder(item.path)) continue;
    EXPECT_TRUE(items.contains(key) || told) << "left unlisted: " << item.path;
  }
  for (const std::string& name : after.registryNames) {
    if (before.registryNames.contains(name)) continue;
    EXPECT_TRUE(valueListed(items, name) || told) << "value left unlisted: " << name;
  }
  for (const std::string& key : after.emptyKeys) {
    if (before.emptyKeys.contains(key)) continue;
    EXPECT_TRUE(keys.contains(key) || told) << "key left unlisted: " << key;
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

// Whether the outcome differs from the one without a fault other than by a kept copy or a folder
// that the removal list names (and so by the list and its digest).
bool differsBeyondListedCopies(MachineSnapshot outcome, MachineSnapshot expected,
                               const std::optional<RemovalList>& list) {
  const std::set<std::string> items = itemKeys(list);
  for (MachineSnapshot* snapshot : {&outcome, &expected}) {
    std::erase_if(snapshot->items, [&items](const auto& entry) {
      return entry.first.ends_with("uninstall.info") ||
             ((entry.second.isFolder || entry.first.find("uninstall.backup\\") != std::string::npos) &&
              items.contains(entry.first));
    });
    std::erase_if(snapshot->registryValues,
                  [](const std::string& value) { return value.find("RemovalListSha256") != std::string::npos; });
  }
  return outcome.items != expected.items || outcome.registryValues != expected.registryValues;
}

// The uninstaller the product's entry names, run without a fault with everything selected, then
// ended: the machine is as it was before the first installation, the user's own back as it was.
// An empty folder or key stays only where removing it was the failure of the run before, once
// its list was gone.
void expectOneRemovalLeavesThePristineMachine(MemorySystem& machine, const MachineSnapshot& pristine,
                                              const std::string& failedOperation = {}) {
  const auto leftByTheFailure = [&failedOperation](const std::string& key) {
    for (const char* removal : {"deleteFolder ", "deleteEmptyKey "}) {
      if (failedOperation.starts_with(removal) &&
          comparable(failedOperation.substr(std::string(removal).size()) + "\\") == key + (key.ends_with('\\') ? "" : "\\")) {
        return true;
      }
    }
    return false;
  };
  if (const std::optional<std::string> uninstaller = uninstallerOfTheEntry(machine)) {
    const UninstallRun removal(machine, *uninstaller);
    EXPECT_TRUE(removal.started);
    EXPECT_TRUE(removal.ui.messages.empty()) << removal.ui.messages.front().text;
    EXPECT_TRUE(removal.ended) << "the uninstaller or its folders stayed";
  }
  const MachineSnapshot after = withoutPackageFolder(snapshotOf(machine));
  const MachineSnapshot expected = withoutPackageFolder(pristine);
  for (const auto& [key, item] : expected.items) {
    const auto found = after.items.find(key);
    EXPECT_TRUE(found != after.items.end() && found->second == item) << "not as before: " << item.path;
  }
  for (const auto& [key, item] : after.items) {
    EXPECT_TRUE(expected.items.contains(key) || (item.isFolder && leftByTheFailure(key))) << "left behind: " << item.path;
  }
  EXPECT_EQ(after.registryValues, expected.registryValues);
  for (const std::string& key : after.emptyKeys) {
    EXPECT_TRUE(expected.emptyKeys.contains(key) || leftByTheFailure(key)) << "key left behind: " << key;
  }
  for (const std::string& key : expected.emptyKeys) EXPECT_TRUE(after.emptyKeys.contains(key)) << "key gone: " << key;
}

TEST(FaultSweep, InstallWithEachOperationFailing) {
  int runs = 0;
  for (const Variant& variant : variants()) {
    SCOPED_TRACE(describe(variant));
    InstallRun reference(variant);
    reference.setup->run(std::nullopt);
    ASSERT_TRUE(reference.setup->ui.messages.empty()) << reference.setup->ui.messages.front().text;
    const MachineSnapshot expected = withoutPackageFolder(snapshotOf(reference.machine));
    const std::optional<RemovalList> referenceList = listOfTheEntry(reference.machine);
    ASSERT_TRUE(referenceList);
    expectEverythingLeftListed(*reference.setup, reference.before, expected, referenceList);
    std::set<std::string> items = itemKeys(referenceList);
    const std::set<std::string> earlierItems = itemKeys(reference.earlierList);
    items.insert(earlierItems.begin(), earlierItems.end());
    if (variant.history == History::earlierInAnotherFolder) items.insert(comparable(std::string(kEarlierFolder) + "\\"));
    expectOneRemovalLeavesThePristineMachine(reference.machine, reference.pristine);
    const int operations = reference.system->changes();
    ASSERT_GT(operations, 20);

    for (int failing = 1; failing <= operations; failing += sweepStride()) {
      InstallRun run(variant);
      run.system->failOperation(failing);
      run.setup->run(std::nullopt);
      ++runs;
      SCOPED_TRACE("failing " + run.system->failedOperation());
      const MachineSnapshot after = snapshotOf(run.machine);
      expectOnlyItemsChanged(withoutPackageFolder(run.pristine), withoutPackageFolder(run.before), expected,
                             withoutPackageFolder(after), items);
      expectEverythingLeftListed(*run.setup, run.before, after, listOfTheEntry(run.machine));
      expectNoTemporaryFile(run, after);
      // A failure that changed the outcome was told; a copy the installation kept and could not
      // delete afterwards needs no word, since its removal list takes it.
      if (differsBeyondListedCopies(withoutPackageFolder(after), expected, listOfTheEntry(run.machine))) {
        EXPECT_TRUE(run.setup->userWasTold()) << "a failure went unnoticed";
      }
      expectOneRemovalLeavesThePristineMachine(run.machine, run.pristine);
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
    reference.setup->run(std::nullopt);
    const int pumps = reference.setup->ui.pumps;
    ASSERT_GT(pumps, 5);
    for (int cancelAt = 0; cancelAt <= pumps; ++cancelAt) {
      SCOPED_TRACE("cancel at pump " + std::to_string(cancelAt));
      InstallRun run(variant);
      run.setup->run(cancelAt);
      ++runs;
      const MachineSnapshot after = snapshotOf(run.machine);
      // Nothing of the installation stays, and everything else, an earlier installation of the
      // product with its entry and list included, is as it was.
      EXPECT_EQ(withoutPackageFolder(after).items, withoutPackageFolder(run.before).items);
      EXPECT_EQ(after.registryValues, run.before.registryValues);
      EXPECT_EQ(after.emptyKeys, run.before.emptyKeys);
      expectNoTemporaryFile(run, after);
      const SetupRun& setup = *run.setup;
      EXPECT_TRUE(setup.ui.messages.empty());
      EXPECT_EQ(setup.state.installPages.finishTitle, "Установка успешно отменена");
      EXPECT_FALSE(setup.state.installPages.desktopShortcuts.enabled);
      EXPECT_FALSE(setup.state.installPages.menuShortcuts.enabled);
      EXPECT_FALSE(setup.state.installPages.launchProgram.enabled);
      if (variant.history != History::fresh && cancelAt % 4 == 0) {
        expectOneRemovalLeavesThePristineMachine(run.machine, run.pristine);
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  std::printf("cancel sweep: %d runs\n", runs);
}

// The uninstaller of a complete installation, started in its folder, with all items or every
// second one selected.
struct RemovalRun {
  InstallRun install;
  RemovalList list;
  std::string uninstaller;
  std::unique_ptr<platform::ByteReader> running;
  std::optional<CountingSystem> system;
  ScriptedSetupUi ui;
  SetupState state;
  std::unique_ptr<WizardFlow> flow;
  bool selectEverything = true;

  RemovalRun(const Variant& variant, bool everything) : install(variant), selectEverything(everything) {
    install.setup->run(std::nullopt);
    uninstaller = uninstallerOfTheEntry(install.machine).value_or("");
    list = listOfTheEntry(install.machine).value_or(RemovalList{});
    state.programFile = uninstaller;
    // The running uninstaller is open, so the system refuses to delete it.
    running = install.machine.openForReading(uninstaller);
    system.emplace(install.machine);
    flow = std::make_unique<WizardFlow>(*system, ui, state);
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
    // The program ends; what it asked to go after it goes.
    running.reset();
    if (state.removal.selfRemoval) completeSelfRemoval(install.machine, *state.removal.selfRemoval);
  }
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

        // Every selected item is gone (or back as the user had it) or reported; every other one is
        // where it was.
        bool anyLeft = false;
        for (const RemovalItem& item : run.state.removal.items) {
          // The line, with a note behind it or not.
          const auto reported = [&](std::string_view outcome) {
            const std::string line = std::string(outcome) + item.text;
            return std::any_of(run.state.removal.report.begin(), run.state.removal.report.end(),
                               [&line](const std::string& each) {
                                 return each == line || each.starts_with(line + " (");
                               });
          };
          const bool present = itemPresent(machine, item.text);
          if (!item.selected) {
            EXPECT_TRUE(present && reported(kNotRemoved)) << item.text;
          } else if (reported(kRestored)) {
            EXPECT_TRUE(present) << item.text;
          } else if (present) {
            anyLeft = true;
            EXPECT_TRUE(reported(kRemovalFailed)) << item.text;
          } else {
            // Gone; what the user had there before comes back, or stays listed to come back.
            EXPECT_TRUE(reported(kRemoved) || reported(kRemovalFailed)) << item.text;
            anyLeft = anyLeft || reported(kRemovalFailed);
          }
        }
        if (anyLeft) {
          EXPECT_EQ(run.ui.messages,
                    std::vector<ShownMessage>{errorBox("Некоторые файлы не удалось удалить")});
        }
        // What stays is still listed and vouched for: a second removal, without a failure,
        // finishes, and the machine is as before the first installation.
        expectOneRemovalLeavesThePristineMachine(machine, run.install.pristine, run.system->failedOperation());
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  std::printf("removal sweep: %d runs\n", runs);
}

}  // namespace
}  // namespace qm::setup::testing
