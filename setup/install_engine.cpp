#include "setup/install_engine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <variant>

#include "base/windows_path.h"
#include "package/data_file.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"
#include "setup/created_folders.h"
#include "setup/created_keys.h"
#include "setup/install_log.h"
#include "setup/link_guard.h"
#include "setup/package_files.h"
#include "setup/replaced_items.h"
#include "setup/rollback.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

using package::Flag;
using package::Setting;
using platform::MessageIcon;

// Shortcuts whose entry names one of these folders wait for the finish page's consent.
constexpr std::string_view kDesktopTokens[] = {"%Desktop%", "%Common Desktop%"};
constexpr std::string_view kMenuTokens[] = {"%Common Start Menu%", "%Common Startup%",
                                            "%Start Menu%", "%Startup%"};

constexpr std::string_view kCompletedWithErrors =
    "Не все файлы удалось распаковать. Возможно вы не имеете прав на запись в некоторые папки. "
    "Попробуйте выбрать другую папку для установки.";

bool containsAny(std::string_view text, std::span<const std::string_view> tokens) {
  for (const std::string_view token : tokens) {
    if (text.find(token) != std::string_view::npos) return true;
  }
  return false;
}

// A decimal number within the signed 32-bit range, with an optional sign; nothing for any other
// text, which is then written nowhere.
std::optional<std::int32_t> decimalInt32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
    if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// One run of the install step, with the files it holds open.
class InstallStep {
 public:
  InstallStep(platform::System& system, SetupUi& ui, SetupState& state)
      : system_(system), ui_(ui), state_(state), links_(system), keeper_(system, state) {}

  void run() {
    // A cancel confirmed in the timer's delay, before anything was installed, stands: nothing
    // is installed afterwards behind the finish page.
    if (state_.cancelRequested) {
      system_.deleteFile(inWorkFolder(state_, package::kTemporaryDataFileName));
      showCancelled();
      return;
    }
    if (!system_.fileExists(state_.dataFileName)) {
      endProgram("Временный файл не найден, установка прервана!");
      return;
    }
    dataFile_ = platform::openFileReader(system_, state_.dataFileName);
    if (!dataFile_) {
      endProgram("Временный файл недоступен, установка прервана!");
      return;
    }
    setupInfo_ = platform::openFileReader(system_, inWorkFolder(state_, package::kSetupInfoFileName));
    if (!setupInfo_) {
      endProgram("Файл setup.info недоступен, установка прервана!");
      return;
    }
    reading_.emplace(*setupInfo_);
    readPackage([this] { reading_->start(); });
    if (!prepareInstallFolder()) return;

    // The program to start: a path made absolute by its folder token stays as it is.
    std::string& program = state_.settings[Setting::ProgramToStart];
    if (program.find(":\\") == std::string::npos) program = state_.installFolder + program;

    cutter_.emplace(*dataFile_);
    installRecords();
    if (!stopped()) installRegistryValues();

    closeFiles();
    system_.deleteFile(inWorkFolder(state_, package::kTemporaryDataFileName));
    if (failure_ && !state_.cancelRequested) {
      rollBackAfterFailure(*failure_);
    } else if (state_.cancelRequested) {
      showCancelled();
    } else {
      showCompleted();
    }
  }

 private:
  void endProgram(const std::string& message) {
    ui_.showMessage(message, "Ошибка", MessageIcon::Error);
    ui_.endProgram();
  }

  void closeFiles() {
    repeatedData_.reset();
    cutter_.reset();
    reading_.reset();
    setupInfo_.reset();
    dataFile_.reset();
  }

  void addLog(const std::string& line) {
    state_.installLog.push_back(line);
    ui_.addMemoLine(Memo::installLog, line);
    // A silent run installs all or nothing: the first failure ends the step.
    if (state_.stopAtFirstFailure && !failure_ && isErrorLine(line)) {
      failure_ = "Не удалось установить «" + line.substr(line.find(kErrorMark) + kErrorMark.size()) + "»";
    }
  }

  // A cancel, or the first failure of a run that stops at it.
  bool stopped() const { return state_.cancelRequested || failure_.has_value(); }

  void rollBackAfterFailure(const std::string& reason) {
    const bool asBefore = rollBackInstallation(system_, ui_, state_);
    state_.failure = InstallFailure{reason, asBefore};
    ui_.showMessage(failureMessage(*state_.failure), "Ошибка", MessageIcon::Error);
    ui_.endProgram();
  }

