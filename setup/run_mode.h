#pragma once
// Which job the setup program does. The program's own file decides it, never a file that may lie
// in the current folder or beside the program: started as "Uninstall.exe" it removes the
// installation whose removal list lies beside it; under any other name it installs the package
// that lies beside it. A removal list beside setup.exe is no reason to remove anything, and a
// package beside Uninstall.exe none to install.

#include <functional>
#include <string>
#include <string_view>

namespace qm::setup {

enum class SetupMode { None = 0, Installation = 1, Removal = 2 };

inline constexpr std::string_view kUninstallerName = "Uninstall.exe";

struct RunModeChoice {
  SetupMode mode = SetupMode::None;
  // Empty when a mode was chosen; otherwise the message to show before the program ends.
  std::string fatalMessage;
};

// The two questions asked of the files beside the program, by bare name: does a file exist, and
// can it be opened for reading.
struct FolderProbe {
  std::function<bool(const std::string& name)> exists;
  std::function<bool(const std::string& name)> canOpen;
};

// The job of the program whose file is `programFile`: removal when its name is "Uninstall.exe"
// (without regard to letter case), installation otherwise; then the files that job needs must be
// there beside it ("Uninstall.info"; "setup.info" with "setup.pak") and readable, or the program
// ends with the message.
RunModeChoice chooseRunMode(std::string_view programFile, const FolderProbe& besideProgram);

// Whether the program file's name is the uninstaller's.
bool isUninstaller(std::string_view programFile);

}  // namespace qm::setup
