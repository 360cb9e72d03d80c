#pragma once
// "Quillmaker.exe /pack <project.qmp> <folder> [options]": the editor packs without opening a
// window and ends with the command's exit code.

#include <optional>

namespace qm::editor::win32 {

// When the program's command line begins with "/pack", packs and returns the exit code;
// otherwise nothing, and the editor starts as usual.
std::optional<int> runPackCommandLine();

}  // namespace qm::editor::win32
