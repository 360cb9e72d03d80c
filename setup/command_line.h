#pragma once
// The setup program's command line, as administrators and scripts give it:
//   /S            run without any window (silent installation or removal)
//   /D=<folder>   the installation folder; always the last argument, taken to the end of the
//                 line, so it may hold spaces without quotes
//   /LOG=<file>   write the install log or the removal report there as UTF-8 text
//   /ELEVATED     set by the program itself on its elevated restart
//   /HANDBACK=<n> set with it: the window of the waiting run to which what the finish page
//                 starts is handed back, to be started with the user's own rights
//   /AFTEREXIT=<n> set by an uninstaller on the copy of itself that finishes its removal: the
//                 process to wait for; each following "/REMOVE=<path>" names a file to delete
//                 or (ending with "\") a folder to remove once it is empty
// Switches are read without regard to letter case; anything else is ignored, so a shortcut
// that passes arguments of its own never stops the program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::setup {

struct SetupArguments {
  bool silent = false;
  std::optional<std::string> installFolder;
  std::optional<std::string> logFile;
  // The run is the elevated restart of another (kRestartedElevatedSwitch, which the program adds
  // itself before the other arguments).
  bool restartedElevated = false;
  // The waiting run's window, as the number the program wrote.
  std::optional<std::uint64_t> handBackWindow;
  // The uninstaller whose removal this run finishes once it has ended, by its process number,
  // and what is left to take away.
  std::optional<std::uint64_t> afterExitOf;
  std::vector<std::string> removeAfterExit;
  friend bool operator==(const SetupArguments&, const SetupArguments&) = default;
};

// Reads the command line after the program's own name (UTF-8). A quoted argument keeps its
// spaces and loses its quotes; "/D=" takes the rest of the line, less the spaces at its end and
// the quotes around it, also when the whole argument is quoted ("/D=C:\Program Files\App", as
// the process APIs of Python and .NET write an argument with spaces). An empty folder or log file
// name counts as not given.
SetupArguments parseSetupArguments(std::string_view commandTail);

// The message for an installation folder given on the command line that is no full path (a
// drive and its root, "C:\...", or a network share, "\\server\share\..."); nothing for a
// usable one. The run then installs nothing and ends with the refusal's exit code.
std::optional<std::string> installFolderArgumentProblem(std::string_view folder);

inline constexpr std::string_view kRestartedElevatedSwitch = "/ELEVATED";
inline constexpr std::string_view kHandBackSwitch = "/HANDBACK=";
inline constexpr std::string_view kAfterExitSwitch = "/AFTEREXIT=";
inline constexpr std::string_view kRemoveAfterExitSwitch = "/REMOVE=";
// Runs without any window, every default taken.
inline constexpr std::string_view kSilentSwitch = "/S";

// The command line of the elevated restart: the marker and the waiting run's window, then the
// run's own arguments as given.
std::string restartCommandTail(std::string_view commandTail, std::uint64_t handBackWindow);
// The command line of the copy that finishes a removal: the process to wait for, then each path
// quoted.
std::string afterExitCommandTail(std::uint64_t processId, const std::vector<std::string>& paths);
// The run's arguments with the installation folder replaced by `folder` (given last, as "/D="
// must be).
std::string withInstallFolder(std::string_view commandTail, std::string_view folder);

}  // namespace qm::setup
