// setup.exe as a user starts it: from folders that hold no package, and from a package folder,
// where the wizard appears and closing it asks first. The program takes its package from its own
// folder, whatever folder it is started in. Wine reports Windows XP, which the package allows.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string_view>
#include <cstdint>
#include <vector>
#include <algorithm>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "tests/setup/test_package.h"
#include "setup/win32/elevation.h"
#include "tests/win32/desktop_driver.h"

namespace {

using namespace std::chrono_literals;

std::wstring setupProgram;

class SetupStart : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("setup-start-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "started from");
    std::filesystem::copy_file(setupProgram, folder_ / "setup.exe");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Starts the folder's setup.exe from another folder and expects it to show the error and end
  // once it is answered.
  void expectFatalMessage(const std::wstring& message) {
    qm::testing::RunningProgram setup((folder_ / "setup.exe").wstring(), (folder_ / "started from").wstring());
    HWND box = qm::testing::waitForWindow(setup.processId(), L"Ошибка", 30s);
    ASSERT_NE(box, nullptr) << "no error box appeared";
    EXPECT_EQ(qm::testing::messageBoxText(box), message);
    qm::testing::pressButton(box, IDOK);
    EXPECT_TRUE(setup.waitForExit(30s)) << "setup.exe did not end after the message";
  }

  std::filesystem::path folder_;
};

TEST_F(SetupStart, AnEmptyFolderEndsWithTheMissingFilesMessage) {
  expectFatalMessage(L"Не найдены файлы, необходимые для работы программы!");
}

TEST_F(SetupStart, ADescriptionWithoutItsDataFileIsNoPackage) {
  std::ofstream(folder_ / "setup.info") << "[version]\r\n";
  expectFatalMessage(L"Не найдены файлы, необходимые для работы программы!");
}

// The working folders of setup runs in the user's temporary folder.
std::vector<std::filesystem::path> workFolders() {
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
    if (entry.is_directory() && entry.path().filename().wstring().starts_with(L"qm-")) {
      folders.push_back(entry.path());
    }
  }
  return folders;
}

TEST_F(SetupStart, APackageShowsTheWizardAndClosingItAsksAndRemovesTheUnpackedData) {
  qm::setup::testing::TestPackage package;
  package.setting(qm::package::Setting::Compression) = "Минимум";
  package.file("app.exe", "MZ program");
  qm::platform::WindowsSystem system;
  package.writeTo(system, qm::win32::narrow(folder_.wstring()));
  const std::vector<std::filesystem::path> before = workFolders();

  qm::testing::RunningProgram setup((folder_ / "setup.exe").wstring(), (folder_ / "started from").wstring());
  HWND wizard = qm::testing::waitForWindow(setup.processId(), L"Quillmaker Wizard", 30s);
  ASSERT_NE(wizard, nullptr) << "the wizard did not appear";
  // The data was unpacked into a working folder of the run's own, nothing beside the package.
  const std::vector<std::filesystem::path> during = workFolders();
  ASSERT_EQ(during.size(), before.size() + 1);
  std::filesystem::path work;
  for (const auto& folder : during) {
    if (std::find(before.begin(), before.end(), folder) == before.end()) work = folder;
  }
  EXPECT_TRUE(std::filesystem::exists(work / "setup.pak.temp"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "setup.pak.temp"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "started from" / "setup.pak.temp"));

  // No keeps the wizard; Yes ends the program and takes the unpacked data file away.
  for (const int answer : {IDNO, IDYES}) {
    PostMessageW(wizard, WM_CLOSE, 0, 0);
    HWND question = qm::testing::waitForWindow(setup.processId(), L"Подтверждение", 30s);
    ASSERT_NE(question, nullptr) << "closing did not ask";
    EXPECT_EQ(qm::testing::messageBoxText(question), L"Выйти из программы?");
    qm::testing::pressButton(question, answer);
    if (answer == IDNO) {
      EXPECT_FALSE(setup.waitForExit(2s)) << "setup.exe ended after No";
      EXPECT_TRUE(IsWindowVisible(wizard));
    }
  }
  EXPECT_TRUE(setup.waitForExit(30s)) << "setup.exe did not end after Yes";
  // The working folder went with the run.
  EXPECT_FALSE(std::filesystem::exists(work));
  EXPECT_EQ(workFolders().size(), before.size());
}

