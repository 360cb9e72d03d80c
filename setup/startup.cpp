#include "setup/startup.h"

#include <stdexcept>

#include "base/text.h"
#include "package/compression.h"
#include "package/data_file.h"
#include "package/installation_settings.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"
#include "setup/removal.h"
#include "setup/setup_helpers.h"
#include "setup/target_check.h"

namespace qm::setup {
namespace {

using package::Flag;
using package::Setting;
using platform::MessageIcon;

const std::string kSetupInfo(package::kSetupInfoFileName);
const std::string kDataFile(package::kDataFileName);
const std::string kTemporaryDataFile(package::kTemporaryDataFileName);

// Each found name replaces the one before, so the last existing file of the list wins.
constexpr std::string_view kMusicFiles[] = {"setup.wma", "setup.mp3", "setup.wav"};

constexpr std::size_t kProgramPlaceholderLength = 9;  // "%program%"

platform::FileAttributes normalAttributes() { return {}; }

FolderProbe probeOf(platform::System& system) {
  FolderProbe probe;
  probe.exists = [&system](const std::string& name) { return system.fileExists(name); };
  probe.canOpen = [&system](const std::string& name) {
    return system.openForReading(name) != nullptr;
  };
  return probe;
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
  const RunModeChoice choice = chooseRunMode(probeOf(system_));
  if (choice.mode == SetupMode::None) {
    ui_.showMessage(choice.fatalMessage, "Ошибка", MessageIcon::Error);
    ui_.endProgram();
    return {};
  }
  state_.runMode = choice.mode;
  WizardCreation creation{choice.mode, std::nullopt};
  if (system_.fileExists("setup.jpg")) {
    creation.wizardPicture = "setup.jpg";
  } else if (system_.fileExists("setup.bmp")) {
    creation.wizardPicture = "setup.bmp";
  }
  return creation;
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
  package::StartupReading reading([this] { return platform::openFileReader(system_, kSetupInfo); });
  // A damaged "setup.info" (a missing section, a size that is not a number) or one that cannot be
  // read ends the program with the reader's message, which names the fault and the line.
  try {
    if (!reading.versionAccepted()) return refuse(std::string(package::kVersionMismatchMessage));
    if (const auto refusal = unsafeTargetRefusal(system_)) return refuse(*refusal);

    const package::TotalSize total = reading.totalSize();
    const std::int64_t freeSpace = system_.freeDiskSpace();
    const ShortSize size = shortenSize(total.digits);
    state_.sizeText = size.digits;
    state_.totalSize = total.bytes;
    state_.sizeUnit = size.unit;
    // The reader keeps the total within the signed 64-bit range; unknown free space is -1, so it
    // refuses every package.
    if (freeSpace < static_cast<std::int64_t>(total.bytes)) return refuse(freeSpaceMessage(size));

    if (package::isCompressed(reading.compressionSetting())) {
      if (!unpackDataFile(total.bytes)) {
        WizardStart ended;
        ended.programEnds = true;
        return ended;
      }
    } else {
      state_.dataFileName = kDataFile;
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
      if (system_.fileExists(std::string(name))) start.musicFile = std::string(name);
    }
  }
  if (state_.settings.has(Flag::FullScreenPicture)) {
    for (const char* name : {"setup_bk.jpg", "setup_bk.bmp"}) {
      if (system_.fileExists(name)) start.backgroundPictures.emplace_back(name);
    }
  }
  start.licencePageShown = !state_.settings[Setting::Licence].empty();
  start.descriptionPageShown = !state_.settings[Setting::Description].empty();
  return start;
}

bool Startup::unpackDataFile(std::uint64_t expectedSize) {
  ui_.showUnpackWindow();
  ui_.processPendingMessages();

  // A run that ended after unpacking leaves the hidden temporary file behind, and Windows refuses
  // to replace a hidden file: without its marks it can be unpacked into again.
  if (system_.fileExists(kTemporaryDataFile)) {
    system_.setAttributes(kTemporaryDataFile, normalAttributes());
  }

  package::StreamFiles files;
  files.openInput = [this] { return platform::openFileReader(system_, kDataFile); };
  if (const auto dataFile = system_.openForReading(kDataFile)) {
    files.inputSize = static_cast<std::uint64_t>(std::max<std::int64_t>(dataFile->size(), 0));
  }
  files.openOutput = [this] { return platform::openFileWriter(system_, kTemporaryDataFile); };
  files.discardOutput = [this] { system_.deleteFile(kTemporaryDataFile); };
  UnpackProgress progress(ui_);
  // The total size of "setup.info" bounds the output: a stream that inflates to more or less is
  // refused as damaged, and never fills the disk.
  const package::StreamResult result = package::decompressFile(files, expectedSize, progress);
  if (!result) {
    ui_.showMessage(result.message, "Ошибка", MessageIcon::Error, MessageOwner::none);
    ui_.closeUnpackWindow();
    refuse("Не удалось распаковать файл, установка прервана!");
    return false;
  }

  state_.dataFileName = kTemporaryDataFile;
  const std::optional<platform::FileAttributes> attributes =
      system_.fileExists(kTemporaryDataFile) ? system_.attributes(kTemporaryDataFile)
                                             : std::nullopt;
  if (!attributes) {
    ui_.closeUnpackWindow();
    refuse("Временный файл не найден, установка прервана!");
    return false;
  }
  platform::FileAttributes hidden = *attributes;
  hidden.hidden = true;
  hidden.readOnly = false;
  system_.setAttributes(kTemporaryDataFile, hidden);
  ui_.closeUnpackWindow();
  return true;
}

WizardStart Startup::startRemoval() {
  try {
    Removal(system_, ui_, state_).loadList();
  } catch (const TextFileError& error) {
    return refuse(error.what());
  }
  WizardStart start;
  for (const char* name : {"setup_bk.jpg", "setup_bk.bmp"}) {
    if (system_.fileExists(name)) {
      start.backgroundPictures.emplace_back(name);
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
