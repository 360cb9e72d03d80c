#pragma once
// The folder of the running program, ending with "\": the editor looks there for the files that
// ship beside it ("setup.exe", "Help.chm").

#include <string>

namespace qm::editor::win32 {

std::string runningProgramFolder();

}  // namespace qm::editor::win32
