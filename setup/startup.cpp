#include "setup/startup.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "base/text.h"
#include "package/compression.h"
#include "package/data_file.h"
#include "package/installation_settings.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"
#include "setup/package_files.h"
#include "setup/removal.h"
#include "setup/setup_helpers.h"
#include "setup/target_check.h"

namespace qm::setup {
namespace {

using package::Flag;
using package::Setting;
using platform::MessageIcon;

constexpr std::string_view kSetupInfo = package::kSetupInfoFileName;
constexpr std::string_view kDataFile = package::kDataFileName;
constexpr std::string_view kTemporaryDataFile = package::kTemporaryDataFileName;

// Each found name replaces the one before, so the last existing file of the list wins.
constexpr std::string_view kMusicFiles[] = {"setup.wma", "setup.mp3", "setup.wav"};
constexpr std::string_view kWizardPictures[] = {"setup.jpg", "setup.bmp"};
constexpr std::string_view kBackgroundPictures[] = {"setup_bk.jpg", "setup_bk.bmp"};

constexpr std::size_t kProgramPlaceholderLength = 9;  // "%program%"

// The package's files, by bare name, where they lie: in the program's own file or beside it.
FolderProbe probePackage(platform::System& system, const SetupState& state) {
  FolderProbe probe;
  probe.exists = [&system, &state](const std::string& name) {
    return packageFileExists(system, state, name);
  };
  probe.canOpen = [&system, &state](const std::string& name) {
    try {
      return openPackageFile(system, state.programFile, state.payload, name) != nullptr;
    } catch (const std::runtime_error&) {
      return false;
    }
  };
  return probe;
}

// The installation folder as the run knows it at start: the one given on the command line, or
// the package's own with its folder tokens resolved.
std::string installFolderAtStart(platform::System& system, const SetupState& state) {
  if (state.presetInstallFolder) return *state.presetInstallFolder;
  if (state.earlier && !state.earlier->installFolder.empty()) return state.earlier->installFolder;
  const std::string folder =
      resolveFolderTokens(state.settings[Setting::DefaultInstallFolder], systemFoldersOf(system));
  // A package without a folder of its own is refused later, when the folder is needed; until
  // then the program's own drive stands for it.
  return folder.empty() ? programFolder(state) : folder;
}


// The welcome text with the program's name and version in place of its first placeholder.
std::string welcomeTextFor(const SetupState& state) {
  const std::string_view design = kWelcomeText;
  const std::size_t placeholder = design.find('%');
  std::string text(design.substr(0, placeholder));
  text += state.settings[Setting::ProgramName] + " " + state.settings[Setting::ProgramVersion];
  text += text::dropCharacters(design.substr(placeholder), kProgramPlaceholderLength);
  return text;
}

}  // namespace

ShortSize shortenSize(std::string digits) {
  std::size_t unit = 0;
  while (digits.size() > 3 && unit + 1 < std::size(kSizeUnits)) {
    digits.resize(digits.size() - 3);
    ++unit;
  }
  return {std::move(digits), std::string(kSizeUnits[unit])};
}

std::string freeSpaceMessage(const ShortSize& size) {
  return "Для установки требуется минимум " + size.digits + " " + size.unit +
         " свободного места, установка прервана!";
}

Startup::Startup(platform::System& system, SetupUi& ui, SetupState& state)
    : system_(system), ui_(ui), state_(state) {}

WizardCreation Startup::windowCreated() {
  state_.runMode = SetupMode::None;
  // The program's table says where its package lies, so it is read before the package is looked
  // for; the uninstaller carries none.
  if (!isUninstaller(state_.programFile) && !loadPayload()) return {};
  const RunModeChoice choice = chooseRunMode(state_.programFile, probePackage(system_, state_));
  if (choice.mode == SetupMode::None) {
    refuse(choice.fatalMessage);
    return {};
  }
  WizardCreation creation{choice.mode, std::nullopt};
  if (choice.mode == SetupMode::Removal) {
    state_.runMode = SetupMode::Removal;
    // The pictures the installation left beside the uninstaller.
    for (const std::string_view name : kWizardPictures) {
      if (system_.fileExists(besideProgram(state_, name))) {
        creation.wizardPicture = besideProgram(state_, name);
        break;
      }
    }
    return creation;
  }
  if (!stageSmallFiles()) return {};
  state_.runMode = SetupMode::Installation;
  for (const std::string_view name : kWizardPictures) {
    if (system_.fileExists(inWorkFolder(state_, name))) {
      creation.wizardPicture = inWorkFolder(state_, name);
      break;
    }
  }
  return creation;
}

bool Startup::loadPayload() {
  try {
    loadProgramPayload(system_, state_);
  } catch (const package::PayloadError& error) {
    refuse(std::string(error.what()) + ", установка прервана!");
    return false;
  } catch (const std::runtime_error&) {
    // The program's own file could not be read: its package is taken unchecked, as one packed
    // before the digests.
    state_.payload.reset();
  }
  return true;
}

bool Startup::stageSmallFiles() {
  if (state_.workFolder.empty()) {
    refuse(workFolderMessage());
    return false;
  }
  if (!requiredFileStaged(stagePackageFile(system_, state_, kSetupInfo), kSetupInfo)) return false;
  // The pictures and the music: one that the table lists must be the packed one; one that it
  // does not list is none of the package's, whatever lies beside the program under its name.
  // The signed uninstaller that the package may carry is checked now too, not first when the
  // installation is over.
  std::vector<std::string_view> optional(std::begin(kWizardPictures), std::end(kWizardPictures));
  optional.insert(optional.end(), std::begin(kBackgroundPictures), std::end(kBackgroundPictures));
  optional.insert(optional.end(), std::begin(kMusicFiles), std::end(kMusicFiles));
  if (state_.payload && state_.payload->find(kPackedUninstallerName)) {
    optional.push_back(kPackedUninstallerName);
  }
  for (const std::string_view name : optional) {
    const Staging staged = stagePackageFile(system_, state_, name);
    if (staged == Staging::changed) {
      refuse(changedFileMessage(name));
      return false;
    }
    if (staged == Staging::notCopied) {
      refuse(workFolderMessage());
      return false;
    }
  }
  return true;
}

WizardStart Startup::windowShown() {
  switch (state_.runMode) {
    case SetupMode::Installation:
      return startInstallation();
    case SetupMode::Removal:
      return startRemoval();
    case SetupMode::None:
      break;
  }
  return {};
}

WizardStart Startup::refuse(const std::string& message) {
  ui_.showMessage(message, "Ошибка", MessageIcon::Error);
  ui_.endProgram();
  WizardStart outcome;
  outcome.programEnds = true;
  return outcome;
}

WizardStart Startup::startInstallation() {
  const std::string setupInfo = inWorkFolder(state_, kSetupInfo);
  package::StartupReading reading([this, setupInfo] { return platform::openFileReader(system_, setupInfo); });
  // A damaged "setup.info" (a missing section, a size that is not a number) or one that cannot be
  // read ends the program with the reader's message, which names the fault and the line.
  try {
    if (!reading.versionAccepted()) return refuse(std::string(package::kVersionMismatchMessage));
    const PackageRecordsCheck records = checkPackageRecords(system_, setupInfo);
    if (records.refusal) return refuse(*records.refusal);

    // What the installation writes: the data, and once more the bytes that duplicate records
    // repeat; a package without them needs exactly its total size.
    const package::TotalSize total = reading.totalSize();
    constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t needed = total.bytes + std::min(records.repeatedBytes, kLargest - total.bytes);
    const ShortSize size = shortenSize(records.repeatedBytes == 0 ? total.digits : std::to_string(needed));
    state_.sizeText = size.digits;
    state_.totalSize = needed;
    state_.sizeUnit = size.unit;
    // The space counts on the drive the installation goes to. The reader keeps the total within
    // the signed 64-bit range; unknown free space is -1, so it refuses every package.
    state_.settings = reading.settings().values;
    // The product installed before, whose folder this installation starts with.
    state_.earlier = findEarlierInstallation(system_, state_.settings);
    const std::int64_t freeSpace = system_.freeDiskSpace(installFolderAtStart(system_, state_));
    if (freeSpace < static_cast<std::int64_t>(needed)) return refuse(freeSpaceMessage(size));

    const package::DataCodec codec = package::dataCodecOfSetting(reading.compressionSetting());
    const bool placed = codec == package::DataCodec::stored ? copyDataFile() : unpackDataFile(total.bytes, codec);
    if (!placed) {
      WizardStart ended;
      ended.programEnds = true;
      return ended;
    }

    // Halved, less two, kept as the unsigned 32-bit number the install bar takes: a package
    // without records gives 4294967295.
    state_.entryCount = static_cast<std::uint32_t>(reading.recordLineCount() / 2 - 2);

    if (!system_.openForReading(state_.dataFileName)) {
      return refuse("Временный файл недоступен, установка прервана!");
    }

    package::StartupSettings settings = reading.settings();
    state_.settings = std::move(settings.values);
    state_.licenceLines = std::move(settings.licenceLines);
    state_.descriptionLines = std::move(settings.descriptionLines);
  } catch (const std::runtime_error& error) {
    return refuse(error.what());
  }
  ui_.setMemoLines(Memo::licence, state_.licenceLines);
  ui_.setMemoLines(Memo::description, state_.descriptionLines);

  bool windowsAccepted = false;
  for (const Flag flag : package::kSystemFlags) {
    if (state_.settings.has(flag) && windowsMatchesFlag(system_, flag)) windowsAccepted = true;
  }
  if (!windowsAccepted) {
    return refuse(
        "Ваша операционная система не поддерживается этой программой, установка прервана!");
  }

  WizardStart start;
  start.welcomeText = welcomeTextFor(state_);
  if (state_.settings.has(Flag::Music)) {
    for (const std::string_view name : kMusicFiles) {
      if (system_.fileExists(inWorkFolder(state_, name))) start.musicFile = inWorkFolder(state_, name);
    }
  }
  if (state_.settings.has(Flag::FullScreenPicture)) {
    for (const std::string_view name : kBackgroundPictures) {
      if (system_.fileExists(inWorkFolder(state_, name))) {
        start.backgroundPictures.push_back(inWorkFolder(state_, name));
      }
    }
  }
  start.licencePageShown = !state_.settings[Setting::Licence].empty();
  start.descriptionPageShown = !state_.settings[Setting::Description].empty();
  return start;
}

bool Startup::unpackDataFile(std::uint64_t expectedSize, package::DataCodec codec) {
  ui_.showUnpackWindow();
  ui_.processPendingMessages();

  const std::string target = inWorkFolder(state_, kTemporaryDataFile);
  std::unique_ptr<DigestingReader> input;
  package::StreamFiles files;
  // Straight from where the data lies, in the program's own file or beside it.
  std::unique_ptr<qm::SeekableReader> source;
  try {
    source = openPackageFile(system_, state_.programFile, state_.payload, kDataFile);
    if (source) files.inputSize = source->size();
  } catch (const std::runtime_error&) {
    files.inputSize = 0;  // the bar then has no length; a read that fails is reported below
  }
  files.openInput = [&source, &input]() -> std::unique_ptr<qm::ByteReader> {
    if (!source) return nullptr;
    input = std::make_unique<DigestingReader>(std::move(source));
    return std::make_unique<BorrowedReader>(*input);
  };
  files.openOutput = [this, &target] { return platform::openFileWriter(system_, target); };
  files.discardOutput = [this, &target] { system_.deleteFile(target); };
  UnpackProgress progress(ui_);
  // The total size of "setup.info" bounds the output: a stream that inflates to more or less is
  // refused as damaged, and never fills the disk.
  const package::StreamResult result = package::decompressFile(files, expectedSize, progress, codec);
  if (!result) {
    ui_.showMessage(result.message, "Ошибка", MessageIcon::Error, MessageOwner::none);
    ui_.closeUnpackWindow();
    refuse("Не удалось распаковать файл, установка прервана!");
    return false;
  }
  // The bytes unpacked must be the bytes packed: checked before anything is written outside the
  // working folder.
  bool matches = false;
  try {
    input->readToEnd();
    matches = matchesPayload(state_, kDataFile, input->bytesRead(), input->finish());
  } catch (const std::runtime_error&) {
    matches = false;
  }
  if (!matches) {
    system_.deleteFile(target);
    ui_.closeUnpackWindow();
    refuse(changedFileMessage(kDataFile));
    return false;
  }

  state_.dataFileName = target;
  if (!system_.fileExists(target)) {
    ui_.closeUnpackWindow();
    refuse("Временный файл не найден, установка прервана!");
    return false;
  }
  ui_.closeUnpackWindow();
  return true;
}

bool Startup::copyDataFile() {
  ui_.showUnpackWindow();
  ui_.processPendingMessages();
  const Staging staged = stagePackageFile(
      system_, state_, kDataFile, [this](std::uint64_t copied, std::uint64_t size) {
        ui_.showUnpackProgress(copied, size);
        ui_.processPendingMessages();
      });
  ui_.closeUnpackWindow();
  if (!requiredFileStaged(staged, kDataFile)) return false;
  state_.dataFileName = inWorkFolder(state_, kDataFile);
  return true;
}

bool Startup::requiredFileStaged(Staging staged, std::string_view name) {
  switch (staged) {
    case Staging::copied:
      return true;
    case Staging::absent:
    case Staging::changed:
      refuse(changedFileMessage(name));
      return false;
    case Staging::unreadable:
      refuse("Файл " + std::string(name) + " недоступен, установка прервана!");
      return false;
    case Staging::notCopied:
      refuse(workFolderMessage());
      return false;
  }
  return false;
}

WizardStart Startup::startRemoval() {
  try {
    Removal(system_, ui_, state_).loadList();
  } catch (const TextFileError& error) {
    return refuse(error.what());
  }
  WizardStart start;
  for (const std::string_view name : kBackgroundPictures) {
    if (system_.fileExists(besideProgram(state_, name))) {
      start.backgroundPictures.push_back(besideProgram(state_, name));
      break;
    }
  }
  return start;
}

std::unique_ptr<platform::MediaPlayer> startMusic(platform::System& system,
                                                  const std::string& musicFile) {
  std::unique_ptr<platform::MediaPlayer> player = system.openMedia(musicFile);
  if (!player || !player->play()) return nullptr;
  return player;
}

}  // namespace qm::setup
