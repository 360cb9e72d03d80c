#pragma once
// What a removal may act on. The removal list "Uninstall.info" lies in a folder that its user (or
// anyone who can write there) may edit, so each line is checked before anything is deleted: a
// file or folder line must be a full path without "." or ".." names, device names or characters
// Windows forbids, and must not be a drive's root, a folder of the system or a folder that holds
// one (the Windows and system folders and every folder a folder token stands for). Files inside
// such a folder stay removable: a package may put a DLL into the system folder. A whole-key
// registry line must name an entry of the list of installed programs, the only whole key an
// installation writes. Paths are compared normalised and without regard to letter case, so
// "C:\WINDOWS\x\..\Templates\" is the Templates folder it names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/windows_path.h"
#include "setup/folder_tokens.h"

namespace qm::setup {

class RemovalLineCheck {
 public:
  // The machine's folders are resolved once, for the many lines of a list.
  explicit RemovalLineCheck(const SystemFolders& folders);

  // Why the line of the removal list (install_log.h: a file, folder or registry line) must not be
  // acted on, in words; nothing when it may.
  std::optional<std::string> refusal(std::string_view line) const;

 private:
  std::optional<std::string> pathRefusal(std::string_view line) const;

  // Normalised, absolute.
  std::vector<paths::WindowsPath> systemFolders_;
};

// The same for one line.
std::optional<std::string> removalLineRefusal(std::string_view line, const SystemFolders& folders);

}  // namespace qm::setup
