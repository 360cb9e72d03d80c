#include "base/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace qm::files {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() / (std::string("qm-files-") + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A path inside the test folder, as UTF-8, with a Cyrillic name to prove wide paths work.
  std::string path(const std::string& name) const {
    const auto utf8 = folder_.u8string();
    return std::string(utf8.begin(), utf8.end()) + "/" + name;
  }

  std::filesystem::path folder_;
};

TEST_F(FilesTest, WritesAndReadsBackBinaryBytesUnderACyrillicName) {
  const std::string bytes("line\r\nsecond\0\x98\xFF", 15);
  writeFileReplacing(path("Проект.qmp"), bytes);
  EXPECT_TRUE(fileExists(path("Проект.qmp")));
  EXPECT_EQ(readFile(path("Проект.qmp")), bytes);
}

TEST_F(FilesTest, ReplacesAnExistingFileAndLeavesNoTemporaryBehind) {
  writeFileReplacing(path("a.qmp"), "old content that is longer");
  writeFileReplacing(path("a.qmp"), "new");
  EXPECT_EQ(readFile(path("a.qmp")), "new");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 1u);
}

// The message of a failed file operation, or "" when it did not fail.
template <typename Operation>
std::string failureOf(Operation operation) {
  try {
    operation();
  } catch (const FileError& error) {
    return error.what();
  }
  return "";
}

TEST_F(FilesTest, FailuresNameTheOperationThePathAndTheReasonInRussian) {
  EXPECT_EQ(failureOf([&] { readFile(path("missing.qmp")); }),
            "Не удалось открыть файл «" + path("missing.qmp") + "»: файл или папка не найдены");
  EXPECT_EQ(failureOf([&] { writeFileReplacing(path("no-such-folder/a.qmp"), "x"); }),
            "Не удалось создать файл «" + path("no-such-folder/a.qmp") + "»: файл или папка не найдены");
  EXPECT_FALSE(fileExists(path("missing.qmp")));
  EXPECT_FALSE(fileExists(path("")));  // a folder is not a file
}

// Every reason an author sees is in Russian words, with the number only where there are none.
TEST(SystemErrorText, SaysTheReasonInRussian) {
  const struct {
    int errorNumber;
    const char* text;
  } cases[] = {
      {ENOENT, "файл или папка не найдены"},   {EACCES, "нет прав доступа"},
      {EPERM, "нет прав доступа"},             {ENOSPC, "на диске нет места"},
      {EROFS, "диск доступен только для чтения"}, {EISDIR, "на этом месте находится папка"},
      {EBUSY, "файл занят другой программой"}, {ENAMETOOLONG, "слишком длинное имя"},
      {9999, "ошибка ввода-вывода (код 9999)"},
  };
  for (const auto& each : cases) EXPECT_EQ(systemErrorText(each.errorNumber), each.text) << each.errorNumber;
}

TEST_F(FilesTest, AFailedReplacementKeepsThePreviousFile) {
  writeFileReplacing(path("keep.qmp"), "previous");
  // A folder standing where the temporary file must go makes the write fail.
  std::filesystem::create_directories(folder_ / "keep.qmp.qm-new");
  EXPECT_THROW(writeFileReplacing(path("keep.qmp"), "next"), FileError);
  EXPECT_EQ(readFile(path("keep.qmp")), "previous");
}

}  // namespace
}  // namespace qm::files
