#include "editor/settings.h"

#include <vector>

namespace qm::editor {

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

void storeDescriptionTab(const DescriptionFields& fields, InstallationSettings& settings) {
  settings[Setting::Vendor] = fields.vendor;
  settings[Setting::ProgramName] = fields.programName;
  settings[Setting::ProgramVersion] = fields.version;
  settings[Setting::DefaultInstallFolder] = fields.defaultInstallFolder;
  settings[Setting::WebSite] = fields.webSite;
  settings[Setting::Licence] = fields.licence;
  settings[Setting::Description] = fields.description;
}

void loadDescriptionTab(const InstallationSettings& settings, DescriptionFields& fields) {
  fields.vendor = settings[Setting::Vendor];
  fields.programName = settings[Setting::ProgramName];
  fields.version = settings[Setting::ProgramVersion];
  fields.defaultInstallFolder = settings[Setting::DefaultInstallFolder];
  fields.licence = memoText(settings[Setting::Licence]);
  fields.description = memoText(settings[Setting::Description]);
  fields.webSite = settings[Setting::WebSite];
}

namespace {

// The options that take effect only with a path, and the setting that keeps it. The uninstall
// option also keeps the shortcut folder of setting 12, which may be empty.
struct OptionPath {
  Flag flag;
  Setting setting;
  std::string PropertiesFields::*field;
};

constexpr OptionPath kOptionPaths[] = {
    {Flag::Uninstall, Setting::UninstallFolder, &PropertiesFields::uninstallFolder},
    {Flag::RunProgram, Setting::ProgramToStart, &PropertiesFields::programToStart},
    {Flag::FullScreenPicture, Setting::FullScreenPicture, &PropertiesFields::fullScreenPicture},
    {Flag::Music, Setting::Music, &PropertiesFields::music},
    {Flag::SetupWindowPicture, Setting::SetupWindowPicture, &PropertiesFields::setupWindowPicture},
};

const OptionPath* optionPathOf(Flag flag) {
  for (const OptionPath& option : kOptionPaths) {
    if (option.flag == flag) return &option;
  }
  return nullptr;
}

}  // namespace

void storePropertiesTab(const PropertiesFields& fields, InstallationSettings& settings) {
  // The list's items are the levels in order; with no item shown the setting becomes empty.
  settings[Setting::Compression] =
      package::compressionLevelName(static_cast<CompressionLevel>(fields.compressionIndex));

  // Settings 9 to 15 are the options and their paths: each is set again below only when its
  // option counts.
  for (const Setting setting : package::kAllSettings) {
    if (package::settingNumber(setting) >= package::settingNumber(Setting::Flags)) {
      settings[setting].clear();
    }
  }

  // An option that needs a path counts only when its path field is filled; otherwise it is
  // dropped silently, flag and path alike.
  std::vector<Flag> stored;
  for (const Flag flag : package::kAllFlags) {
    if (!fields.box(flag)) continue;
    if (const OptionPath* option = optionPathOf(flag)) {
      const std::string& path = fields.*option->field;
      if (path.empty()) continue;
      settings[option->setting] = path;
      if (flag == Flag::Uninstall) {
        settings[Setting::UninstallShortcutFolder] = fields.uninstallShortcutFolder;
      }
    }
    stored.push_back(flag);
  }
  settings[Setting::Flags] = package::flagsText(stored);
}

bool loadPropertiesTab(const InstallationSettings& settings, PropertiesFields& fields) {
  // Every name is tested and the last one found wins; with none found the list keeps showing
  // what it showed before.
  const std::string& level = settings[Setting::Compression];
  for (std::size_t item = 0; item < package::kCompressionLevels.size(); ++item) {
    if (level.find(package::compressionLevelName(package::kCompressionLevels[item])) !=
        std::string::npos) {
      fields.compressionIndex = static_cast<int>(item);
    }
  }

  // Unticking "Запуск программы" also unticks its confirmation box in the window, but that box
  // is set from its own token right afterwards, so the end state is the token's either way.
  bool anyBoxChanged = false;
  for (const Flag flag : package::kAllFlags) {
    const bool ticked = settings.has(flag);
    if (fields.box(flag) != ticked) anyBoxChanged = true;
    fields.box(flag) = ticked;
  }

  // An option's path shows only while its flag is set.
  for (const OptionPath& option : kOptionPaths) {
    fields.*option.field = settings.has(option.flag) ? settings[option.setting] : std::string();
  }
  fields.uninstallShortcutFolder = settings.has(Flag::Uninstall)
                                       ? settings[Setting::UninstallShortcutFolder]
                                       : std::string();
  return anyBoxChanged;
}

}  // namespace qm::editor