  void advanceProgress() {
    state_.installProgress.stepForward();
    ui_.showProgress(ProgressBarId::install, state_.installProgress);
  }

  // Runs one reading of "setup.info". A damaged file (or one that cannot be read) ends the
  // reading there: the fault goes into the log as an error note, so the step ends with its
  // errors message and the lists stay true. Answers whether the reading went well.
  template <typename Reading>
  bool readPackage(Reading reading) {
    if (!packageReadable_) return false;
    try {
      reading();
      return true;
    } catch (const std::runtime_error& error) {
      packageReadable_ = false;
      addLog(errorLine(error.what()));
      return false;
    }
  }

  // installFolder := setting 4, made when it is missing. False after the program was asked to end.
  bool prepareInstallFolder() {
    state_.installFolder = state_.settings[Setting::DefaultInstallFolder];
    const std::string& folder = state_.installFolder;
    if (!system_.folderExists(folder)) {
      if (folder.empty()) return abandon("Папка для установки недоступна, установка прервана!");
      if (!createNotedFolder(system_, folder, state_.createdFolders)) {
        return abandon("Не удалось создать папку для установки, установка прервана!");
      }
      if (!system_.folderExists(folder)) {
        return abandon("Папка для установки недоступна, установка прервана!");
      }
    }
    state_.installFolder = paths::withTrailingSeparator(state_.installFolder);
    return true;
  }

  bool abandon(const std::string& message) {
    closeFiles();
    system_.deleteFile(inWorkFolder(state_, package::kTemporaryDataFileName));
    endProgram(message);
    return false;
  }

  const SystemFolders& folders() {
    if (!folders_) folders_ = systemFoldersOf(system_);
    return *folders_;
  }

  // A project path on this machine: a folder token through resolveFolderTokens, anything else
  // behind the installation folder.
  std::string resolve(const std::string& projectPath) {
    return placeProjectPath(projectPath, folders(), state_.installFolder);
  }

  void installRecords() {
    for (;;) {
      std::optional<package::PackageRecord> record;
      if (!readPackage([&] { record = reading_->nextRecord(); }) || !record) return;
      if (record->isShortcut()) {
        installShortcut(record->name);
      } else {
        installFile(*record);
      }
      if (stopped()) return;
    }
  }

  void installShortcut(const std::string& entry) {
    if (containsAny(entry, kDesktopTokens)) {
      state_.desktopShortcutEntries.push_back(entry);
      advanceProgress();
      return;
    }
    if (containsAny(entry, kMenuTokens)) {
      state_.menuShortcutEntries.push_back(entry);
      advanceProgress();
      return;
    }
    const EntryShortcutResult link = createEntryShortcut(system_, folders(), state_.installFolder,
                                                         entry, &state_.createdFolders, &keeper_);
    addLog(link.logLine);
    // A shortcut made now does not move the bar; one that failed does.
    if (link.result != LinkResult::Created) advanceProgress();
  }

  void installFile(const package::PackageRecord& record) {
    const std::string target = resolve(record.name);
    const std::size_t separator = target.rfind('\\');
    const std::string folder = separator == std::string::npos ? "" : target.substr(0, separator);
    std::unique_ptr<qm::ByteWriter> writer = openTarget(target, folder);
    if (!writer) {
      if (record.isDuplicate()) {
        // Its bytes are an earlier file's: nothing to pass over.
        addLog(errorLine(target));
        advanceProgress();
      } else {
        passOver(target, record.size);
      }
      return;
    }
    const package::CutResult cut = record.isDuplicate()
                                       ? copyRepeated(*record.repeatedOffset, record.size, *writer)
                                       : cutter_->copyNext(record.size, *writer);
    const bool closed = closeTarget(*writer);
    writer.reset();
    if (cut.succeeded() && closed) {
      keeper_.afterWriting(target, true);
      addLog(target);
    } else {
      logIncompleteFile(target);
    }
    advanceProgress();
    ui_.processPendingMessages();
  }

