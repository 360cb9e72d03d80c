#pragma once
// Packing without a window, for scripts and CI: the part that the native program
// "quillmaker-pack" and "Quillmaker.exe /pack" share. It reads the arguments, loads the project
// through a System, and runs the Pack command with a user interface that answers every question
// from the command line and prints instead of showing:
//   - the refusals and errors, with the window's own texts, on the error stream;
//   - the questions with the answer taken: a missing picture or music is skipped as the
//     window's Yes would skip it; a package already in the folder is replaced only with --yes; a
//     missing or unreadable project file is skipped only with --skip-missing (and looked for
//     before anything is written);
//   - the progress on the output stream: one line refreshed a few times a second on a terminal,
//     a plain line per step otherwise.
// The exit code tells scripts how it ended (see PackExitCode).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/packager/pack_command.h"
#include "platform/system.h"

namespace qm::editor::packager {

enum PackExitCode : int {
  kPackedExitCode = 0,
  // Refused before anything was written: bad arguments, a missing or damaged project, a rule of
  // the Pack command, a package already in the folder without --yes, a missing file without
  // --skip-missing, a folder that cannot be created or written.
  kRefusedExitCode = 1,
  // Failed while writing: what was written is removed again, and a package that was in the
  // folder before is not left half replaced.
  kFailedExitCode = 2,
};

// The command line after the program's own name (and after "/pack" for the editor).
struct PackArguments {
  std::string project;
  std::string outputFolder;
  // --yes: replace "setup.pak" and "setup.info" when they are already in the folder.
  bool replaceExisting = false;
  // --skip-missing: pack without the project's files that are missing or cannot be read.
  bool skipMissingFiles = false;
  // --setup <path>: the setup program to copy, instead of the one beside the program.
  std::optional<std::string> setupProgram;
  // --drive X=<folder>, in the order given: where a drive letter of the project's paths lives.
  std::vector<std::pair<char, std::string>> drives;
  // --one-file: the package is one setup.exe, whatever the project says.
  bool oneFile = false;
  // --sign "<command>": the author's signing command, "{file}" standing for the file to sign.
  std::optional<std::string> signCommand;
};

struct ParsedPackArguments {
  std::optional<PackArguments> arguments;
  bool helpAsked = false;
  // Why the command line was refused, when it was.
  std::string error;
};

ParsedPackArguments parsePackArguments(const std::vector<std::string>& arguments);

// How to call the command; programCall is what the user types before the arguments.
std::string packUsage(std::string_view programCall);

// Where the command writes, and its clock.
class PackConsole {
 public:
  virtual ~PackConsole() = default;
  // The progress.
  virtual void writeOutput(std::string_view text) = 0;
  // Messages: refusals, errors, questions and their answers.
  virtual void writeError(std::string_view text) = 0;
  // Whether the output goes to a terminal, where the progress line is rewritten in place.
  virtual bool outputIsTerminal() const = 0;
  // Seconds on a clock that only goes forward.
  virtual double seconds() const = 0;
};

// What to pack where, with the paths as the System names them.
struct PackRequest {
  std::string project;
  std::string outputFolder;
  std::string setupProgram;
  bool replaceExisting = false;
  bool skipMissingFiles = false;
  // The package folder as the user wrote it, for the last line; outputFolder when empty.
  std::string shownOutputFolder = {};
  // One file, and the signing command.
  PackOptions options = {};
};

// Packs and returns the exit code.
int runPackCommand(const PackRequest& request, platform::System& system, PackConsole& console);

}  // namespace qm::editor::packager
