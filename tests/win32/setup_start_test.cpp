// setup.exe as a user starts it: in folders that hold no package.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/win32/desktop_driver.h"

namespace {

using namespace std::chrono_literals;

std::wstring setupProgram;

class SetupStart : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("qm-setup-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Starts setup.exe in the folder and expects it to show the error and end once it is answered.
  void expectFatalMessage(const std::wstring& message) {
    qm::testing::RunningProgram setup(setupProgram, folder_.wstring());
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    fprintf(stderr, "usage: setup_start_test <path of setup.exe>\n");
    return 2;
  }
  setupProgram = argv[1];
  return RUN_ALL_TESTS();
}
