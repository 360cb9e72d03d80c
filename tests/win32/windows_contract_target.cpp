// The system contract against the real Windows API: under Wine here, on Windows as it is.
// Each test gets a fresh folder in the temporary folder and a fresh key under
// HKEY_CURRENT_USER\Software\QuillmakerTests, and both are removed afterwards.

#include <windows.h>
#include <shlwapi.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "tests/platform/contract_target.h"

namespace qm::platform::contract {
namespace {

constexpr const wchar_t* kTestsKey = L"Software\\QuillmakerTests";

bool runningOnWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Wine maps the Unix root to Z:; the process's own status tells which Unix user runs Wine.
// Root writes through the read-only marks that Wine keeps as missing write permissions.
bool wineRunsAsRoot() {
  std::ifstream status("Z:\\proc\\self\\status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) == 0) {
      std::istringstream fields(line.substr(4));
      long realUser = -1;
      fields >> realUser;
      return realUser == 0;
    }
  }
  return false;
}

// Removes a folder tree, clearing the marks that would keep its files.
void removeTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(folder.c_str());
}

class WindowsTarget final : public ContractTarget {
 public:
  WindowsTarget() {
    static int testCount = 0;
    const std::wstring unique =
        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++testCount);
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    folder_ = std::wstring(temporary) + L"QuillmakerContract-" + unique;
    CreateDirectoryW(folder_.c_str(), nullptr);
    key_ = std::wstring(kTestsKey) + L"\\Contract-" + unique;
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    startFolder_ = current;
    machine_ = !runningOnWine()   ? Machine::Windows
               : wineRunsAsRoot() ? Machine::WineAsRoot
                                  : Machine::WineAsUser;
  }
  ~WindowsTarget() override {
    SetCurrentDirectoryW(startFolder_.c_str());
    removeTree(folder_);
    SHDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, kTestsKey);  // only goes when no other test's key is left
  }

  System& system() override { return system_; }
  Machine machine() const override { return machine_; }
  std::string scratchFolder() const override { return win32::narrow(folder_); }
  std::string scratchKey() const override { return win32::narrow(key_); }
  void enterFolder(const std::string& folder) override {
    SetCurrentDirectoryW(win32::widen(folder).c_str());
  }
  void plantExpandableString(const std::string& keyPath, const std::string& valueName,
                             const std::string& text) override {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, win32::widen(keyPath).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    const std::wstring data = win32::widen(text);
    RegSetValueExW(key, win32::widen(valueName).c_str(), 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  bool makeLink(const std::string& path, const std::string& target) override {
    const std::wstring link = win32::widen(path);
    const std::wstring pointed = win32::widen(target);
    const DWORD targetAttributes = GetFileAttributesW(pointed.c_str());
    const DWORD flags = targetAttributes != INVALID_FILE_ATTRIBUTES &&
                                (targetAttributes & FILE_ATTRIBUTE_DIRECTORY)
                            ? SYMBOLIC_LINK_FLAG_DIRECTORY
                            : 0;
    // Wine 8 answers success and makes nothing: only a link that is there counts.
    return CreateSymbolicLinkW(link.c_str(), pointed.c_str(), flags) &&
           GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

 private:
  ComApartment apartment_;
  WindowsSystem system_;
  Machine machine_ = Machine::Windows;
  std::wstring folder_;
  std::wstring key_;
  std::wstring startFolder_;
};

}  // namespace

std::unique_ptr<ContractTarget> makeContractTarget() { return std::make_unique<WindowsTarget>(); }

}  // namespace qm::platform::contract
