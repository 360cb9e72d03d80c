#pragma once
// The fifteen installation settings: the project-wide texts that the editor edits, saves in the
// project file and packs into "setup.info", and that the setup program reads back to steer its
// wizard and its install. This module is the one place that knows what they mean: their
// numbers, the option flags of setting 9 and how a flag is spelled there, the compression levels
// of setting 8, the default installation folder, and the Windows version each system flag
// accepts. Both file formats write setting N behind the tag "[N]="; the tag itself belongs to
// each format's own module.
//
// Values are UTF-8 text, any length; the licence and the description hold several lines.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::package {

// A setting by the number every file gives it.
enum class Setting {
  Vendor = 1,
  ProgramName = 2,
  ProgramVersion = 3,
  DefaultInstallFolder = 4,
  Licence = 5,
  Description = 6,
  WebSite = 7,
  Compression = 8,
  Flags = 9,
  ProgramToStart = 10,
  UninstallFolder = 11,
  UninstallShortcutFolder = 12,
  FullScreenPicture = 13,
  Music = 14,
  SetupWindowPicture = 15,
};

inline constexpr int kSettingCount = 15;

constexpr int settingNumber(Setting setting) { return static_cast<int>(setting); }
// The setting with this number; nothing for a number outside 1 to 15.
std::optional<Setting> settingNumbered(int number);
// Whether the value is a text of several lines (the licence and the description).
constexpr bool isMultiLine(Setting setting) {
  return setting == Setting::Licence || setting == Setting::Description;
}

// Every setting in the order of its number, the order in which the files list them.
inline constexpr std::array<Setting, kSettingCount> kAllSettings = {
    Setting::Vendor,         Setting::ProgramName,     Setting::ProgramVersion,
    Setting::DefaultInstallFolder, Setting::Licence,   Setting::Description,
    Setting::WebSite,        Setting::Compression,     Setting::Flags,
    Setting::ProgramToStart, Setting::UninstallFolder, Setting::UninstallShortcutFolder,
    Setting::FullScreenPicture, Setting::Music,        Setting::SetupWindowPicture,
};

// --- Option flags (setting 9) --------------------------------------------------------------------

// An option of setting 9, by its number; the Properties tab has one check box for each.
enum class Flag {
  WindowsXp = 1,
  WindowsServer2003 = 2,
  Uninstall = 3,
  WindowsVista = 4,
  ConfirmDesktopShortcuts = 5,
  ConfirmStartMenuShortcuts = 6,
  RunProgram = 7,
  ConfirmRunProgram = 8,
  FullScreenPicture = 9,
  Music = 10,
  SetupWindowPicture = 11,
  // The newer systems came after the eleven options above; their tokens never occur in files
  // written before them, so those files read and behave as they always did.
  Windows7 = 12,
  Windows8 = 13,
  Windows81 = 14,
  Windows10 = 15,
  Windows11 = 16,
  // The package is one setup.exe that carries its files, rather than a folder of them.
  OneFile = 17,
};

inline constexpr int kFlagCount = 17;

constexpr int flagNumber(Flag flag) { return static_cast<int>(flag); }
// The flag with this number; nothing for a number outside 1 to 17.
std::optional<Flag> flagNumbered(int number);

// Every flag in the order of its number, the order in which setting 9 lists them.
inline constexpr std::array<Flag, kFlagCount> kAllFlags = {
    Flag::WindowsXp,    Flag::WindowsServer2003,       Flag::Uninstall,
    Flag::WindowsVista, Flag::ConfirmDesktopShortcuts, Flag::ConfirmStartMenuShortcuts,
    Flag::RunProgram,   Flag::ConfirmRunProgram,       Flag::FullScreenPicture,
    Flag::Music,        Flag::SetupWindowPicture,      Flag::Windows7,
    Flag::Windows8,     Flag::Windows81,               Flag::Windows10,
    Flag::Windows11,    Flag::OneFile,
};

// The flags that name a supported Windows; a package is installed only on a system one of them
// accepts.
inline constexpr std::array<Flag, 8> kSystemFlags = {
    Flag::WindowsXp, Flag::WindowsServer2003, Flag::WindowsVista, Flag::Windows7,
    Flag::Windows8,  Flag::Windows81,         Flag::Windows10,    Flag::Windows11};

