#pragma once
// The start-up check that a package installs only where it may: every record of "setup.info"
// (files and shortcuts) is held to package/install_targets.h before anything is unpacked or
// written, so that a package made by hand cannot write outside the installation folder and the
// folders its tokens name.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system.h"

namespace qm::setup {

// The message that refuses the package whose "setup.info" is at the path ("... установка
// прервана!") for the first record naming an unsafe place; nothing when every record is safe. Damage that the reader
// meets ends the check without a message: the start-up passes after it report it, and the
// install step never reads past it.
std::optional<std::string> unsafeTargetRefusal(platform::System& system, const std::string& setupInfo);

// What the start-up learns from the records of "setup.info" before anything is unpacked.
struct PackageRecordsCheck {
  // The refusal for the first record naming an unsafe place or, for a duplicate record whose
  // bytes do not lie in the data before it, the reader's message for that damage ("...
  // установка прервана!"); nothing when the package may be installed.
  std::optional<std::string> refusal;
  // The bytes the duplicate records install on top of the data file's own (at most the largest
  // signed 64-bit number): the installation needs room for both.
  std::uint64_t repeatedBytes = 0;
};

// The check of unsafeTargetRefusal, which also sums up and checks the duplicate records.
PackageRecordsCheck checkPackageRecords(platform::System& system, const std::string& setupInfo);

}  // namespace qm::setup
