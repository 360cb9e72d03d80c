#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm::setup {
namespace {

TEST(SetupArguments, ReadAsAdministratorsWriteThem) {
  struct Case {
    const char* line;
    SetupArguments expected;
  };
  const Case cases[] = {
      {"", {}},
      {"/S", {true, std::nullopt, std::nullopt}},
      {"  /s  ", {true, std::nullopt, std::nullopt}},
      // The folder runs to the end of the line, spaces and all.
      {"/S /D=C:\\Program Files\\Моя программа",
       {true, "C:\\Program Files\\Моя программа", std::nullopt}},
      {"/S /D=C:\\My App  ", {true, "C:\\My App", std::nullopt}},
      {"/S /D=\"C:\\My App\"", {true, "C:\\My App", std::nullopt}},
      // Whatever follows /D= belongs to the folder, a switch-like text too.
      {"/D=C:\\App /S", {false, "C:\\App /S", std::nullopt}},
      {"/LOG=C:\\setup.log /S", {true, std::nullopt, "C:\\setup.log"}},
      {"/log=\"C:\\my logs\\setup.log\" /S /D=D:\\A B",
       {true, "D:\\A B", "C:\\my logs\\setup.log"}},
      // Empty values count as not given; unknown arguments are ignored.
      {"/S /LOG= /D=", {true, std::nullopt, std::nullopt}},
      {"/SILENT -S S /Sx", {}},
      {"/S \"quoted argument\" /x", {true, std::nullopt, std::nullopt}},
      {"/ELEVATED /S /D=C:\\A B", {true, "C:\\A B", std::nullopt, true}},
      {"/S /D=C:\\A /ELEVATED", {true, "C:\\A /ELEVATED", std::nullopt, false}},
      // The whole argument in quotes, as Python's and .NET's process APIs write one with spaces.
      {"/S \"/D=C:\\Program Files\\X\"", {true, "C:\\Program Files\\X", std::nullopt}},
      {"\"/d=C:\\A B\"  ", {false, "C:\\A B", std::nullopt}},
      {"/S \"/LOG=C:\\a b.log\" \"/D=C:\\A B\"", {true, "C:\\A B", "C:\\a b.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SetupArguments parsed = parseSetupArguments(c.line);
    EXPECT_EQ(parsed.silent, c.expected.silent);
    EXPECT_EQ(parsed.installFolder, c.expected.installFolder);
    EXPECT_EQ(parsed.logFile, c.expected.logFile);
    EXPECT_EQ(parsed.restartedElevated, c.expected.restartedElevated);
  }
}

// The restart keeps the run's arguments exactly, so the folder stays last and whole, and adds the
// waiting run's window.
TEST(SetupArguments, TheElevatedRestartKeepsTheArguments) {
  for (const char* tail : {"", "/S", "/S /LOG=\"C:\\my logs\\a.log\" /D=C:\\Program Files\\My App"}) {
    SCOPED_TRACE(tail);
    SetupArguments expected = parseSetupArguments(tail);
    expected.restartedElevated = true;
    expected.handBackWindow = 3908;
    EXPECT_EQ(parseSetupArguments(restartCommandTail(tail, 3908)), expected);
  }
  EXPECT_EQ(restartCommandTail("", 12), "/ELEVATED /HANDBACK=12");
  // Anything but a number is no window.
  EXPECT_EQ(parseSetupArguments("/HANDBACK=12x /HANDBACK=").handBackWindow, std::nullopt);
}

// The copy that finishes a removal reads back the process and every path its uninstaller gave,
// spaces and all; a process number that is no number is none.
TEST(SetupArguments, TheCopyFinishingARemovalReadsItsPaths) {
  const std::vector<std::string> paths = {"C:\\Program Files\\Моя программа\\Uninstall.exe",
                                          "C:\\Program Files\\Моя программа\\"};
  const SetupArguments parsed = parseSetupArguments(afterExitCommandTail(4242, paths));
  EXPECT_EQ(parsed.afterExitOf, 4242u);
  EXPECT_EQ(parsed.removeAfterExit, paths);
  EXPECT_FALSE(parsed.silent);
  EXPECT_EQ(parseSetupArguments("/AFTEREXIT=12x").afterExitOf, std::nullopt);
  EXPECT_EQ(parseSetupArguments("/S").afterExitOf, std::nullopt);
}

TEST(SetupArguments, OnlyAFullPathIsTakenAsTheInstallationFolder) {
  for (const char* usable : {"C:\\Program Files\\App", "d:\\", "\\\\server\\share\\App", "C:/Apps/X"}) {
    EXPECT_EQ(installFolderArgumentProblem(usable), std::nullopt) << usable;
  }
  for (const char* relative : {"App", "..\\App", "\\App", "C:App", "\\\\server"}) {
    const std::optional<std::string> problem = installFolderArgumentProblem(relative);
    ASSERT_TRUE(problem) << relative;
    EXPECT_NE(problem->find(relative), std::string::npos) << *problem;
  }
}

// A folder chosen on the folder page replaces the one given, and stays last.
TEST(SetupArguments, AChosenFolderReplacesTheGivenOne) {
  struct Case {
    const char* tail;
    const char* expected;
  };
  const Case cases[] = {
      {"", "/D=C:\\Program Files\\Моя программа"},
      {"/LOG=a.log", "/LOG=a.log /D=C:\\Program Files\\Моя программа"},
      {"/LOG=a.log /D=C:\\Old Folder", "/LOG=a.log /D=C:\\Program Files\\Моя программа"},
      {"/LOG=\"C:\\x /D=y\" /d=C:\\Old", "/LOG=\"C:\\x /D=y\" /D=C:\\Program Files\\Моя программа"},
  };
  for (const Case& c : cases) {
    const std::string tail = withInstallFolder(c.tail, "C:\\Program Files\\Моя программа");
    EXPECT_EQ(tail, c.expected) << c.tail;
    EXPECT_EQ(parseSetupArguments(tail).installFolder, "C:\\Program Files\\Моя программа");
  }
}

}  // namespace
}  // namespace qm::setup