  // The target created or truncated for writing, once its folder is there or was made; nullptr
  // when either fails. Files come folder by folder, and asking the system for every file whether
  // its folder is there costs about as much as writing a small file: the folder of the file
  // before is taken as there. When the target then cannot be opened, that folder may have gone
  // since, and it is looked for (and made) as for any other file.
  // A file that is there already is kept first (replaced_items.h); when the target cannot be
  // opened after all, the kept file is back in its place before this answers.
  std::unique_ptr<qm::ByteWriter> openTarget(const std::string& target, const std::string& folder) {
    // A link in the target's folders would lead the file elsewhere: it is not written.
    if (links_.leadsThroughLink(target)) return nullptr;
    const bool folderAssumed = knownFolder_ == folder;
    if (!folderAssumed) {
      if (!system_.folderExists(folder) && !createNotedFolder(system_, folder, state_.createdFolders)) {
        return nullptr;
      }
      knownFolder_ = folder;
    }
    if (!keeper_.beforeWriting(target)) return nullptr;
    std::unique_ptr<qm::ByteWriter> writer = platform::openFileWriter(system_, target);
    if (writer) return writer;
    if (folderAssumed) {
      knownFolder_.reset();
      if (!system_.folderExists(folder) && createNotedFolder(system_, folder, state_.createdFolders)) {
        knownFolder_ = folder;
        writer = platform::openFileWriter(system_, target);
      }
    }
    if (!writer) keeper_.afterWriting(target, false);
    return writer;
  }

  // A duplicate's content: the bytes of an earlier file, read again from the data file in the
  // working folder through a reader of its own, so that the cut-out goes on where it was. The
  // reader of the records has checked that they lie before the cut-out's position.
  package::CutResult copyRepeated(std::uint64_t offset, std::uint64_t size, qm::ByteWriter& target) {
    try {
      if (!repeatedData_) repeatedData_ = platform::openFileReader(system_, state_.dataFileName);
      if (!repeatedData_) return {package::CutStatus::readFailed, 0, "the data file cannot be opened again"};
      repeatedData_->seek(offset);
      package::DataFileCutter cutter(*repeatedData_);
      return cutter.copyNext(size, target);
    } catch (const std::runtime_error& error) {
      repeatedData_.reset();
      return {package::CutStatus::readFailed, 0, error.what()};
    }
  }

  // A file that did not get all its bytes (the data file ended early, a write failed) is not
  // what was packed: it is a failure, and it goes again, the file it replaced coming back. One
  // that cannot be deleted is listed after its error note all the same, so that a cancel and the
  // removal still find it: a file never stays on the machine unlisted.
  void logIncompleteFile(const std::string& target) {
    addLog(errorLine(target));
    if (!keeper_.afterWriting(target, false) && system_.fileExists(target)) addLog(target);
  }

  static bool closeTarget(qm::ByteWriter& writer) {
    try {
      writer.close();
      return true;
    } catch (const std::runtime_error&) {
      return false;
    }
  }

  // A file whose folder or file cannot be made: its bytes are passed over, so the next file
  // still starts at its own offset.
  void passOver(const std::string& target, std::uint64_t size) {
    addLog(errorLine(target));
    advanceProgress();
    cutter_->skipNext(size);
  }

  void installRegistryValues() {
    ChosenRoot root;
    std::string rootText;
    std::string subkey;
    while (!stopped()) {
      std::optional<package::RegistryLine> line;
      if (!readPackage([&] { line = reading_->nextRegistryLine(); }) || !line) return;
      if (const auto* key = std::get_if<package::RegistryKeyLine>(&*line)) {
        root = chooseRoot(root, key->rootName);
        rootText = key->rootName;
        subkey = key->subkeyPath;
        advanceProgress();
        continue;
      }
      const auto& value = std::get<package::RegistryValueLine>(*line);
      const std::string logged = registryLine(rootText, subkey, value.name);
      if (!writeKeepingValue(root, subkey, value, logged)) addLog(errorLine(logged));
      addLog(logged);
      advanceProgress();
      ui_.processPendingMessages();
    }
  }

  // Writes the value as writeValue does, keeping one that was there and noting the keys made on
  // the way; a value that is not right afterwards gives way to the one kept.
  bool writeKeepingValue(ChosenRoot root, const std::string& subkey,
                         const package::RegistryValueLine& value, const std::string& item) {
    if (!root) return writeValue(root, subkey, value);
    const std::vector<std::string> missingKeys = missingKeyLevels(system_, *root, subkey);
    // Also for a type that is written nowhere: its line is listed all the same, and whatever a
    // cancel or the removal does with it must leave a value that was there as it was.
    if (!keeper_.beforeWritingValue(*root, subkey, value.name, item)) return false;
    const bool written = writeValue(root, subkey, value);
    noteCreatedKeys(system_, *root, missingKeys, state_.createdKeys);
    if (!written) keeper_.valueNotWritten(*root, subkey, value.name, item);
    return written;
  }

