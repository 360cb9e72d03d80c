#include "setup/folder_tokens.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace qm::setup {
namespace {

using platform::RegistryRoot;

// A machine with its Windows folder at C:\WINDOWS and the Shell Folders values given here.
struct FakeMachine {
  std::map<std::pair<RegistryRoot, std::string>, std::string> shellFolders = {
      {{RegistryRoot::CurrentUser, "Desktop"}, "D:\\Users\\U\\Desktop"},
      {{RegistryRoot::CurrentUser, "Personal"}, "E:\\"},
      {{RegistryRoot::CurrentUser, "Cookies"}, "error"},
      {{RegistryRoot::LocalMachine, "CommonPictures"}, "C:\\Общие\\Рисунки"},
      {{RegistryRoot::LocalMachine, "Desktop"}, "wrong root"},
  };

  SystemFolders folders() const {
    SystemFolders result;
    result.windowsFolder = "C:\\WINDOWS";
    result.systemFolder = "C:\\WINDOWS\\system32";
    result.shellFolder = [this](RegistryRoot root, const std::string& name) {
      const auto found = shellFolders.find({root, name});
      return found == shellFolders.end() ? std::string() : found->second;
    };
    return result;
  }
};

TEST(FolderTokens, ResolvePaths) {
  const FakeMachine machine;
  const SystemFolders folders = machine.folders();
  const std::pair<std::string, std::string> cases[] = {
      {"%Desktop%\\Моя компания\\x", "D:\\Users\\U\\Desktop\\Моя компания\\x"},
      {"%Windows Disk%\\Program Files", "C:\\Program Files"},
      {"%System%", "C:\\WINDOWS\\system32"},
      {"%Windows%\\Fonts", "C:\\WINDOWS\\Fonts"},
      {"%Desktop%", "D:\\Users\\U\\Desktop"},
      {"%Desktop%\\", "D:\\Users\\U\\Desktop"},
      {"%CommonPictures%\\Мои", "C:\\Общие\\Рисунки\\Мои"},
      // No token: only the one trailing separator goes.
      {"Моя компания\\Мой продукт\\", "Моя компания\\Мой продукт"},
      {"Dir\\\\", "Dir\\"},
      {"", ""},
      // An unknown name, or a known one in another letter case, stands for itself.
      {"%Foo%\\x", "Foo\\x"},
      {"%desktop%\\x", "desktop\\x"},
      // The empty name, the name "error", a registry value "error" and a missing value all mean
      // the Windows folder.
      {"%%\\x", "C:\\WINDOWS\\x"},
      {"%error%\\x", "C:\\WINDOWS\\x"},
      {"%Cookies%\\x", "C:\\WINDOWS\\x"},
      {"%Favorites%\\x", "C:\\WINDOWS\\x"},
      // A single "%" is dropped.
      {"a%b\\c", "ab\\c"},
      // The one character after the closing "%" always goes, a Cyrillic letter whole.
      {"%Desktop%x\\y", "D:\\Users\\U\\Desktop\\\\y"},
      {"%Desktop%Жy", "D:\\Users\\U\\Desktop\\y"},
      {"%Desktop%Ж\\y", "D:\\Users\\U\\Desktop\\\\y"},
      {"%CommonPictures% \\Sub", "C:\\Общие\\Рисунки\\\\Sub"},
      // A value that ends with "\" doubles the separator.
      {"%Personal%\\Docs", "E:\\\\Docs"},
      // A token that does not start the path is not recognised.
      {"abc%Desktop%\\x", "abcDesktop\\x"},
  };
  for (const auto& [path, resolved] : cases) {
    EXPECT_EQ(resolveFolderTokens(path, folders), resolved) << path;
  }
}

TEST(FolderTokens, EveryRegistryTokenIsReadUnderItsRoot) {
  SystemFolders folders;
  folders.windowsFolder = "C:\\WINDOWS";
  folders.systemFolder = "C:\\WINDOWS\\system32";
  folders.shellFolder = [](RegistryRoot root, const std::string& name) {
    return std::string(root == RegistryRoot::LocalMachine ? "HKLM " : "HKCU ") + name;
  };
  ASSERT_EQ(folderTokenNames().size(), 37u);
  EXPECT_EQ(folderTokenNames().front(), "Windows Disk");
  EXPECT_EQ(folderTokenNames().back(), "Templates");
  for (std::size_t order = 3; order < folderTokenNames().size(); ++order) {
    const std::string name(folderTokenNames()[order]);
    const std::string root = order < 15 ? "HKLM " : "HKCU ";
    EXPECT_EQ(resolveFolderTokens("%" + name + "%\\x", folders), root + name + "\\x") << name;
  }
  // Names whose spelling is easy to get wrong.
  for (const char* name :
       {"Common Administrative Tools", "CommonMusic", "CommonVideo", "CD Burning", "Local Settings",
        "My Video", "NetHood", "PrintHood", "SendTo"}) {
    EXPECT_NE(resolveFolderTokens(std::string("%") + name + "%", folders), name) << name;
  }
}

TEST(FolderTokens, WithoutAnyShellFoldersEveryRegistryTokenIsTheWindowsFolder) {
  SystemFolders folders;
  folders.windowsFolder = "C:\\WINDOWS";
  folders.systemFolder = "C:\\WINDOWS\\system32";
  for (std::size_t order = 3; order < folderTokenNames().size(); ++order) {
    const std::string name(folderTokenNames()[order]);
    EXPECT_EQ(resolveFolderTokens("%" + name + "%\\x", folders), "C:\\WINDOWS\\x") << name;
  }
}

}  // namespace
}  // namespace qm::setup
