#pragma once
// Where the running program is: the editor looks beside itself for the files that ship with it
// ("setup.exe", "Help.chm"); the setup program copies itself as the uninstaller.

#include <string>

namespace qm::win32ui {

// The full path of the running program's file; empty when the system cannot say.
std::string runningProgramPath();

// The folder of the running program, ending with "\"; empty when the system cannot say.
std::string runningProgramFolder();

}  // namespace qm::win32ui
