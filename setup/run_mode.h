#pragma once
// Which job the setup program does, decided by the files in its current folder.

#include <functional>
#include <string>

namespace qm::setup {

enum class SetupMode { None = 0, Installation = 1, Removal = 2 };

struct RunModeChoice {
  SetupMode mode = SetupMode::None;
  // Empty when a mode was chosen; otherwise the message to show before the program ends.
  std::string fatalMessage;
};

// The two questions asked of the current folder: does a file exist, and can it be opened for
// reading.
struct FolderProbe {
  std::function<bool(const std::string& name)> exists;
  std::function<bool(const std::string& name)> canOpen;
};

// "Uninstall.info" means removal and wins over "setup.info" with "setup.pak", which means
// installation; a listed file that exists but cannot be opened ends the program.
RunModeChoice chooseRunMode(const FolderProbe& folder);

}  // namespace qm::setup
