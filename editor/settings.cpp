#include "editor/settings.h"

#include <stdexcept>

namespace qm::editor {

std::size_t Settings::slot(int number) {
  if (number < 1 || number > kSettingCount) {
    throw std::out_of_range("installation setting " + std::to_string(number) +
                            " does not exist (1 to 15)");
  }
  return static_cast<std::size_t>(number - 1);
}

std::string& Settings::operator[](int number) { return values_[slot(number)]; }

const std::string& Settings::operator[](int number) const { return values_[slot(number)]; }

void Settings::reset() {
  for (std::string& value : values_) value.clear();
  (*this)[setting::kDefaultInstallFolder] = kDefaultInstallFolder;
}

std::string flagToken(int flagNumber) { return "." + std::to_string(flagNumber) + "."; }

bool hasFlag(std::string_view flags, int flagNumber) {
  return flags.find(flagToken(flagNumber)) != std::string_view::npos;
}

std::string memoText(std::string_view value) {
  std::string text;
  text.reserve(value.size() + 2);
  std::size_t lineStart = 0;
  std::size_t position = 0;
  while (position < value.size()) {
    const char character = value[position];
    if (character != '\r' && character != '\n') {
      ++position;
      continue;
    }
    text.append(value.substr(lineStart, position - lineStart));
    text += "\r\n";
    const bool crLf = character == '\r' && position + 1 < value.size() && value[position + 1] == '\n';
    position += crLf ? 2 : 1;
    lineStart = position;
  }
  // A last line without a line break still is a line of the memo.
  if (lineStart < value.size()) {
    text.append(value.substr(lineStart));
    text += "\r\n";
  }
  return text;
}

void storeDescriptionTab(const DescriptionFields& fields, Settings& settings) {
  settings[setting::kVendor] = fields.vendor;
  settings[setting::kProgramName] = fields.programName;
  settings[setting::kVersion] = fields.version;
  settings[setting::kDefaultInstallFolder] = fields.defaultInstallFolder;
  settings[setting::kWebSite] = fields.webSite;
  settings[setting::kLicence] = fields.licence;
  settings[setting::kDescription] = fields.description;
}

void loadDescriptionTab(const Settings& settings, DescriptionFields& fields) {
  fields.vendor = settings[setting::kVendor];
  fields.programName = settings[setting::kProgramName];
  fields.version = settings[setting::kVersion];
  fields.defaultInstallFolder = settings[setting::kDefaultInstallFolder];
  fields.licence = memoText(settings[setting::kLicence]);
  fields.description = memoText(settings[setting::kDescription]);
  fields.webSite = settings[setting::kWebSite];
}

bool& PropertiesFields::box(int flagNumber) {
  if (flagNumber < 1 || flagNumber > flag::kCount) {
    throw std::out_of_range("option flag " + std::to_string(flagNumber) + " does not exist");
  }
  return checkBoxes[static_cast<std::size_t>(flagNumber - 1)];
}

bool PropertiesFields::box(int flagNumber) const {
  return const_cast<PropertiesFields*>(this)->box(flagNumber);
}

namespace {

// An option that needs a path counts only when its path field is filled; otherwise it is
// dropped silently, flag and path alike.
void storeOptionWithPath(const PropertiesFields& fields, int flagNumber, const std::string& path,
                         int settingNumber, Settings& settings) {
  if (!fields.box(flagNumber) || path.empty()) return;
  settings[setting::kFlags] += flagToken(flagNumber);
  settings[settingNumber] = path;
}

void storeOptionAlone(const PropertiesFields& fields, int flagNumber, Settings& settings) {
  if (fields.box(flagNumber)) settings[setting::kFlags] += flagToken(flagNumber);
}

std::string pathIfFlagged(const Settings& settings, int flagNumber, int settingNumber) {
  return hasFlag(settings[setting::kFlags], flagNumber) ? settings[settingNumber] : std::string();
}

}  // namespace

void storePropertiesTab(const PropertiesFields& fields, Settings& settings) {
  const bool levelShown = fields.compressionIndex >= 0 &&
                          fields.compressionIndex < static_cast<int>(kCompressionLevelNames.size());
  settings[setting::kCompression] =
      levelShown ? std::string(kCompressionLevelNames[fields.compressionIndex]) : std::string();

  for (int number = setting::kFlags; number <= setting::kSetupWindowPicture; ++number) {
    settings[number].clear();
  }

  // Ascending flag order: readers only search for tokens, but the order is part of the files.
  storeOptionAlone(fields, flag::kWindowsXp, settings);
  storeOptionAlone(fields, flag::kWindowsServer2003, settings);
  if (fields.box(flag::kUninstall) && !fields.uninstallFolder.empty()) {
    settings[setting::kFlags] += flagToken(flag::kUninstall);
    settings[setting::kUninstallFolder] = fields.uninstallFolder;
    settings[setting::kUninstallShortcutFolder] = fields.uninstallShortcutFolder;
  }
  storeOptionAlone(fields, flag::kWindowsVista, settings);
  storeOptionAlone(fields, flag::kConfirmDesktopShortcuts, settings);
  storeOptionAlone(fields, flag::kConfirmStartMenuShortcuts, settings);
  storeOptionWithPath(fields, flag::kRunProgram, fields.programToStart, setting::kProgramToStart,
                      settings);
  storeOptionAlone(fields, flag::kConfirmRunProgram, settings);
  storeOptionWithPath(fields, flag::kFullScreenPicture, fields.fullScreenPicture,
                      setting::kFullScreenPicture, settings);
  storeOptionWithPath(fields, flag::kMusic, fields.music, setting::kMusic, settings);
  storeOptionWithPath(fields, flag::kSetupWindowPicture, fields.setupWindowPicture,
                      setting::kSetupWindowPicture, settings);
}

bool loadPropertiesTab(const Settings& settings, PropertiesFields& fields) {
  // Every name is tested and the last one found wins; with none found the list keeps showing
  // what it showed before.
  const std::string& level = settings[setting::kCompression];
  for (std::size_t item = 0; item < kCompressionLevelNames.size(); ++item) {
    if (level.find(kCompressionLevelNames[item]) != std::string::npos) {
      fields.compressionIndex = static_cast<int>(item);
    }
  }

  // Unticking "Запуск программы" also unticks its confirmation box in the window, but that box
  // is set from its own token right afterwards, so the end state is the token's either way.
  bool anyBoxChanged = false;
  for (int number = 1; number <= flag::kCount; ++number) {
    const bool ticked = hasFlag(settings[setting::kFlags], number);
    if (fields.box(number) != ticked) anyBoxChanged = true;
    fields.box(number) = ticked;
  }

  const bool uninstall = hasFlag(settings[setting::kFlags], flag::kUninstall);
  fields.uninstallFolder = uninstall ? settings[setting::kUninstallFolder] : std::string();
  fields.uninstallShortcutFolder =
      uninstall ? settings[setting::kUninstallShortcutFolder] : std::string();
  fields.programToStart = pathIfFlagged(settings, flag::kRunProgram, setting::kProgramToStart);
  fields.fullScreenPicture =
      pathIfFlagged(settings, flag::kFullScreenPicture, setting::kFullScreenPicture);
  fields.music = pathIfFlagged(settings, flag::kMusic, setting::kMusic);
  fields.setupWindowPicture =
      pathIfFlagged(settings, flag::kSetupWindowPicture, setting::kSetupWindowPicture);
  return anyBoxChanged;
}

}  // namespace qm::editor
