#pragma once
// Package folders for the setup engines' tests, written with the package module's own writer and
// compressor, onto any machine (the in-memory one natively, the real one under Wine).

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "base/sha256.h"
#include "package/compression.h"
#include "package/installation_settings.h"
#include "package/program_payload.h"
#include "package/setup_info.h"
#include "platform/system.h"
#include "tests/support/tiny_program.h"

namespace qm::setup::testing {

using package::CompressionLevel;
using package::Flag;
using package::flagsText;
using package::Setting;

// A writer that appends to a string it does not own.
class AppendingWriter : public ByteWriter {
 public:
  explicit AppendingWriter(std::string& bytes) : bytes_(bytes) {}
  void write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  void close() override {}

 private:
  std::string& bytes_;
};

class SilentProgress : public package::StreamProgress {
 public:
  void showStep(std::string_view) override {}
  void showProgress(std::uint64_t, std::uint64_t) override {}
  void processPendingMessages() override {}
};

// A package: settings, records in order, registry keys with their values.
class TestPackage {
 public:
  TestPackage() {
    settings[Setting::ProgramName] = "Мой продукт";
    settings[Setting::ProgramVersion] = "1.0";
    settings[Setting::DefaultInstallFolder] = "%Windows Disk%\\Program Files\\App";
    settings[Setting::Compression] = "Нет";
    settings[Setting::Flags] = flagsText({Flag::WindowsXp});
  }

  std::string& setting(Setting setting) { return settings[setting]; }

  TestPackage& file(std::string targetPath, std::string content) {
    records_.push_back({std::move(targetPath), std::move(content), false, std::nullopt, std::nullopt});
    return *this;
  }
  // A duplicate record: a file whose content is the size bytes at offset of the data.
  TestPackage& duplicate(std::string targetPath, std::uint64_t size, std::uint64_t offset) {
    records_.push_back({std::move(targetPath), {}, false, size, offset});
    return *this;
  }
  // Declares a size other than the content's length (a data file that ends early).
  TestPackage& fileWithSize(std::string targetPath, std::string content, std::uint64_t size) {
    records_.push_back({std::move(targetPath), std::move(content), false, size, std::nullopt});
    return *this;
  }
  TestPackage& shortcut(const std::string& target, const std::string& name,
                        const std::string& folder, const std::string& arguments = {},
                        const std::string& description = {}) {
    const std::string marker = "?link?";
    records_.push_back({marker + target + marker + name + marker + folder + marker + arguments +
                            marker + description + marker,
                        {},
                        true,
                        std::nullopt,
                        std::nullopt});
    return *this;
  }
  // keyPath as the editor writes it: "HKEY_CURRENT_USER\Software\Vendor\".
  TestPackage& key(std::string keyPath) {
    keys_.push_back({std::move(keyPath), {}});
    return *this;
  }
  TestPackage& value(const std::string& type, const std::string& name, const std::string& data) {
    if (keys_.empty()) throw std::logic_error("a value needs a key first");
    keys_.back().values.push_back("?reg?" + type + "?reg?" + name + "?reg?" + data + "?reg?");
    return *this;
  }

  // The data's length: duplicates take none of it.
  std::uint64_t totalSize() const {
    std::uint64_t total = 0;
    for (const Record& record : records_) {
      if (!record.repeatedOffset) total += record.size();
    }
    return total;
  }

  std::string setupInfo() const {
    StringWriter out;
    package::SetupInfoWriter writer(out);
    bool extended = settings[Setting::Compression] == package::compressionLevelName(CompressionLevel::Ultra);
    for (const Record& record : records_) extended |= record.repeatedOffset.has_value();
    writer.writeHeader(settings, extended ? package::SetupInfoFormat::extended : package::SetupInfoFormat::original);
    writer.beginRecords();
    for (const Record& record : records_) {
      if (record.isShortcut) {
        writer.writeShortcutRecord(record.name);
      } else if (record.repeatedOffset) {
        writer.writeDuplicateRecord(record.name, record.size(), *record.repeatedOffset);
      } else {
        writer.writeFileRecord(record.name, record.size());
      }
    }
    writer.writeTotalSize(totalSize());
    writer.beginRegistry();
    for (const Key& key : keys_) {
      writer.writeKey(key.path);
      for (const std::string& value : key.values) writer.writeValue(value);
    }
    return out.bytes();
  }

