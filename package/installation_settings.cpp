#include "package/installation_settings.h"

#include <zlib.h>

#include <algorithm>

namespace qm::package {
namespace {

struct SystemFlagVersion {
  Flag flag;
  WindowsVersion version;
};

constexpr SystemFlagVersion kSystemFlagVersions[] = {
    {Flag::WindowsXp, {5, 1}},
    {Flag::WindowsServer2003, {5, 2}},
    {Flag::WindowsVista, {6, 0}},
    {Flag::Windows7, {6, 1}},
    {Flag::Windows8, {6, 2}},
    {Flag::Windows81, {6, 3}},
    {Flag::Windows10, {10, 0}},
    {Flag::Windows11, {10, 0, kFirstWindows11Build}},
};

// The names in the order of kCompressionLevels.
constexpr std::array<std::string_view, kCompressionLevels.size()> kCompressionLevelNames = {
    "Нет", "Минимум", "Среднее", "Максимум", "Ультра"};

// "Среднее" leaves the choice to zlib, which runs its default as level 6.
constexpr std::array<std::optional<int>, kCompressionLevels.size()> kZlibLevels = {
    0, 1, Z_DEFAULT_COMPRESSION, 9, std::nullopt};

// The place of a level in the tables above; nothing for a value outside the enumeration.
std::optional<std::size_t> levelPlace(CompressionLevel level) {
  const int place = static_cast<int>(level);
  if (place < 0 || place >= static_cast<int>(kCompressionLevels.size())) return std::nullopt;
  return static_cast<std::size_t>(place);
}

}  // namespace

std::optional<Setting> settingNumbered(int number) {
  if (number < 1 || number > kSettingCount) return std::nullopt;
  return static_cast<Setting>(number);
}

std::optional<Flag> flagNumbered(int number) {
  if (number < 1 || number > kFlagCount) return std::nullopt;
  return static_cast<Flag>(number);
}

std::string flagToken(Flag flag) {
  std::string token(1, '.');
  token += std::to_string(flagNumber(flag));
  token += '.';
  return token;
}

std::string flagsText(std::span<const Flag> flags) {
  // Ascending order is not needed by any reader, but it is what the files have always held.
  std::string text;
  for (const Flag flag : kAllFlags) {
    if (std::find(flags.begin(), flags.end(), flag) != flags.end()) text += flagToken(flag);
  }
  return text;
}

std::string flagsText(std::initializer_list<Flag> flags) {
  return flagsText(std::span<const Flag>(flags.begin(), flags.size()));
}

bool hasFlag(std::string_view flags, Flag flag) {
  return flags.find(flagToken(flag)) != std::string_view::npos;
}

std::optional<WindowsVersion> windowsVersionOf(Flag flag) {
  for (const SystemFlagVersion& system : kSystemFlagVersions) {
    if (system.flag == flag) return system.version;
  }
  return std::nullopt;
}

bool flagAcceptsWindows(Flag flag, WindowsVersion running) {
  // A system after the newest this version knows: what was made for the newest runs on it, as
  // every Windows has run the programs of the one before, and no package has to be made again.
  if (flag == Flag::Windows11 &&
      (running.major > 10 || (running.major == 10 && running.minor > 0))) {
    return true;
  }
  const std::optional<WindowsVersion> named = windowsVersionOf(flag);
  if (!named || named->major != running.major || named->minor != running.minor) return false;
  // Windows 11 kept the version number of Windows 10; only the build tells them apart.
  if (running.major == 10 && running.minor == 0) {
    const bool windows11 = running.build >= kFirstWindows11Build;
    return windows11 == (flag == Flag::Windows11);
  }
  return true;
}

std::string_view compressionLevelName(CompressionLevel level) {
  const std::optional<std::size_t> place = levelPlace(level);
  return place ? kCompressionLevelNames[*place] : std::string_view();
}

std::optional<CompressionLevel> compressionLevelNamed(std::string_view name) {
  for (std::size_t place = 0; place < kCompressionLevels.size(); ++place) {
    if (name == kCompressionLevelNames[place]) return kCompressionLevels[place];
  }
  return std::nullopt;
}

bool isKnownCompressionSetting(std::string_view compressionSetting) {
  return compressionSetting.empty() || compressionLevelNamed(compressionSetting).has_value();
}

DataCodec dataCodecOf(CompressionLevel level) {
  switch (level) {
    case CompressionLevel::None:
      return DataCodec::stored;
    case CompressionLevel::Ultra:
      return DataCodec::lzma2;
    case CompressionLevel::Minimum:
    case CompressionLevel::Medium:
    case CompressionLevel::Maximum:
      break;
  }
  return DataCodec::zlib;
}

std::optional<int> zlibLevel(CompressionLevel level) {
  const std::optional<std::size_t> place = levelPlace(level);
  if (!place) return std::nullopt;
  return kZlibLevels[*place];
}

bool isCompressed(std::string_view compressionSetting) {
  return compressionSetting != compressionLevelName(CompressionLevel::None);
}

DataCodec dataCodecOfSetting(std::string_view compressionSetting) {
  if (!isCompressed(compressionSetting)) return DataCodec::stored;
  if (compressionSetting == compressionLevelName(CompressionLevel::Ultra)) return DataCodec::lzma2;
  return DataCodec::zlib;
}

InstallationSettings InstallationSettings::defaults() {
  InstallationSettings settings;
  settings[Setting::DefaultInstallFolder] = kDefaultInstallFolder;
  return settings;
}

}  // namespace qm::package
