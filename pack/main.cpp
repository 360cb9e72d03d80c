// quillmaker-pack: packs a project natively on Linux, as the editor's Pack command does, with no
// window and no Wine. The project's Windows paths name Unix files through a table of drives: Z:
// is "/" as under Wine, so a project saved in the editor under Wine packs here as it is; other
// drives come from --drive. The setup program is the setup.exe beside this program (or, installed,
// in share/quillmaker of its prefix) unless --setup names another.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/packager/pack_command_line.h"
#include "platform/posix/posix_system.h"

namespace {

using qm::editor::packager::kRefusedExitCode;

class StandardConsole final : public qm::editor::packager::PackConsole {
 public:
  StandardConsole() : start_(std::chrono::steady_clock::now()) {}
  void writeOutput(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  void writeError(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  bool outputIsTerminal() const override { return ::isatty(STDOUT_FILENO) == 1; }
  double seconds() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

std::string absoluteUnixPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// The setup.exe this program copies: beside it in a build tree, in share/quillmaker of the
// prefix where it is installed (bin/quillmaker-pack). A missing one is named in its first place.
std::string defaultSetupProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
  const std::filesystem::path beside = folder / "setup.exe";
  const std::filesystem::path installed = folder / ".." / "share" / "quillmaker" / "setup.exe";
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
    return installed.lexically_normal().string();
  }
  return beside.string();
}

}  // namespace

int main(int argc, char** argv) {
  namespace packager = qm::editor::packager;
  StandardConsole console;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const packager::ParsedPackArguments parsed = packager::parsePackArguments(arguments);
  if (parsed.helpAsked) {
    console.writeOutput(packager::packUsage("quillmaker-pack"));
    return packager::kPackedExitCode;
  }
  if (!parsed.arguments) {
    console.writeError(parsed.error + "\n\n" + packager::packUsage("quillmaker-pack"));
    return kRefusedExitCode;
  }
  const packager::PackArguments& given = *parsed.arguments;

  qm::platform::PosixSystem system;
  for (const auto& [letter, folder] : given.drives) {
    if (!system.mapDrive(letter, absoluteUnixPath(folder))) {
      console.writeError("Диск " + std::string(1, letter) + ": нельзя сопоставить папке " + folder +
                         "\n");
      return kRefusedExitCode;
    }
  }
  // Every path of the command line is given to the machine in its Windows form.
  const auto windowsPath = [&](const std::string& unixPath) -> std::optional<std::string> {
    const auto path = system.windowsPathOf(absoluteUnixPath(unixPath));
    if (!path) console.writeError("Путь " + unixPath + " не лежит ни на одном диске\n");
    return path;
  };
  const auto project = windowsPath(given.project);
  const auto outputFolder = windowsPath(given.outputFolder);
  const auto setupProgram =
      windowsPath(given.setupProgram.value_or(defaultSetupProgram()));
  if (!project || !outputFolder || !setupProgram) return kRefusedExitCode;

  packager::PackRequest request{*project, *outputFolder, *setupProgram,
                                given.replaceExisting, given.skipMissingFiles,
                                given.outputFolder};
  request.options = {given.oneFile, given.signCommand.value_or(std::string())};
  return packager::runPackCommand(request, system, console);
}
