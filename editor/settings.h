#pragma once
// The fifteen installation settings of a project, numbered 1 to 15 as in every file that holds
// them, and the rules that copy them to and from the Description and Properties tabs.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm::editor {

namespace setting {
inline constexpr int kVendor = 1;
inline constexpr int kProgramName = 2;
inline constexpr int kVersion = 3;
inline constexpr int kDefaultInstallFolder = 4;
inline constexpr int kLicence = 5;
inline constexpr int kDescription = 6;
inline constexpr int kWebSite = 7;
inline constexpr int kCompression = 8;
inline constexpr int kFlags = 9;
inline constexpr int kProgramToStart = 10;
inline constexpr int kUninstallFolder = 11;
inline constexpr int kUninstallShortcutFolder = 12;
inline constexpr int kFullScreenPicture = 13;
inline constexpr int kMusic = 14;
inline constexpr int kSetupWindowPicture = 15;
}  // namespace setting

// Option flags of setting 9, also the numbers of the Properties tab's check boxes.
namespace flag {
inline constexpr int kWindowsXp = 1;
inline constexpr int kWindowsServer2003 = 2;
inline constexpr int kUninstall = 3;
inline constexpr int kWindowsVista = 4;
inline constexpr int kConfirmDesktopShortcuts = 5;
inline constexpr int kConfirmStartMenuShortcuts = 6;
inline constexpr int kRunProgram = 7;
inline constexpr int kConfirmRunProgram = 8;
inline constexpr int kFullScreenPicture = 9;
inline constexpr int kMusic = 10;
inline constexpr int kSetupWindowPicture = 11;
inline constexpr int kCount = 11;
}  // namespace flag

inline constexpr int kSettingCount = 15;
inline constexpr std::string_view kDefaultInstallFolder = "%Windows Disk%\\Program Files";

// The items of the compression list, in list order.
inline constexpr std::array<std::string_view, 4> kCompressionLevelNames = {"Нет", "Минимум",
                                                                           "Среднее", "Максимум"};

class Settings {
 public:
  Settings() { reset(); }
  // Setting by its number, 1 to 15. Throws std::out_of_range for any other number.
  std::string& operator[](int number);
  const std::string& operator[](int number) const;
  // Every setting empty except the default installation folder.
  void reset();
  bool operator==(const Settings&) const = default;

 private:
  static std::size_t slot(int number);
  std::array<std::string, kSettingCount> values_;
};

// ".N." for flag N.
std::string flagToken(int flagNumber);
// Whether the flags text holds the token of flagNumber (a plain substring test).
bool hasFlag(std::string_view flags, int flagNumber);

// The memo's text for a value: each line followed by CR LF (an empty value has no lines).
// Lines end at CR LF, a lone CR or a lone LF, as a memo splits them.
std::string memoText(std::string_view value);

// --- Description tab -------------------------------------------------------------------------

struct DescriptionFields {
  std::string vendor;                // "Производитель", setting 1
  std::string programName;           // "Название программы", setting 2
  std::string version;               // "Версия", setting 3
  std::string defaultInstallFolder;  // "Папка для установки по-умолчанию", setting 4
  std::string licence;               // memo "Лицензионное соглашение", setting 5
  std::string description;           // memo "Описание программы", setting 6
  std::string webSite;               // "Сайт производителя", setting 7
  bool operator==(const DescriptionFields&) const = default;
};

// TabSheet3Hide: the fields into settings 1 to 7. The caller sets the modified flag.
void storeDescriptionTab(const DescriptionFields& fields, Settings& settings);
// TabSheet3Show: settings 1 to 7 into the fields; the memos show their values as memo text.
void loadDescriptionTab(const Settings& settings, DescriptionFields& fields);

// --- Properties tab --------------------------------------------------------------------------

struct PropertiesFields {
  // Item of the compression list shown (index into kCompressionLevelNames), -1 for none.
  int compressionIndex = 0;
  // The eleven check boxes, in flag order; use box(flagNumber).
  std::array<bool, flag::kCount> checkBoxes{};
  std::string programToStart;           // setting 10
  std::string uninstallFolder;          // setting 11
  std::string uninstallShortcutFolder;  // setting 12
  std::string fullScreenPicture;        // setting 13
  std::string music;                    // setting 14
  std::string setupWindowPicture;       // setting 15

  // Check box of flag 1 to 11. Throws std::out_of_range for any other number.
  bool& box(int flagNumber);
  bool box(int flagNumber) const;
  bool operator==(const PropertiesFields&) const = default;
};

// TabSheet4Hide: the compression level into setting 8, the ticked options into setting 9 and
// their paths into settings 10 to 15. The caller sets the modified flag.
void storePropertiesTab(const PropertiesFields& fields, Settings& settings);
// TabSheet4Show: settings 8 to 15 into the fields. Returns whether any check box changed state;
// on the window such a change runs the box's click handler, which sets the modified flag.
bool loadPropertiesTab(const Settings& settings, PropertiesFields& fields);

}  // namespace qm::editor
