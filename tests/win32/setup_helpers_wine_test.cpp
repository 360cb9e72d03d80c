// The setup helpers on the real Windows API: shortcuts are real ".lnk" files that the shell
// reads back, folder tokens resolve to this machine's Shell Folders, and the registry helpers
// work under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. What is checked is read back through the
// Windows API directly, not through the platform layer under test.

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "setup/folder_tokens.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

using platform::ComApartment;
using platform::WindowsSystem;
using win32::narrow;
using win32::widen;

// Calls the shortcut, folder token and registry helpers one at a time and compares their effect
// with what small independent readers fetch from the registry and the shell. Those readers return
// an empty optional on failure, so a missing item can be told from an empty one. The fixture gives
// each test its own temporary folder; process number and running count keep names apart between
// runs and within one. Registry keys and the desktop shortcut lie outside that folder, so the
// tests that create them also delete them.
std::wstring uniqueName(const wchar_t* prefix) {
  static int count = 0;
  return prefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
}

// A string value read with the registry API itself; nothing when it is missing or not a string.
std::optional<std::wstring> registryString(HKEY root, const std::wstring& key,
                                           const std::wstring& name) {
  wchar_t buffer[1024];
  // Counted in bytes, not characters. A value that does not fit makes the call fail and is
  // reported as missing.
  DWORD size = sizeof buffer;
  DWORD type = 0;
  // RegGetValueW ends the text with a zero even if the stored data has none, so the buffer can be
  // read as a string. RRF_NOEXPAND returns variables such as %USERPROFILE% as they are stored.
  if (RegGetValueW(root, key.c_str(), name.c_str(),
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, buffer,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer);
}

std::optional<DWORD> registryDword(HKEY root, const std::wstring& key, const std::wstring& name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  // The type filter makes a value of another type fail instead of being read as a number.
  if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

std::wstring windowsDirectory() {
  wchar_t buffer[MAX_PATH];
  // The call returns the length without the closing zero, which is the count the string
  // constructor needs. The arguments are evaluated before the constructor copies, so the buffer is
  // filled by then.
  return std::wstring(buffer, GetWindowsDirectoryW(buffer, MAX_PATH));
}

class SetupHelpersOnWindows : public ::testing::Test {
 protected:
  SetupHelpersOnWindows() {
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    // GetTempPathW returns a path that ends in a backslash, so the name can follow directly.
    folder_ = std::wstring(temporary) + uniqueName(L"QuillmakerHelpers-");
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  ~SetupHelpersOnWindows() override {
    SHFILEOPSTRUCTW operation{};
    // pFrom is a list closed by an empty path, so it needs a second zero after the one c_str()
    // gives.
    const std::wstring doubleNulTerminated = folder_ + L'\0';
    operation.wFunc = FO_DELETE;
    operation.pFrom = doubleNulTerminated.c_str();
    operation.fFlags = FOF_NO_UI;
    SHFileOperationW(&operation);
  }
  // An empty argument yields the folder with a closing backslash, the form in which the desktop
  // test passes its installation folder.
  std::string path(const std::string& below) const { return narrow(folder_) + "\\" + below; }

  // COM has to be ready on this thread for the shell's link object that readWithTheShell creates,
  // so the apartment spans the whole test.
  ComApartment apartment_;
  WindowsSystem system_;
  std::wstring folder_;
};

struct LinkFields {
  std::wstring target, arguments, workingFolder, description, iconLocation;
  // SW_SHOWNORMAL is 1, so a show command that could not be read stays 0 and does not pass for the
  // default.
  int showCommand = 0;
  WORD hotKey = 0;
};

// Reads a shortcut file with the shell's own link object.
std::optional<LinkFields> readWithTheShell(const std::wstring& file) {
  // Both interface pointers obtained here are owned by this function and released at its end,
  // whether or not the file could be loaded.
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return std::nullopt;
  }
  IPersistFile* persist = nullptr;
  std::optional<LinkFields> fields;
  // The result is filled only once the file has loaded. A failure up to that point gives an empty
  // optional, whereas a single getter that fails later just leaves its field empty.
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
    fields.emplace();
    wchar_t buffer[1024] = {};
    PIDLIST_ABSOLUTE items = nullptr;
    // The target is taken from the link's item list and turned into a path. A null list is ruled
    // out before the conversion.
    if (SUCCEEDED(link->GetIDList(&items)) && items && SHGetPathFromIDListW(items, buffer)) {
      fields->target = buffer;
    }
    // The list belongs to the caller; CoTaskMemFree accepts null, so no check is needed.
    CoTaskMemFree(items);
    // Emptied before each getter, because a call that fails without writing would otherwise pass
    // on the previous field's text.
    buffer[0] = 0;
    link->GetArguments(buffer, 1024);
    fields->arguments = buffer;
    buffer[0] = 0;
    link->GetWorkingDirectory(buffer, 1024);
    fields->workingFolder = buffer;
    buffer[0] = 0;
    link->GetDescription(buffer, 1024);
    fields->description = buffer;
    buffer[0] = 0;
    int iconIndex = 0;
    link->GetIconLocation(buffer, 1024, &iconIndex);
    fields->iconLocation = buffer;
    link->GetShowCmd(&fields->showCommand);
    link->GetHotkey(&fields->hotKey);
  }
  // Still null if the interface was not obtained.
  if (persist) persist->Release();
  link->Release();
  return fields;
}

TEST_F(SetupHelpersOnWindows, CreateShortcutWritesARealShellLink) {
  ASSERT_TRUE(system_.createFolder(path("Программа")));
  // Two bytes are enough, as the target only has to exist and is not started.
  ASSERT_TRUE(platform::writeWholeFile(system_, path("Программа\\app.exe"), "MZ"));

  // Three levels of the shortcut's folder are missing.
  ASSERT_EQ(
      createShortcut(system_, path("Программа\\app.exe"), "Ярлык", path("Меню\\Моя компания\\Продукт"),
                     "-open \"Мой файл.txt\"", "Запуск программы"),
      LinkResult::Created);
  const std::string file = path("Меню\\Моя компания\\Продукт\\Ярлык.lnk");

  // A shell link file starts with its header size (0x4C) and the shell link class identifier.
  std::ifstream in(widen(file).c_str(), std::ios::binary);
  const std::string head(std::istreambuf_iterator<char>(in), {});
  // Stops here on a short file, where substr could throw; 4 bytes of size and 16 of identifier
  // make 20.
  ASSERT_GE(head.size(), 20u);
  // The explicit length matters: built from the literal alone, the string would end at the first
  // zero byte and hold one character.
  EXPECT_EQ(head.substr(0, 4), std::string("\x4C\0\0\0", 4));
  // The identifier's first three fields are stored low byte first, so 00021401 appears as 01 14 02
  // 00; the last eight bytes keep their written order.
  EXPECT_EQ(head.substr(4, 16), std::string("\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46", 16));

  const std::optional<LinkFields> fields = readWithTheShell(widen(file));
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(narrow(fields->target), path("Программа\\app.exe"));
  EXPECT_EQ(narrow(fields->arguments), "-open \"Мой файл.txt\"");
  // The call passes no working folder; it is derived from the target's path and keeps the closing
  // backslash.
  EXPECT_EQ(narrow(fields->workingFolder), path("Программа\\"));
  EXPECT_EQ(narrow(fields->description), "Запуск программы");
  // Nothing else is set: the shell's defaults stay.
  EXPECT_EQ(fields->iconLocation, L"");
  EXPECT_EQ(fields->showCommand, SW_SHOWNORMAL);
  EXPECT_EQ(fields->hotKey, 0);
}

TEST_F(SetupHelpersOnWindows, EntryShortcutPutsAShortcutOnTheDesktop) {
  ASSERT_TRUE(platform::writeWholeFile(system_, path("app.exe"), "MZ"));
  const std::string name = narrow(uniqueName(L"Quillmaker test ")) + ".lnk";
  // The target lies in the installation folder; the shortcut's folder is a token.
  const std::string entry = "?link?app.exe?link?" + name + "?link?%Desktop%\\?link??link??link?";
  // The entry names its target as plain "app.exe", which is joined to path(""), while the token in
  // its folder field is resolved through the system folders.
  const EntryShortcutResult result = createEntryShortcut(system_, systemFoldersOf(system_), path(""), entry);

  const std::optional<std::wstring> desktop =
      registryString(HKEY_CURRENT_USER, widen(kShellFoldersKey), L"Desktop");
  ASSERT_TRUE(desktop.has_value());
  EXPECT_EQ(result.result, LinkResult::Created);
  EXPECT_EQ(result.logLine, narrow(*desktop) + "\\" + name);
  const std::optional<LinkFields> fields = readWithTheShell(widen(result.logLine));
  // Deleted as soon as it has been read and before the next assertion, which could otherwise end
  // the test and leave the shortcut on the desktop.
  DeleteFileW(widen(result.logLine).c_str());
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(narrow(fields->target), path("app.exe"));
}

TEST_F(SetupHelpersOnWindows, TokensResolveToTheShellFoldersOfThisMachine) {
  const SystemFolders folders = systemFoldersOf(system_);
  const std::string windows = narrow(windowsDirectory());
  wchar_t systemBuffer[MAX_PATH];
  const std::string systemFolder =
      narrow(std::wstring(systemBuffer, GetSystemDirectoryW(systemBuffer, MAX_PATH)));

  // The result is the drive without a backslash; the check expects Windows to be on C.
  EXPECT_EQ(resolveFolderTokens("%Windows Disk%", folders), "C:");
  EXPECT_EQ(resolveFolderTokens("%Windows%\\x", folders), windows + "\\x");
  EXPECT_EQ(resolveFolderTokens("%System%", folders), systemFolder);
  // Without these two values the loop below could pass on the fallback folder alone, so one known
  // value under each root is required first.
  ASSERT_TRUE(registryString(HKEY_CURRENT_USER, widen(kShellFoldersKey), L"Desktop").has_value());
  ASSERT_TRUE(
      registryString(HKEY_LOCAL_MACHINE, widen(kShellFoldersKey), L"Common Desktop").has_value());

  // Names 3 to 14 are looked up under HKEY_LOCAL_MACHINE and those from 15 on under
  // HKEY_CURRENT_USER, so the order of folderTokenNames() matters here.
  for (std::size_t order = 3; order < folderTokenNames().size(); ++order) {
    const std::string name(folderTokenNames()[order]);
    const HKEY root = order < 15 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::string value =
        narrow(registryString(root, widen(kShellFoldersKey), widen(name)).value_or(L""));
    // A missing or empty value is expected to resolve to the Windows folder: with Windows in
    // C:\windows, such a token followed by "\x" gives C:\windows\x.
    const std::string expected = value.empty() ? windows : value;
    EXPECT_EQ(resolveFolderTokens("%" + name + "%\\x", folders), expected + "\\x") << name;
  }
  EXPECT_TRUE(system_.folderExists(resolveFolderTokens("%Desktop%", folders)));
}

TEST_F(SetupHelpersOnWindows, RegistryHelpersUnderBothRoots) {
  const std::wstring key = L"Software\\QuillmakerTests\\" + uniqueName(L"Helpers-");
  // Pairs the helpers' root with the API's handle for the same root, so each pass writes through
  // one and reads through the other. The second pass needs the right to write under
  // HKEY_LOCAL_MACHINE.
  for (const auto& [root, handle] : {std::pair{RegistryRoot::CurrentUser, HKEY_CURRENT_USER},
                                     std::pair{RegistryRoot::LocalMachine, HKEY_LOCAL_MACHINE}}) {
    SCOPED_TRACE(rootName(root));
    const std::string subkey = narrow(key) + "\\Мой продукт";
    // No key has been created beforehand, so this write also has to create the missing levels of
    // the path.
    EXPECT_TRUE(writeRegistryString(system_, root, subkey, "Путь", "C:\\Программа"));
    EXPECT_TRUE(writeRegistryDword(system_, root, subkey, "Число", -2));
    EXPECT_EQ(registryString(handle, widen(subkey), L"Путь"), L"C:\\Программа");
    EXPECT_EQ(registryDword(handle, widen(subkey), L"Число"), 0xFFFFFFFEu);
    EXPECT_EQ(readRegistryString(system_, root, subkey, "Путь"), "C:\\Программа");
    // The helper returns the signed number, while the direct read above sees the same 32 bits as
    // 0xFFFFFFFE.
    EXPECT_EQ(readRegistryDword(system_, root, subkey, "Число"), -2);
    // Reading a value as the wrong type gives the neutral result, 0 for a number and an empty
    // string for text, although the value exists.
    EXPECT_EQ(readRegistryDword(system_, root, subkey, "Путь"), 0);
    EXPECT_EQ(readRegistryString(system_, root, subkey, "Число"), "");
    EXPECT_TRUE(registryValueExists(system_, root, subkey, "Путь"));
    deleteRegistryValue(system_, root, subkey, "Путь");
    EXPECT_FALSE(registryValueExists(system_, root, subkey, "Путь"));
    EXPECT_EQ(registryString(handle, widen(subkey), L"Путь"), std::nullopt);
    // Deleting from a missing key must not create that key, which the failed open below confirms.
    deleteRegistryValue(system_, root, narrow(key) + "\\Missing", "Путь");
    HKEY opened = nullptr;
    EXPECT_NE(RegOpenKeyExW(handle, (key + L"\\Missing").c_str(), 0, KEY_READ, &opened),
              ERROR_SUCCESS);
    // Removes the key with everything below it. The shared parent goes next, but only when no
    // other run still has a key there.
    SHDeleteKeyW(handle, key.c_str());
    RegDeleteKeyW(handle, L"Software\\QuillmakerTests");
  }
}

}  // namespace
}  // namespace qm::setup
