#pragma once
// "Uninstall.info", the removal list that the finish step leaves beside the uninstaller: the
// lines of the install log (files, registry values, error notes), then one line per folder that
// the installation made, each ending with "\". A list written before folders were noted has no
// such lines, and its removal then takes away files and values only.

#include <string>
#include <vector>

#include "base/sha256.h"
#include "platform/system.h"

namespace qm::setup {

struct RemovalList {
  // The lines of the install log, error notes included, in their order.
  std::vector<std::string> logLines;
  // The folders the installation made, in the order it made them.
  std::vector<std::string> createdFolders;
  // The SHA-256 of the file's bytes, as read: what the installation's entry must hold.
  Sha256Digest digest{};
};

// Writes the list (text_lines.h: code page 1251 when every line fits, otherwise UTF-8) and
// answers the SHA-256 of the bytes written. Throws TextFileError when it cannot be written.
Sha256Digest writeRemovalList(platform::System& system, const std::string& path,
                              const std::vector<std::string>& logLines,
                              const std::vector<std::string>& createdFolders);

// Reads the list once, its lines and the digest of its bytes; a folder line stands anywhere.
// Throws TextFileError when it cannot be read.
RemovalList readRemovalList(platform::System& system, const std::string& path);

}  // namespace qm::setup
