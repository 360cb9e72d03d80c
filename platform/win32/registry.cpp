// The registry on the wide-character API. Every call opens its key for exactly as long as it
// needs it. Reads ask only for KEY_READ, so that values under HKEY_LOCAL_MACHINE stay readable
// for a standard user, who is refused any write access there.

#include <windows.h>
#include <shlwapi.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"

namespace qm::platform {
namespace {

HKEY rootHandle(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
      return HKEY_USERS;
    case RegistryRoot::CurrentConfig:
      return HKEY_CURRENT_CONFIG;
  }
  return nullptr;
}

// An open registry key, closed when it goes out of scope.
class OpenKey {
 public:
  OpenKey() = default;
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  bool open(RegistryRoot root, const std::string& keyPath, REGSAM access) {
    return RegOpenKeyExW(rootHandle(root), win32::widen(keyPath).c_str(), 0, access, &key_) ==
           ERROR_SUCCESS;
  }
  // Opens the key, creating it with all missing levels when it is not there.
  bool create(RegistryRoot root, const std::string& keyPath, REGSAM access) {
    return RegCreateKeyExW(rootHandle(root), win32::widen(keyPath).c_str(), 0, nullptr,
                           REG_OPTION_NON_VOLATILE, access, nullptr, &key_,
                           nullptr) == ERROR_SUCCESS;
  }
  HKEY handle() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The raw data and type of a value; nothing when it cannot be read.
struct RawValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

std::optional<RawValue> queryValue(HKEY key, const std::wstring& name) {
  RawValue value;
  DWORD size = 0;
  // The value may grow between asking its size and reading it; ask again when it did.
  for (int attempt = 0; attempt < 4; ++attempt) {
    LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    value.data.resize(size);
    status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                              value.data.empty() ? nullptr : value.data.data(), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return std::nullopt;
    value.data.resize(size);
    return value;
  }
  return std::nullopt;
}

bool writeValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                DWORD type, const BYTE* data, DWORD size) {
  OpenKey key;
  if (!key.create(root, keyPath, KEY_SET_VALUE)) return false;
  return RegSetValueExW(key.handle(), win32::widen(valueName).c_str(), 0, type, data, size) ==
         ERROR_SUCCESS;
}

}  // namespace

bool WindowsSystem::openKey(RegistryRoot root, const std::string& keyPath, KeyAccess access,
                            bool createMissing) {
  const REGSAM rights = access == KeyAccess::Read ? KEY_READ : KEY_READ | KEY_WRITE;
  OpenKey key;
  return createMissing ? key.create(root, keyPath, rights) : key.open(root, keyPath, rights);
}

std::optional<std::string> WindowsSystem::readString(RegistryRoot root, const std::string& keyPath,
                                                     const std::string& valueName) {
  OpenKey key;
  if (!key.open(root, keyPath, KEY_READ)) return std::nullopt;
  const std::optional<RawValue> value = queryValue(key.handle(), win32::widen(valueName));
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  // The stored text need not end with a NUL, and may hold one inside: it ends at the first.
  std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
  text.resize(std::wcslen(text.c_str()));
  return win32::narrow(text);
}

std::optional<std::uint32_t> WindowsSystem::readDword(RegistryRoot root, const std::string& keyPath,
                                                      const std::string& valueName) {
  OpenKey key;
  if (!key.open(root, keyPath, KEY_READ)) return std::nullopt;
  const std::optional<RawValue> value = queryValue(key.handle(), win32::widen(valueName));
  if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD)) {
    return std::nullopt;
  }
  DWORD number = 0;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

bool WindowsSystem::writeString(RegistryRoot root, const std::string& keyPath,
                                const std::string& valueName, const std::string& data) {
  const std::wstring text = win32::widen(data);
  const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return writeValue(root, keyPath, valueName, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                    size);
}