  // Writes the value and reads it back; false when either fails or the data is no number of a
  // "dword". Other types are written nowhere and are no failure.
  bool writeValue(ChosenRoot root, const std::string& subkey,
                  const package::RegistryValueLine& value) {
    if (value.type == "string") {
      return writeRegistryString(system_, root, subkey, value.name, value.data) &&
             readRegistryString(system_, root, subkey, value.name) == value.data;
    }
    if (value.type == "dword") {
      const std::optional<std::int32_t> number = decimalInt32(value.data);
      return number && writeRegistryDword(system_, root, subkey, value.name, *number) &&
             readRegistryDword(system_, root, subkey, value.name) == *number;
    }
    return true;
  }

  void showCancelled() {
    if (state_.installPages.finishTitle != kCancelledWithLeftoversTitle) {
      state_.installPages.finishTitle = kCancelledTitle;
    }
    state_.installPages.finishText = kCancelledText;
    ui_.installControlsChanged();
  }

  void showCompleted() {
    InstallPageControls& pages = state_.installPages;
    if (pages.siteLabel != kSitePlaceholder) pages.siteVisible = true;
    for (const std::string& line : state_.installLog) {
      if (isErrorLine(line)) {
        ui_.showMessage(std::string(kCompletedWithErrors), "Завершено с ошибками",
                        MessageIcon::Error);
        break;
      }
    }
    const package::InstallationSettings& settings = state_.settings;
    if (settings.has(Flag::ConfirmDesktopShortcuts) && !state_.desktopShortcutEntries.empty()) {
      pages.desktopShortcuts.enabled = true;
    }
    if (settings.has(Flag::ConfirmStartMenuShortcuts) && !state_.menuShortcutEntries.empty()) {
      pages.menuShortcuts.enabled = true;
    }
    if (settings.has(Flag::RunProgram) && system_.fileExists(settings[Setting::ProgramToStart])) {
      pages.launchProgram.enabled = true;
      if (settings.has(Flag::ConfirmRunProgram)) pages.launchProgram.visible = true;
    }
    pages.cancelButtonVisible = false;
    pages.nextButtonVisible = true;
    ui_.installControlsChanged();
    ui_.showPage(WizardPage::installFinish);
  }

  platform::System& system_;
  SetupUi& ui_;
  SetupState& state_;
  LinkGuard links_;
  ItemKeeper keeper_;
  // The first failure of a run that stops at it: what could not be installed.
  std::optional<std::string> failure_;
  // Asked for when a path first needs them: looking up every system folder costs more than a
  // package of a few large files takes to install, and many packages name none.
  std::optional<SystemFolders> folders_;
  std::unique_ptr<qm::ByteReader> dataFile_;
  // The data file once more, for the duplicates, opened at the first of them.
  std::unique_ptr<qm::SeekableReader> repeatedData_;
  std::unique_ptr<qm::ByteReader> setupInfo_;
  std::optional<package::InstallReading> reading_;
  std::optional<package::DataFileCutter> cutter_;
  bool packageReadable_ = true;
  // The folder of the last file opened for writing, there when it was opened.
  std::optional<std::string> knownFolder_;
};

}  // namespace

std::string failureMessage(const InstallFailure& failure) {
  return failure.reason + ". Установка прервана, " +
         (failure.machineAsBefore ? std::string("все сделанные изменения отменены.")
                                  : std::string("но не все сделанные изменения удалось отменить."));
}

InstallEngine::InstallEngine(platform::System& system, SetupUi& ui, SetupState& state)
    : system_(system), ui_(ui), state_(state) {}

void InstallEngine::runInstallStep() {
  if (state_.installStarted) return;
  state_.installStarted = true;
  state_.desktopShortcutEntries.clear();
  state_.menuShortcutEntries.clear();
  state_.createdFolders.clear();
  state_.createdKeys.clear();
  state_.replaced = {};
  state_.placedFiles.clear();
  InstallStep(system_, ui_, state_).run();
}

}  // namespace qm::setup
