#pragma once
// The keywords of "setup.info". Private to the setup.info module (its writer and its readers);
// nothing else includes this file.

#include <string>
#include <string_view>

#include "package/installation_settings.h"

namespace qm::package::keywords {

inline constexpr std::string_view kVersionLine = "[version]=Quillmaker 1.2.2";
// The version line of a package that uses what came after it: LZMA2 data or duplicate records.
// Of the same length as the first, so that a reader of either takes no more of a first line.
inline constexpr std::string_view kExtendedVersionLine = "[version]=Quillmaker 1.3.0";
inline constexpr std::string_view kSettingsSection = "[installinfo]";
inline constexpr std::string_view kFilesSection = "[filesinfo]";
inline constexpr std::string_view kNameTag = "[Name]=";
inline constexpr std::string_view kSizeTag = "[Size]=";
// The second line of a duplicate record: the file's size, "@" and the offset in the uncompressed
// data of the earlier file whose bytes it repeats.
inline constexpr std::string_view kRepeatTag = "[Same]=";
inline constexpr char kRepeatSeparator = '@';
// The writer's tag; the install pass ends the records at any line beginning with its first ten
// characters, while the start-up pass looks for all eleven.
inline constexpr std::string_view kTotalSizeTag = "[summsize]=";
inline constexpr std::string_view kTotalSizeMark = "[summsize]";
inline constexpr std::string_view kRegistrySection = "[reginfo]";
inline constexpr std::string_view kKeyTag = "[Key]=";
inline constexpr std::string_view kValueTag = "[Value]=";
inline constexpr std::string_view kShortcutMarker = "?link?";
inline constexpr std::string_view kValueMarker = "?reg?";
inline constexpr std::string_view kLineEnd = "\r\n";

// "[N]=" for setting N.
inline std::string settingTag(Setting setting) {
  std::string tag = "[";
  tag += std::to_string(settingNumber(setting));
  tag += "]=";
  return tag;
}

}  // namespace qm::package::keywords
