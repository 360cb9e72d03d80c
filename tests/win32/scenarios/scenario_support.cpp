/*
 * Backs the user scenarios with their shared state and checks on files. The program paths are
 * parsed once from the command line into one file-wide object, which the tests then only read, so
 * parsing has to come before the tests run. The running test's name keys both its scratch folder
 * and its screenshots, which keeps tests apart. The remaining helpers read files whole into byte
 * strings, and the check of a packed setup.exe builds on that to compare it with the build's own
 * program and the files beside it.
 */
#include "tests/win32/scenarios/scenario_support.h"

#include <cstdint>
#include <optional>

#include "base/byte_stream.h"
#include "base/sha256.h"
#include "package/program_payload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "tests/win32/desktop_driver.h"

namespace qm::scenarios {

namespace {

Programs programPaths;

std::wstring currentTestName() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, so a fixed name stands in.
  if (!test) return L"scenario";
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  return std::wstring(name.begin(), name.end());  // test names are ASCII
}

}  // namespace

const Programs& programs() { return programPaths; }

bool readPrograms(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view argument = argv[i];
    // Each count is the length of its prefix: "--editor=" has 9 characters, so the path starts at
    // index 9. A repeated option overwrites the earlier one.
    if (argument.starts_with(L"--editor=")) programPaths.editor = argument.substr(9);
    if (argument.starts_with(L"--setup=")) programPaths.setup = argument.substr(8);
    if (argument.starts_with(L"--planted-dll=")) programPaths.plantedDll = argument.substr(14);
    if (argument.starts_with(L"--bare-name-loader=")) programPaths.bareNameLoader = argument.substr(19);
  }
  return !programPaths.editor.empty() && !programPaths.setup.empty();
}

ScenarioFolder::ScenarioFolder()
    : path_(std::filesystem::temp_directory_path() / (L"qm-scenario-" + currentTestName())) {
  // A run that was broken off may have left this folder behind, since its name is the same each
  // time. Errors throw here, so no test starts on old files.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScenarioFolder::~ScenarioFolder() {
  // The error code overload keeps a file still in use from throwing out of the destructor, which
  // would end the whole test run.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void screenshotStep(HWND window, const std::wstring& name) {
  const wchar_t* folder = _wgetenv(L"QM_SCREENSHOTS");
  if (!folder || !*folder) return;
  if (window) {
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // A repaint of another process has no reply to wait for; a round trip through its message
    // queue has, and it comes after the paint messages queued before it.
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, nullptr);
  }
  std::filesystem::create_directories(folder);
  testing::screenshot(window, (std::filesystem::path(folder) / (currentTestName() + L"-" + name + L".bmp")).wstring());
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring fromCodePage1251(const std::string& bytes) {
  std::wstring text(bytes.size(), L'\0');
  const int length = MultiByteToWideChar(1251, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                         static_cast<int>(text.size()));
  // Empty or failed conversion gives length 0 and so an empty text.
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::vector<std::wstring> linesOf(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Skips the CR LF. "a\r\nb" gives "a", then start 3 gives "b"; a closing CR LF adds no empty
    // line.
    start = end + 2;
  }
  return lines;
}

std::string packedSetupProgramProblem(const std::filesystem::path& packageFolder) {
  std::string program = fileBytes(programs().setup);
  const std::string packed = fileBytes(packageFolder / "setup.exe");
  // The DOS header takes 0x40 bytes, so the reads at 0x3C stay in range; a packed file no longer
  // than the program has nothing appended.
  if (program.size() < 0x40 || packed.size() <= program.size()) return "setup.exe carries no table";
  // The checksum of the image, which the table would make wrong, is cleared.
  const std::uint32_t peHeader = static_cast<unsigned char>(program[0x3C]) |
                                 static_cast<unsigned char>(program[0x3D]) << 8;
  // The optional header follows the 4-byte signature and 20-byte file header, and its checksum
  // lies 64 bytes in.
  program.replace(peHeader + 24 + 64, 4, std::string(4, '\0'));
  if (packed.compare(0, program.size(), program) != 0) return "setup.exe is not the build's setup program";
  StringReader reader(packed);
  const std::optional<package::ProgramPayload> payload = package::readProgramPayload(reader);
  if (!payload || payload->files.empty()) return "setup.exe carries no table";
  for (const package::PayloadFile& file : payload->files) {
    const std::string content = fileBytes(packageFolder / file.name);
    if (file.size != content.size() || file.digest != sha256Of(content)) {
      return file.name + " is not the file the table holds";
    }
  }
  return {};
}

}  // namespace qm::scenarios
