#pragma once
// The setup program's state for one run: what start-up reads from the package, what the install
// step, the cancel, the finish step and the removal step keep between the wizard's events, and
// the state of the controls that they change. The wizard window owns one for the whole run and
// redraws its controls from it.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "package/installation_settings.h"
#include "package/program_payload.h"
#include "package/setup_info.h"
#include "platform/system.h"
#include "setup/apps_entry.h"
#include "setup/earlier_installation.h"
#include "setup/removal_list.h"
#include "setup/run_mode.h"

namespace qm::setup {

// A progress bar as the Windows control keeps it: the position always lies between 0 and the
// maximum, so a maximum below the position pulls the position down with it.
struct ProgressBar {
  std::uint64_t position = 0;
  std::uint64_t maximum = 100;

  void setMaximum(std::uint64_t value) {
    maximum = value;
    position = std::min(position, maximum);
  }
  void setPosition(std::uint64_t value) { position = std::min(value, maximum); }
  void stepForward() { setPosition(position + 1); }
  void stepBack() {
    if (position > 0) --position;
  }
  friend bool operator==(const ProgressBar&, const ProgressBar&) = default;
};

// One of the finish page's three check boxes. The window writes the user's tick back.
struct FinishOption {
  bool ticked = true;
  bool enabled = false;
  bool visible = true;
  friend bool operator==(const FinishOption&, const FinishOption&) = default;
};

inline constexpr std::string_view kFinishTitle = "Установка завершена";
inline constexpr std::string_view kFinishText =
    "Установка завершена, для выхода из программы установки нажмите кнопку \"Выход\"";
inline constexpr std::string_view kSitePlaceholder = "%Site%";
// The finish page after a cancel.
inline constexpr std::string_view kCancelledTitle = "Установка успешно отменена";
// ... and after a cancel that could not take everything back: the finish page's "Выход" then
// leaves an uninstaller for what stayed.
inline constexpr std::string_view kCancelledWithLeftoversTitle = "Установка отменена не полностью";
inline constexpr std::string_view kCancelledText =
    "Установка отменена, для выхода из программы установки нажмите кнопку \"Выход\"";

// The controls of the install page and the finish page that the engines change, as the wizard
// shows them when the install page is entered.
struct InstallPageControls {
  // The install page.
  bool cancelButtonVisible = true;   // "Отмена"
  bool nextButtonVisible = false;    // "Далее"
  bool detailsButtonVisible = true;  // "Подробнее"
  bool installLogVisible = false;    // the install log, switched by "Подробнее"
  // The finish page.
  std::string finishTitle{kFinishTitle};
  std::string finishText{kFinishText};
  // The display form of setting 7 once the welcome step has put it there.
  std::string siteLabel{kSitePlaceholder};
  bool siteVisible = false;       // the site label and its heading
  bool backButtonVisible = true;  // "Назад"
  FinishOption desktopShortcuts;  // "Cоздать ярлыки на рабочем столе"
  FinishOption menuShortcuts;  // "Создать ярлыки в главном меню"
  FinishOption launchProgram{true, false, false};  // "Запустить программу"
};

// One item of the removal selection list: a line of "Uninstall.info".
struct RemovalItem {
  std::string text;
  bool selected = false;
  friend bool operator==(const RemovalItem&, const RemovalItem&) = default;
};

// After a removal that left nothing of its installation: the uninstaller's own file, which the
// running program cannot delete, and the folders the installation made that hold it. They go
// once the program has ended (self_removal.h).
struct SelfRemoval {
  std::string programFile;
  // Other files of the uninstaller that the removal could not delete: tried once more.
  std::vector<std::string> files;
  std::vector<std::string> folders;
  friend bool operator==(const SelfRemoval&, const SelfRemoval&) = default;
};

struct RemovalState {
  // In display order: sorted by text once, when the list is loaded.
  std::vector<RemovalItem> items;
  // The lines of the removal report, one per item.
  std::vector<std::string> report;
  ProgressBar progress;
  // The removal list as loaded: the folders and keys the installation made, the uninstaller's
  // own items and what the installation kept of the user's, besides the items above.
  RemovalList list;
  // The installation's entry in the list of installed programs, through which the list was
  // checked: the one key the removal deletes whole.
  std::optional<AppsEntryKey> ownEntry;
  // Set by a removal that left nothing of its installation.
  std::optional<SelfRemoval> selfRemoval;
  // Items that are in use and that the system deletes when the computer next starts.
  std::vector<std::string> deletedAtRestart;
};

// A file or value that was there where the installation wrote one: what the installation
// replaced, kept until it is complete, so that a cancel or a failure puts it back.
struct ReplacedFile {
  std::string original;  // where it was
  std::string kept;      // where it is kept meanwhile
  // An earlier installation of the product made it: it goes once the new one is complete. What
  // no installation made was the user's, and is kept with the removal list.
  bool madeByEarlierInstallation = false;
};

struct ReplacedValue {
  std::string item;  // the registry line "ROOT\subkey : name"
  platform::StoredValue value;
  bool madeByEarlierInstallation = false;
};

struct ReplacedItems {
  std::vector<ReplacedFile> files;
  std::vector<ReplacedValue> values;
};

// An installation that could not be completed and was rolled back.
struct InstallFailure {
  // What could not be installed, as a sentence without its full stop.
  std::string reason;
  // The roll-back put everything back: the machine is as it was.
  bool machineAsBefore = false;
};

struct SetupState {
  qm::setup::SetupMode runMode = qm::setup::SetupMode::None;

