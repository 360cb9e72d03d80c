// The Pack command on the real file system: the example project packed through WindowsSystem
// into a package folder with a Cyrillic name gives the same bytes as on the in-memory machine.
// What is checked is read back through the Windows API and the C++ library directly, not through
// the platform layer under test.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/text.h"
#include "editor/editor.h"
#include "editor/packager/pack_command.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "tests/editor/packager/example_package.h"
#include "tests/editor/packager/inflate_stream.h"
#include "tests/editor/packager/scripted_pack_ui.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor::packager {
namespace {

namespace fs = std::filesystem;
using win32::narrow;
using win32::widen;
using Lines = std::vector<std::string>;

constexpr const char* kSetupProgram = "MZ the setup program";

std::string currentFolder() {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
  return narrow(std::wstring_view(buffer, length));
}

std::string readFile(const std::string& path) {
  std::ifstream file(fs::path(widen(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream file(fs::path(widen(path)), std::ios::binary);
  file << content;
}

Lines folderNames(const std::string& folder) {
  Lines names;
  for (const auto& entry : fs::directory_iterator(fs::path(widen(folder)))) {
    names.push_back(narrow(entry.path().filename().wstring()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widen(path).c_str()); }

// A scratch folder of its own below the test's folder, with the editor's folder holding the
// setup program and a folder for the sources.
class PackingOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = currentFolder() + "\\Упаковка " + std::to_string(GetCurrentProcessId());
    fs::remove_all(fs::path(widen(scratch_)));
    fs::create_directories(fs::path(widen(editorFolder())));
    writeFile(editorFolder() + "\\setup.exe", kSetupProgram);
  }
  void TearDown() override { fs::remove_all(fs::path(widen(scratch_))); }

  std::string editorFolder() const { return scratch_ + "\\Редактор"; }
  std::string sources() const { return scratch_ + "\\Исходники\\"; }
  std::string package() const { return scratch_ + "\\Пакет"; }
  std::string inPackage(const std::string& name) const { return package() + "\\" + name; }

  void pack() {
    ui.folderAnswers.push_back(package());
    packProject(editor, ui, system, editorFolder());
    ui.expectFinished();
  }

  std::string scratch_;
  platform::WindowsSystem system;
  ScriptedUi editorUi;
  Editor editor{editorUi};
  ScriptedPackUi ui;
};

TEST_F(PackingOnWindows, ExampleGivesTheSameBytesAsOnTheInMemoryMachine) {
  example::build(editor, system, sources(), "Нет");
  const std::string readOnlySource = sources() + "Справка.txt";
  ASSERT_TRUE(SetFileAttributesW(widen(readOnlySource).c_str(), FILE_ATTRIBUTE_READONLY));
  std::vector<bool> temporaryFileHidden;
  ui.onPendingMessages = [&] {
    const DWORD attributes = attributesOf(inPackage("setup.pak.temp"));
    temporaryFileHidden.push_back(attributes != INVALID_FILE_ATTRIBUTES &&
                                  (attributes & FILE_ATTRIBUTE_HIDDEN) != 0);
  };

  pack();

  EXPECT_EQ(ui.errors, Lines{});
  EXPECT_EQ(readFile(inPackage("setup.info")), text::toCp1251(example::setupInfo("Нет")));
  EXPECT_EQ(readFile(inPackage("setup.pak")), example::kData);
  EXPECT_EQ(readFile(inPackage("setup.exe")), kSetupProgram);
  EXPECT_EQ(folderNames(package()), (Lines{"setup.exe", "setup.info", "setup.pak"}));
  EXPECT_EQ(ui.titles, example::progressTitles(ScriptedPackUi::kMainWindowTitle));
  // Hidden while it grows; gone once it has become "setup.pak", which keeps no marks.
  EXPECT_EQ(temporaryFileHidden, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(attributesOf(inPackage("setup.pak")) &
                (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM),
            0u);
  EXPECT_EQ(attributesOf(readOnlySource) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(PackingOnWindows, CompressedExampleInflatesToTheSameData) {
  example::build(editor, system, sources(), "Максимум");

  pack();

  EXPECT_TRUE(ui.errors.empty());
  EXPECT_TRUE(ui.errorsWithoutOwner.empty());
  EXPECT_EQ(readFile(inPackage("setup.info")), text::toCp1251(example::setupInfo("Максимум")));
  const std::string data = readFile(inPackage("setup.pak"));
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(data[1]), 0xDA);
  EXPECT_EQ(inflateStream(data), std::string(example::kData));
  EXPECT_EQ(folderNames(package()), (Lines{"setup.exe", "setup.info", "setup.pak"}));
}

// The second packing moves its hidden data file over the first "setup.pak" and empties the
// first "setup.info" on the real file system.
TEST_F(PackingOnWindows, PackingAgainReplacesBothFiles) {
  example::build(editor, system, sources(), "Нет");
  pack();
  writeFile(sources() + "app.exe", "ABCDEFGHIJ");
  ui.yesNoAnswers = {true, true};

  pack();

  ASSERT_EQ(ui.questions.size(), 2u);
  EXPECT_EQ(ui.errors, Lines{});
  EXPECT_EQ(readFile(inPackage("setup.pak")), "ABCDEFGHIJabcde");
  EXPECT_EQ(readFile(inPackage("setup.info")), text::toCp1251(example::setupInfo("Нет")));
  EXPECT_EQ(folderNames(package()), (Lines{"setup.exe", "setup.info", "setup.pak"}));
}

TEST_F(PackingOnWindows, AbortRemovesTheNewFilesAndKeepsTheEarlierDataFile) {
  example::build(editor, system, sources(), "Нет");
  pack();
  ASSERT_TRUE(DeleteFileW(widen(sources() + "Справка.txt").c_str()));
  ui.yesNoAnswers = {true, true, false};

  pack();

  EXPECT_EQ(ui.errors, Lines{"Прервано пользователем!"});
  EXPECT_EQ(folderNames(package()), (Lines{"setup.exe", "setup.pak"}));
  EXPECT_EQ(readFile(inPackage("setup.pak")), example::kData);
}

}  // namespace
}  // namespace qm::editor::packager
