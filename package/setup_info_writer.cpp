/*
 * Writes a package description as tagged lines, section by section, to file_. The methods put
 * their lines together as UTF-8 and hand them to writeLines, the one place here that encodes text
 * and touches the file. Nothing checks the order of calls, so the caller has to begin a section
 * before writing the records that belong in it.
 */
#include <string>
#include <vector>

#include "base/text.h"
#include "package/setup_info.h"
#include "package/setup_info_keywords.h"

namespace qm::package {

using namespace keywords;

void SetupInfoWriter::writeLines(const std::vector<std::string>& utf8Lines) {
  std::string bytes;
  // Lines are converted one by one, but the batch goes out in one write.
  for (const std::string& line : utf8Lines) {
    bytes += text::toCp1251(line);
    bytes += kLineEnd;
  }
  file_.write(bytes.data(), bytes.size());
}

void SetupInfoWriter::writeHeader(const InstallationSettings& settings, SetupInfoFormat format) {
  const std::string_view version = format == SetupInfoFormat::extended ? kExtendedVersionLine : kVersionLine;
  std::vector<std::string> lines = {std::string(version), std::string(kSettingsSection)};
  for (const Setting setting : kAllSettings) {
    lines.push_back(settingTag(setting) + settings[setting]);
  }
  writeLines(lines);
}

void SetupInfoWriter::beginRecords() { writeLines({std::string(kFilesSection)}); }

void SetupInfoWriter::writeFileRecord(std::string_view targetPath, std::uint64_t size) {
  writeLines({std::string(kNameTag).append(targetPath), std::string(kSizeTag) + std::to_string(size)});
}

// The size line stays, as 0, so a shortcut record has the same two-line shape as a file record.
void SetupInfoWriter::writeShortcutRecord(std::string_view shortcutEntry) {
  writeLines({std::string(kNameTag).append(shortcutEntry), std::string(kSizeTag) + "0"});
}

void SetupInfoWriter::writeDuplicateRecord(std::string_view targetPath, std::uint64_t size,
                                           std::uint64_t offset) {
  // Size 500 at offset 1200 becomes the repeat tag, 500, the separator and 1200.
  writeLines({std::string(kNameTag).append(targetPath),
              std::string(kRepeatTag) + std::to_string(size) + kRepeatSeparator + std::to_string(offset)});
}

void SetupInfoWriter::writeTotalSize(std::uint64_t totalSize) {
  writeLines({std::string(kTotalSizeTag) + std::to_string(totalSize)});
}

void SetupInfoWriter::beginRegistry() { writeLines({std::string(kRegistrySection)}); }

void SetupInfoWriter::writeKey(std::string_view keyPath) {
  writeLines({std::string(kKeyTag).append(keyPath)});
}

void SetupInfoWriter::writeValue(std::string_view valueEntry) {
  writeLines({std::string(kValueTag).append(valueEntry)});
}

}  // namespace qm::package
