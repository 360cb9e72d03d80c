#pragma once
// What every scenario needs: where the programs are, a fresh folder of its own, and screenshots
// of the windows it passes through when QM_SCREENSHOTS names a folder.

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm::scenarios {

// The programs under test, from the command line: Quillmaker.exe and setup.exe; and, for the
// scenarios that plant DLLs beside them, a stand-in DLL and a program that loads a DLL by its
// bare name.
struct Programs {
  std::wstring editor;
  std::wstring setup;
  std::wstring plantedDll;
  std::wstring bareNameLoader;
};
const Programs& programs();
// Reads "--editor=<path>" and "--setup=<path>" out of the arguments, and "--planted-dll=<path>"
// and "--bare-name-loader=<path>" when they are there; false when one of the first two is missing.
bool readPrograms(int argc, wchar_t** argv);

// An empty folder named after the running test, below the temporary folder; emptied again when
// the scenario ends.
class ScenarioFolder {
 public:
  ScenarioFolder();
  ~ScenarioFolder();
  ScenarioFolder(const ScenarioFolder&) = delete;
  ScenarioFolder& operator=(const ScenarioFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// When QM_SCREENSHOTS names a folder, saves the window (or the whole screen when window is null)
// there as "<test>-<name>.bmp"; otherwise does nothing. The window is brought to the top first.
void screenshotStep(HWND window, const std::wstring& name);

// Whether the package folder's setup.exe is the build's setup program (its checksum cleared) with
// the table of the package's files behind it, each file's size and SHA-256 as they lie in the
// folder; an empty text when it is, otherwise what differs.
std::string packedSetupProgramProblem(const std::filesystem::path& packageFolder);

// The whole content of a file, or an empty string when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);

// Bytes in code page 1251, as the programs write their texts, read as text.
std::wstring fromCodePage1251(const std::string& bytes);
// The lines of a text whose lines end with CR LF (the last one may end without).
std::vector<std::wstring> linesOf(const std::wstring& text);

}  // namespace qm::scenarios
