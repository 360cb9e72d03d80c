#pragma once
// The rules that copy the installation settings (package/installation_settings.h) to and from
// the Description and Properties tabs.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "package/installation_settings.h"

namespace qm::editor {

using package::CompressionLevel;
using package::Flag;
using package::InstallationSettings;
using package::Setting;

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

// The fields into settings 1 to 7. The caller sets the modified flag.
void storeDescriptionTab(const DescriptionFields& fields, InstallationSettings& settings);
// Settings 1 to 7 into the fields; the memos show their values as memo text.
void loadDescriptionTab(const InstallationSettings& settings, DescriptionFields& fields);

// --- Properties tab --------------------------------------------------------------------------

struct PropertiesFields {
  // Item of the compression list shown (the place of its level in package::kCompressionLevels),
  // -1 for none.
  int compressionIndex = 0;
  // The option check boxes, in flag order; use box(flag).
  std::array<bool, package::kFlagCount> checkBoxes{};
  std::string programToStart;           // setting 10
  std::string uninstallFolder;          // setting 11
  std::string uninstallShortcutFolder;  // setting 12
  std::string fullScreenPicture;        // setting 13
  std::string music;                    // setting 14
  std::string setupWindowPicture;       // setting 15

  bool& box(Flag flag) { return checkBoxes.at(slot(flag)); }
  bool box(Flag flag) const { return checkBoxes.at(slot(flag)); }
  bool operator==(const PropertiesFields&) const = default;

 private:
  static std::size_t slot(Flag flag) {
    return static_cast<std::size_t>(package::flagNumber(flag) - 1);
  }
};

// The compression level into setting 8, the ticked options into setting 9 and
// their paths into settings 10 to 15. The caller sets the modified flag.
void storePropertiesTab(const PropertiesFields& fields, InstallationSettings& settings);
// Settings 8 to 15 into the fields. Returns whether any check box changed state;
// on the window such a change runs the box's click handler, which sets the modified flag.
bool loadPropertiesTab(const InstallationSettings& settings, PropertiesFields& fields);

}  // namespace qm::editor
