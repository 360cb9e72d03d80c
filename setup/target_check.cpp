#include "setup/target_check.h"

#include "package/install_targets.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"

namespace qm::setup {

std::optional<std::string> unsafeTargetRefusal(platform::System& system, const std::string& setupInfo) {
  const std::unique_ptr<ByteReader> file = platform::openFileReader(system, setupInfo);
  if (!file) return std::nullopt;
  try {
    package::InstallReading reading(*file);
    reading.start();
    while (const std::optional<package::PackageRecord> record = reading.nextRecord()) {
      if (const auto unsafe = package::unsafeTargetOf(record->name)) {
        return "Пакет нельзя установить: " + package::unsafeTargetText(*unsafe) +
               ", установка прервана!";
      }
    }
  } catch (const package::SetupInfoError&) {
    // A damaged file: the passes of start-up that follow say what is wrong with it, and the
    // install step stops where this check stopped, after the records it has seen.
  }
  return std::nullopt;
}

}  // namespace qm::setup
