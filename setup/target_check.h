#pragma once
// The start-up check that a package installs only where it may: every record of "setup.info"
// (files and shortcuts) is held to package/install_targets.h before anything is unpacked or
// written, so that a package made by hand cannot write outside the installation folder and the
// folders its tokens name.

#include <optional>
#include <string>

#include "platform/system.h"

namespace qm::setup {

// The message that refuses the package whose "setup.info" is at the path ("... установка
// прервана!") for the first record naming an unsafe place; nothing when every record is safe. Damage that the reader
// meets ends the check without a message: the start-up passes after it report it, and the
// install step never reads past it.
std::optional<std::string> unsafeTargetRefusal(platform::System& system, const std::string& setupInfo);

}  // namespace qm::setup