  // --- Read from the package at start ---------------------------------------------------------
  // Each setting's first physical line.
  package::InstallationSettings settings;
  std::vector<std::string> licenceLines;      // every line of setting 5
  std::vector<std::string> descriptionLines;  // every line of setting 6
  std::string sizeText;
  std::string sizeUnit;
  // The package's total size in bytes, as "setup.info" gives it.
  std::uint64_t totalSize = 0;
  std::string dataFileName;
  std::uint32_t entryCount = 0;

  // --- The install step -----------------------------------------------------------------------
  bool installStarted = false;
  bool cancelRequested = false;
  std::string installFolder;
  std::vector<std::string> desktopShortcutEntries;
  std::vector<std::string> menuShortcutEntries;
  // Every folder the install and finish steps made, in the order made, each ending with "\":
  // what a cancel and the removal may take away again once it is empty.
  std::vector<std::string> createdFolders;
  // Every registry key they made, "ROOT\subkey" (created_keys.h).
  std::vector<std::string> createdKeys;
  // What they replaced (replaced_items.h).
  ReplacedItems replaced;
  // The files they wrote, in folded letter case: never kept as replaced when written again.
  std::unordered_set<std::string> placedFiles;
  // The installation's entry as it was before the finish step wrote it.
  std::optional<AppsEntrySnapshot> entryBefore;
  // A silent run: the install and finish steps stop at the first item they cannot install and
  // roll everything back.
  bool stopAtFirstFailure = false;
  std::optional<InstallFailure> failure;
  // The same product installed before (earlier_installation.h), found at start.
  std::optional<EarlierInstallation> earlier;
  // The install log, one line per installed item or failure; saved as "Uninstall.info".
  std::vector<std::string> installLog;
  ProgressBar installProgress;
  InstallPageControls installPages;

  // --- Removal --------------------------------------------------------------------------------
  RemovalState removal;

  // --- The program ----------------------------------------------------------------------------
  // The running program's own file, as the system reports it: copied as "Uninstall.exe". The
  // package, or the removal list, lies beside it.
  std::string programFile;
  // The run's private working folder (work_folder.h), where every copy and unpacked file of the
  // package goes; empty when it could not be made.
  std::string workFolder;
  // The table the packer attached to the program: the package files' sizes and digests. Nothing
  // for a program that carries none (one packed before tables were attached): its package is
  // used unchecked, as before.
  std::optional<package::ProgramPayload> payload;
  // The installation folder given on the command line, in place of setting 4.
  std::optional<std::string> presetInstallFolder;
  // An elevated run started by a run of the user's, which waits for it: what the finish page
  // and the site label start goes back to that run, to be started with the user's own rights.
  bool handsBackStarts = false;
  // The wizard window, owner of the program started from the finish page.
  platform::OwnerWindow wizardWindow = platform::OwnerWindow::None;
};

// How the program was started, as the window layer learns it before the run begins.
struct RunContext {
  std::string programFile;
  std::string workFolder;
  // The installation folder given on the command line.
  std::optional<std::string> installFolder;
  // An elevated run that a run of the user's started and waits for: that run's window.
  std::optional<std::uint64_t> handBackWindow;

  void applyTo(SetupState& state) const {
    state.programFile = programFile;
    state.workFolder = workFolder;
    state.presetInstallFolder = installFolder;
    state.handsBackStarts = handBackWindow.has_value();
  }
};

}  // namespace qm::setup
