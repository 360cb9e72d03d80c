// Feeds arbitrary bytes to every reading pass of "setup.info", with small limits and with the
// real ones. Whatever was read in full is written again and must read back the same, and every
// file record that the check of install targets accepts must stay inside the installation folder
// it is placed behind. Any crash,
// sanitizer report, exception other than a damaged-file report, or runaway time or memory is a
// finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/windows_path.h"
#include "package/install_targets.h"
#include "package/setup_info.h"

namespace {

using namespace qm::package;

struct Contents {
  InstallationSettings settings;
  std::vector<PackageRecord> records;
  std::vector<RegistryLine> registry;
};

void check(bool condition) {
  if (!condition) std::abort();
}

OpenSetupInfo opener(std::string_view bytes) {
  return [bytes] { return std::make_unique<qm::StringReader>(std::string(bytes)); };
}

// Runs every start-up pass in the setup program's order, each on its own so that a damaged
// file reported by one still lets the others run.
void readAtStart(std::string_view bytes, const SetupInfoLimits& limits) {
  StartupReading reading(opener(bytes), limits);
  (void)reading.versionAccepted();
  try {
    const TotalSize total = reading.totalSize();
    check(total.bytes <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  } catch (const SetupInfoError&) {
  }
  try {
    (void)reading.compressionSetting();
  } catch (const SetupInfoError&) {
  }
  try {
    (void)reading.recordLineCount();
  } catch (const SetupInfoError&) {
  }
  try {
    (void)reading.settings();
  } catch (const SetupInfoError&) {
  }
}

// The settings and the whole install pass; nothing when the file is damaged.
std::unique_ptr<Contents> readInFull(std::string_view bytes, const SetupInfoLimits& limits) {
  auto contents = std::make_unique<Contents>();
  try {
    contents->settings = StartupReading(opener(bytes), limits).settings().values;
    qm::StringReader file{std::string(bytes)};
    InstallReading reading(file, limits);
    reading.start();
    while (auto record = reading.nextRecord()) {
      check(record->name.size() <= 3 * limits.maximumLineBytes);  // UTF-8 of a limited line
      contents->records.push_back(std::move(*record));
    }
    while (auto line = reading.nextRegistryLine()) contents->registry.push_back(std::move(*line));
  } catch (const SetupInfoError&) {
    return nullptr;
  }
  return contents;
}

// The file the pack engine would write for the contents; total is the sum of the sizes, or
// nothing when that sum is beyond what a total size may be.
std::string written(const Contents& contents, std::optional<std::uint64_t>& total) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  qm::StringWriter out;
  SetupInfoWriter writer(out);
  writer.writeHeader(contents.settings);
  writer.beginRecords();
  std::uint64_t sum = 0;
  bool inRange = true;
  for (const PackageRecord& record : contents.records) {
    if (record.isShortcut()) {
      writer.writeShortcutRecord(record.name);
    } else {
      writer.writeFileRecord(record.name, record.size);
      if (record.size > kLargest - sum) inRange = false;
      if (inRange) sum += record.size;
    }
  }
  total = inRange ? std::optional<std::uint64_t>(sum) : std::nullopt;
  writer.writeTotalSize(sum);
  writer.beginRegistry();
  for (const RegistryLine& line : contents.registry) {
    if (const auto* key = std::get_if<RegistryKeyLine>(&line)) {
      writer.writeKey(key->rootName + "\\" + key->subkeyPath + "\\");
    } else {
      const auto& value = std::get<RegistryValueLine>(line);
      writer.writeValue("?reg?" + value.type + "?reg?" + value.name + "?reg?" + value.data + "?reg?");
    }
  }
  return out.bytes();
}

bool sameRegistry(const std::vector<RegistryLine>& a, const std::vector<RegistryLine>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (a[index].index() != b[index].index()) return false;
    if (const auto* key = std::get_if<RegistryKeyLine>(&a[index])) {
      const auto& other = std::get<RegistryKeyLine>(b[index]);
      if (key->rootName != other.rootName || key->subkeyPath != other.subkeyPath) return false;
    } else {
      const auto& value = std::get<RegistryValueLine>(a[index]);
      const auto& other = std::get<RegistryValueLine>(b[index]);
      if (value.type != other.type || value.name != other.name || value.data != other.data) return false;
    }
  }
  return true;
}

// A value field read up to the end of its line, because its closing "?reg?" was missing, may
// end in "?reg"; written again with its closing marker it would end earlier. Entries that the
// editor makes never hold such a field.
bool writableAgain(const std::vector<RegistryLine>& registry) {
  for (const RegistryLine& line : registry) {
    if (const auto* value = std::get_if<RegistryValueLine>(&line)) {
      for (const std::string* field : {&value->type, &value->name, &value->data}) {
        if (field->ends_with("?reg")) return false;
      }
    }
  }
  return true;
}

// A file record without a token that the check accepts lies below the installation folder, as
// the setup program places it.
void checkTargets(const Contents& contents) {
  const auto installFolder = qm::paths::WindowsPath::parse("C:\\Program Files\\App");
  for (const PackageRecord& record : contents.records) {
    if (record.isShortcut() || record.name.find('%') != std::string::npos) {
      (void)unsafeTargetOf(record.name);
      continue;
    }
    if (unsafeTargetOf(record.name)) continue;
    const auto placed =
        qm::paths::WindowsPath::parse("C:\\Program Files\\App\\" + record.name).resolvedAgainst(installFolder);
    check(placed && installFolder.contains(*placed) && !installFolder.sameAs(*placed));
  }
}

void roundTrip(const Contents& contents) {
  std::optional<std::uint64_t> total;
  const std::string bytes = written(contents, total);
  const std::unique_ptr<Contents> again = readInFull(bytes, SetupInfoLimits{});
  check(again != nullptr);
  check(again->settings == contents.settings);
  check(again->records.size() == contents.records.size());
  for (std::size_t index = 0; index < contents.records.size(); ++index) {
    check(again->records[index].name == contents.records[index].name);
    check(again->records[index].size == contents.records[index].size);
  }
  if (writableAgain(contents.registry)) check(sameRegistry(again->registry, contents.registry));

  StartupReading reading(opener(bytes));
  check(reading.versionAccepted());
  check(reading.compressionSetting() == contents.settings[Setting::Compression]);
  check(reading.recordLineCount() == 2 * contents.records.size() + 2);
  if (total) check(reading.totalSize().bytes == *total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SetupInfoLimits small{.maximumLineBytes = 64, .maximumTextBytes = 1024};
  readAtStart(bytes, small);
  readAtStart(bytes, SetupInfoLimits{});
  (void)readInFull(bytes, small);
  if (const std::unique_ptr<Contents> contents = readInFull(bytes, SetupInfoLimits{})) {
    checkTargets(*contents);
    roundTrip(*contents);
  }
  return 0;
}