// The elevated restart as far as Wine goes: Wine shows no consent prompt and starts the program
// through "runas" with the same rights. What it shows is that the program starts with the
// arguments and in the folder it is given, and that its exit code comes back. (A Cyrillic name
// among the arguments did not arrive intact through Wine's "runas"; the name here is Latin.)
TEST_F(SetupStart, TheElevatedRunGetsTheArgumentsAndGivesBackTheExitCode) {
  const std::filesystem::path log = folder_ / "start.log";
  const qm::setup::win32::ElevatedRun run = qm::setup::win32::runElevated(
      setupProgram, "/S /LOG=start.log", folder_.wstring());
  EXPECT_FALSE(run.refused);
  ASSERT_TRUE(run.exitCode.has_value()) << "the program did not start";
  EXPECT_EQ(*run.exitCode, 1u);  // the folder holds no package
  qm::platform::WindowsSystem system;
  EXPECT_EQ(qm::platform::readWholeFile(system, qm::win32::narrow(log.wstring())), "\xEF\xBB\xBF"
                   "Ошибка: Не найдены файлы, необходимые для работы программы!\r\n");
}

// What the elevated run starts for the user (the installed program, the vendor's site) goes back
// to the run that waits for it, which starts it with the user's own rights. Wine shows no consent
// prompt and gives the elevated run no other rights, so the start path is taken directly: this
// test program, started as the elevated run, hands a batch file back, and the waiting run's
// receiver starts it.
TEST_F(SetupStart, TheElevatedRunHandsBackWhatItStartsToTheWaitingRun) {
  const std::filesystem::path marker = folder_ / "handed back.txt";
  const std::filesystem::path target = folder_ / "started by the user's run.bat";
  std::ofstream(target) << "@echo started>\"" << marker.string() << "\"\r\n";
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const qm::setup::win32::ElevatedRun run = qm::setup::win32::runElevated(
      self, "--hand-back \"" + qm::win32::narrow(target.wstring()) + "\"", folder_.wstring());
  ASSERT_TRUE(run.exitCode.has_value()) << "the program did not start";
  EXPECT_EQ(*run.exitCode, 0u) << "the waiting run did not take it";
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(std::filesystem::exists(marker)) << "the handed back file was not started";
  // Without a waiting run, nothing is handed anywhere.
  EXPECT_FALSE(qm::setup::win32::handBackToWaitingRun(0, qm::win32::narrow(target.wstring())));
}

// Wine's user holds the administrators group, so a package for Program Files installs without
// a restart there, the same way as on Windows XP.
TEST_F(SetupStart, WinesUserHasTheRights) {
  EXPECT_TRUE(qm::platform::WindowsSystem().hasAdministratorRights());
}

}  // namespace

// Started by runElevated as the elevated run: hands the target given after "--hand-back" to the
// waiting run's window given after "/HANDBACK=", as the wizard of an elevated run does.
int handBack(int argc, wchar_t** argv) {
  std::uint64_t window = 0;
  std::string target;
  for (int index = 1; index < argc; ++index) {
    const std::wstring argument = argv[index];
    if (argument.starts_with(L"/HANDBACK=")) window = std::stoull(argument.substr(10));
    if (argument == L"--hand-back" && index + 1 < argc) target = qm::win32::narrow(argv[index + 1]);
  }
  return qm::setup::win32::handBackToWaitingRun(window, target) ? 0 : 3;
}

int wmain(int argc, wchar_t** argv) {
  for (int index = 1; index < argc; ++index) {
    if (std::wstring_view(argv[index]) == L"--hand-back") return handBack(argc, argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    fprintf(stderr, "usage: setup_start_test <path of setup.exe>\n");
    return 2;
  }
  setupProgram = argv[1];
  return RUN_ALL_TESTS();
}