// How setting 9 spells a flag: a dot, its number in decimal, a dot (".10.").
std::string flagToken(Flag flag);
// Setting 9 for the given flags: their tokens in ascending order, each once, nothing between.
std::string flagsText(std::span<const Flag> flags);
std::string flagsText(std::initializer_list<Flag> flags);
// Whether setting 9 holds the flag. A plain search for its token anywhere in the text, as every
// reader has always done: no token can occur inside another or across the seam of two, so it is
// exact for what the editor writes, and any other text reads as it always did.
bool hasFlag(std::string_view flags, Flag flag);

// A Windows version as major and minor number, and the build where it matters: Windows 10 and
// Windows 11 are both 10.0 and differ only by their build.
struct WindowsVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
  friend bool operator==(const WindowsVersion&, const WindowsVersion&) = default;
};

// The first build of Windows 11; every earlier 10.0 build is Windows 10.
inline constexpr int kFirstWindows11Build = 22000;

// The Windows version a system flag names, by major and minor number: Windows XP 5.1, Windows
// Server 2003 (and XP x64) 5.2, Vista 6.0, 7 6.1, 8 6.2, 8.1 6.3, 10 and 11 10.0 (11 with the
// build where it begins). Nothing for the other flags.
std::optional<WindowsVersion> windowsVersionOf(Flag flag);
// Whether the flag accepts the running Windows: the same major and minor number and, for 10.0,
// a build on the flag's side of kFirstWindows11Build; the newest system's flag (Windows 11) also
// accepts every later version. False for every flag that names no system.
bool flagAcceptsWindows(Flag flag, WindowsVersion running);

// --- Compression (setting 8) ---------------------------------------------------------------------

// The levels in the order of the editor's compression list; the value is the item's place there
// and the packer's level number. "Ультра" came after the first four: a setting 8 that names it
// never occurs in files written before it.
enum class CompressionLevel { None = 0, Minimum = 1, Medium = 2, Maximum = 3, Ultra = 4 };

inline constexpr std::array<CompressionLevel, 5> kCompressionLevels = {
    CompressionLevel::None, CompressionLevel::Minimum, CompressionLevel::Medium,
    CompressionLevel::Maximum, CompressionLevel::Ultra};

// The level's name, which is setting 8's text: "Нет", "Минимум", "Среднее", "Максимум",
// "Ультра". Empty for a value outside the levels.
std::string_view compressionLevelName(CompressionLevel level);
// The level whose name is exactly the text; nothing for any other text, the empty one included.
std::optional<CompressionLevel> compressionLevelNamed(std::string_view name);
// Whether this version can pack a package whose setting 8 is the text: an empty text (packed
// stored, as it always was) or exactly a level's name. Any other text is a level of another
// version, and packing it at some other level would give the author a package they did not ask
// for.
bool isKnownCompressionSetting(std::string_view compressionSetting);

// How the data file is written: as it is, as one zlib stream, or as one xz stream of LZMA2
// blocks (package/compression.h).
enum class DataCodec { stored, zlib, lzma2 };

// The codec a level packs with.
DataCodec dataCodecOf(CompressionLevel level);
// The zlib level the packer compresses with: 0, 1, zlib's default (which it runs as 6), 9.
// Nothing for a level that is not packed with zlib, and for a value outside the levels.
std::optional<int> zlibLevel(CompressionLevel level);
// How the setup program reads setting 8: the data file is stored only when the setting is
// exactly "Нет"; anything else, an empty text too, means it must be decompressed first.
bool isCompressed(std::string_view compressionSetting);
// The codec the setup program decompresses with: stored for exactly "Нет", LZMA2 for exactly
// "Ультра", zlib for any other text, as setup programs have always read it.
DataCodec dataCodecOfSetting(std::string_view compressionSetting);

// --- Defaults and the settings themselves --------------------------------------------------------

// Setting 4 of a new project.
inline constexpr std::string_view kDefaultInstallFolder = "%Windows Disk%\\Program Files";

class InstallationSettings {
 public:
  // Every setting empty: what a package holds before its settings are read.
  InstallationSettings() = default;
  // A new project's settings: every one empty except the default installation folder.
  static InstallationSettings defaults();

  std::string& operator[](Setting setting) { return values_.at(slot(setting)); }
  const std::string& operator[](Setting setting) const { return values_.at(slot(setting)); }
  // Whether setting 9 holds the flag (see hasFlag).
  bool has(Flag flag) const { return hasFlag((*this)[Setting::Flags], flag); }

  friend bool operator==(const InstallationSettings&, const InstallationSettings&) = default;

 private:
  static constexpr std::size_t slot(Setting setting) {
    return static_cast<std::size_t>(settingNumber(setting) - 1);
  }

  std::array<std::string, kSettingCount> values_;
};

}  // namespace qm::package
