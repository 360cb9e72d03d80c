// What the POSIX machine adds to the contract: the table of drives that turns the Windows paths
// of a project into Unix paths and back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/posix/posix_system.h"

namespace qm::platform {
namespace {

class PosixDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "QuillmakerDrives-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/Проекты/Мой продукт");
    std::ofstream(folder_ + "/Проекты/Мой продукт/App.exe") << "MZ";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
};

TEST_F(PosixDrives, ZIsTheUnixRootAndOtherLettersAreMappedFolders) {
  PosixSystem system;
  ASSERT_TRUE(system.mapDrive('c', folder_ + "/Проекты/"));
  struct Case {
    std::string windowsPath;
    std::optional<std::string> unixPath;
  };
  const Case cases[] = {
      {"Z:\\etc\\hostname", "/etc/hostname"},
      {"z:/etc", "/etc"},
      {"C:\\Мой продукт\\App.exe", folder_ + "/Проекты/Мой продукт/App.exe"},
      // Found without regard to letter case; a missing level keeps its spelling.
      {"c:\\МОЙ ПРОДУКТ\\app.EXE", folder_ + "/Проекты/Мой продукт/App.exe"},
      {"C:\\Мой продукт\\Новый\\x.txt", folder_ + "/Проекты/Мой продукт/Новый/x.txt"},
      {"D:\\app.exe", std::nullopt},       // no such drive
      {"C:\\what?.exe", std::nullopt},     // a name Windows refuses
      {"\\\\server\\share", std::nullopt},  // network paths name nothing here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(system.unixPathOf(c.windowsPath), c.unixPath) << c.windowsPath;
  }
  EXPECT_TRUE(system.fileExists("C:\\мой продукт\\APP.exe"));
  EXPECT_FALSE(system.mapDrive('1', "/tmp"));
  EXPECT_FALSE(system.mapDrive('D', "relative/folder"));
}

TEST_F(PosixDrives, UnixPathsComeBackThroughTheDriveThatHoldsThemMost) {
  PosixSystem system;
  ASSERT_TRUE(system.mapDrive('C', folder_));
  EXPECT_EQ(system.windowsPathOf(folder_ + "/Проекты/./x/../Мой продукт"),
            "C:\\Проекты\\Мой продукт");
  EXPECT_EQ(system.windowsPathOf(folder_), "C:\\");
  EXPECT_EQ(system.windowsPathOf("/usr/bin/"), "Z:\\usr\\bin");
  EXPECT_EQ(system.windowsPathOf("relative"), std::nullopt);

  // Relative paths go from the current folder, on its drive.
  ASSERT_TRUE(system.setCurrentFolder("C:\\Проекты"));
  EXPECT_TRUE(system.fileExists("Мой продукт\\App.exe"));
  EXPECT_TRUE(system.folderExists("\\Проекты"));
  EXPECT_FALSE(system.setCurrentFolder("C:\\Нет такой"));
}

}  // namespace
}  // namespace qm::platform
