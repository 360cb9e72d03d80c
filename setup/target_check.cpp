#include "setup/target_check.h"

#include <algorithm>
#include <limits>

#include "package/install_targets.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"

namespace qm::setup {

std::optional<std::string> unsafeTargetRefusal(platform::System& system, const std::string& setupInfo) {
  return checkPackageRecords(system, setupInfo).refusal;
}

PackageRecordsCheck checkPackageRecords(platform::System& system, const std::string& setupInfo) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  PackageRecordsCheck check;
  const std::unique_ptr<ByteReader> file = platform::openFileReader(system, setupInfo);
  if (!file) return check;
  try {
    package::InstallReading reading(*file);
    reading.start();
    while (const std::optional<package::PackageRecord> record = reading.nextRecord()) {
      if (const auto unsafe = package::unsafeTargetOf(record->name)) {
        check.refusal = "Пакет нельзя установить: " + package::unsafeTargetText(*unsafe) +
                        ", установка прервана!";
        return check;
      }
      if (record->isDuplicate()) check.repeatedBytes += std::min(record->size, kLargest - check.repeatedBytes);
    }
  } catch (const package::SetupInfoError& error) {
    // A duplicate record that reaches past the data before it: no later pass reads the records,
    // and the install step would stop in the middle of the files. Any other damage: the passes
    // of start-up that follow say what is wrong with it, and the install step stops where this
    // check stopped, after the records it has seen.
    if (error.kind() == package::SetupInfoFault::badRepeat) {
      check.refusal = std::string(error.what()) + ", установка прервана!";
    }
  }
  return check;
}

}  // namespace qm::setup