bool WindowsSystem::writeDword(RegistryRoot root, const std::string& keyPath,
                               const std::string& valueName, std::uint32_t data) {
  const DWORD number = data;
  return writeValue(root, keyPath, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                    sizeof number);
}

bool WindowsSystem::valueExists(RegistryRoot root, const std::string& keyPath,
                                const std::string& valueName) {
  OpenKey key;
  if (!key.open(root, keyPath, KEY_READ)) return false;
  return RegQueryValueExW(key.handle(), win32::widen(valueName).c_str(), nullptr, nullptr, nullptr,
                          nullptr) == ERROR_SUCCESS;
}

bool WindowsSystem::keyExists(RegistryRoot root, const std::string& keyPath) {
  OpenKey key;
  return key.open(root, keyPath, KEY_READ);
}

// SHDeleteKeyW takes the subkeys with it on every system; RegDeleteTreeW needs Vista.
bool WindowsSystem::deleteKey(RegistryRoot root, const std::string& keyPath) {
  if (keyPath.find_first_not_of('\\') == std::string::npos) return false;
  SHDeleteKeyW(rootHandle(root), win32::widen(keyPath).c_str());
  return !keyExists(root, keyPath);
}

bool WindowsSystem::deleteEmptyKey(RegistryRoot root, const std::string& keyPath) {
  if (keyPath.find_first_not_of('\\') == std::string::npos) return false;
  {
    OpenKey key;
    if (!key.open(root, keyPath, KEY_READ)) return !keyExists(root, keyPath);
    DWORD subkeys = 0;
    DWORD values = 0;
    if (RegQueryInfoKeyW(key.handle(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                         &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys != 0 || values != 0) {
      return false;
    }
  }
  // RegDeleteKeyW itself refuses a key with subkeys but would take its values with it: the
  // values were counted first.
  RegDeleteKeyW(rootHandle(root), win32::widen(keyPath).c_str());
  return !keyExists(root, keyPath);
}

std::optional<std::vector<std::string>> WindowsSystem::valueNames(RegistryRoot root,
                                                                 const std::string& keyPath) {
  OpenKey key;
  if (!key.open(root, keyPath, KEY_READ)) return std::nullopt;
  DWORD count = 0;
  DWORD longest = 0;
  if (RegQueryInfoKeyW(key.handle(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  std::wstring name(longest + 1, L'\0');
  for (DWORD index = 0; index < count; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    const LSTATUS status =
        RegEnumValueW(key.handle(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return std::nullopt;
    names.push_back(win32::narrow(std::wstring_view(name.data(), length)));
  }
  return names;
}

std::optional<StoredValue> WindowsSystem::readStoredValue(RegistryRoot root,
                                                          const std::string& keyPath,
                                                          const std::string& valueName) {
  OpenKey key;
  if (!key.open(root, keyPath, KEY_READ)) return std::nullopt;
  const std::optional<RawValue> value = queryValue(key.handle(), win32::widen(valueName));
  if (!value) return std::nullopt;
  return StoredValue{value->type, std::string(value->data.begin(), value->data.end())};
}

bool WindowsSystem::writeStoredValue(RegistryRoot root, const std::string& keyPath,
                                     const std::string& valueName, const StoredValue& value) {
  // The registry counts a text's ending NUL in when the caller left it out and one follows the
  // data in memory: a value kept without it must come back without it, so no NUL follows here.
  std::string data = value.bytes;
  data.append(2, '\xFF');
  return writeValue(root, keyPath, valueName, value.type, reinterpret_cast<const BYTE*>(data.data()),
                    static_cast<DWORD>(value.bytes.size()));
}

void WindowsSystem::deleteValue(RegistryRoot root, const std::string& keyPath,
                                const std::string& valueName) {
  OpenKey key;
  if (key.open(root, keyPath, KEY_SET_VALUE)) {
    RegDeleteValueW(key.handle(), win32::widen(valueName).c_str());
  }
}

}  // namespace qm::platform