  // The concatenated contents, stored or as one zlib stream as setting 8 says.
  std::string dataFile() const {
    std::string data;
    for (const Record& record : records_) data += record.content;
    // A text that names no level is packed at the highest.
    const std::optional<CompressionLevel> level =
        package::compressionLevelNamed(settings[Setting::Compression]);
    if (level == CompressionLevel::None) return data;
    std::string compressed;
    package::StreamFiles files;
    files.openInput = [&data] { return std::make_unique<StringReader>(data); };
    files.inputSize = data.size();
    files.openOutput = [&compressed] { return std::make_unique<AppendingWriter>(compressed); };
    SilentProgress progress;
    if (!package::compressFile(files, level.value_or(CompressionLevel::Maximum), progress)) {
      throw std::runtime_error("the test package could not be compressed");
    }
    return compressed;
  }

  // Writes "setup.info" and "setup.pak" into the folder.
  void writeTo(platform::System& system, const std::string& folder) const {
    if (!platform::writeWholeFile(system, platform::joinPath(folder, "setup.info"), setupInfo()) ||
        !platform::writeWholeFile(system, platform::joinPath(folder, "setup.pak"), dataFile())) {
      throw std::runtime_error("the test package could not be written to " + folder);
    }
  }

  // The package as the packer leaves it: "setup.info", "setup.pak" and the extra files (a
  // picture, the music) in the folder, and a "setup.exe" that carries their digests.
  void writeCheckedTo(platform::System& system, const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& extraFiles = {}) const {
    writeTo(system, folder);
    std::vector<std::pair<std::string, std::string>> files = {{"setup.info", setupInfo()},
                                                              {"setup.pak", dataFile()}};
    files.insert(files.end(), extraFiles.begin(), extraFiles.end());
    for (const auto& [name, content] : files) {
      if (!platform::writeWholeFile(system, platform::joinPath(folder, name), content)) {
        throw std::runtime_error("the test package could not be written to " + folder);
      }
    }
    writeProgram(system, folder, programCarrying(files, package::Placement::beside));
  }

  // The package as one setup.exe that carries setup.info, setup.pak and the extra files (an
  // "Uninstall.exe" among them is the signed uninstaller); nothing else is written.
  void writeOneFileTo(platform::System& system, const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& extraFiles = {}) const {
    std::vector<std::pair<std::string, std::string>> files = {{"setup.info", setupInfo()},
                                                              {"setup.pak", dataFile()}};
    files.insert(files.end(), extraFiles.begin(), extraFiles.end());
    writeProgram(system, folder, programCarrying(files, package::Placement::inside));
  }

  // The tests' Windows program with the table of the files, placed beside it or carried after
  // the table.
  static std::string programCarrying(const std::vector<std::pair<std::string, std::string>>& files,
                                     package::Placement placement) {
    std::vector<package::PayloadFile> table;
    for (const auto& [name, content] : files) {
      table.push_back({name, placement, 0, content.size(), sha256Of(content)});
    }
    std::string carried;
    if (placement == package::Placement::inside) {
      std::uint64_t offset = package::payloadTableSize(table);
      for (std::size_t i = 0; i < files.size(); ++i) {
        table[i].offset = offset;
        offset += files[i].second.size();
        carried += files[i].second;
      }
    }
    return qm::testing::tinyWindowsProgram() + package::payloadTable(table) + carried;
  }

  package::InstallationSettings settings;

 private:
  static void writeProgram(platform::System& system, const std::string& folder, const std::string& program) {
    if (!system.folderExists(folder)) system.createFolder(folder);
    if (!platform::writeWholeFile(system, platform::joinPath(folder, "setup.exe"), program)) {
      throw std::runtime_error("the test program could not be written to " + folder);
    }
  }

  struct Record {
    std::string name;
    std::string content;
    bool isShortcut = false;
    std::optional<std::uint64_t> declaredSize;
    std::optional<std::uint64_t> repeatedOffset;
    std::uint64_t size() const { return declaredSize.value_or(content.size()); }
  };
  struct Key {
    std::string path;
    std::vector<std::string> values;
  };
  std::vector<Record> records_;
  std::vector<Key> keys_;
};

}  // namespace qm::setup::testing
