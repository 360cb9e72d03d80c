// Files, folders, file streams and free space on the wide-character API.

#include <windows.h>
#include <bcrypt.h>
#include <sddl.h>

#include <algorithm>
#include <limits>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"

namespace qm::platform {
namespace {

std::wstring wide(const std::string& path) { return win32::widen(path); }

// The Windows and system folders come back without a trailing "\" except for a drive root.
// A result that does not fit MAX_PATH characters is a failure.
std::string folderFrom(UINT(WINAPI* ask)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH];
  const UINT length = ask(buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return win32::narrow(std::wstring_view(buffer, length));
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(wide(path).c_str()); }

// A reparse point that stands for another place: a symbolic link, a junction or a mount point.
// Others (a cloud file's placeholder, a deduplicated file) are the file itself.
// https://learn.microsoft.com/windows/win32/fileio/reparse-point-tags
bool namesAnotherPlace(DWORD reparseTag) { return IsReparseTagNameSurrogate(reparseTag); }

// The user that runs the program, as a security identifier's text ("S-1-5-21-..."); empty when
// the system does not tell.
std::wstring currentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::wstring text;
  std::string buffer(size, '\0');
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* sid = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      text = sid;
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return text;
}

// Sixteen random hexadecimal digits from the system's generator.
std::wstring randomName() {
  unsigned char bytes[8];
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) return {};
  std::wstring name;
  for (const unsigned char byte : bytes) {
    name += L"0123456789abcdef"[byte >> 4];
    name += L"0123456789abcdef"[byte & 0x0F];
  }
  return name;
}

// Reads and writes go through DWORD counts; larger requests are cut into pieces of this size.
constexpr std::int64_t kLargestTransfer = 1 << 30;

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

class WindowsReader final : public ByteReader {
 public:
  explicit WindowsReader(HANDLE handle) : file_(handle) {}

  std::int64_t read(char* buffer, std::int64_t capacity) override {
    if (capacity < 0) return -1;
    const auto request = static_cast<DWORD>(std::min(capacity, kLargestTransfer));
    DWORD count = 0;
    if (!ReadFile(file_.get(), buffer, request, &count, nullptr)) return -1;
    position_ += count;
    return count;
  }
  bool seek(std::int64_t position) override {
    LARGE_INTEGER target;
    target.QuadPart = position;
    if (position < 0 || !SetFilePointerEx(file_.get(), target, nullptr, FILE_BEGIN)) return false;
    position_ = position;
    return true;
  }
  std::int64_t position() const override { return position_; }
  std::int64_t size() const override {
    LARGE_INTEGER size;
    return GetFileSizeEx(file_.get(), &size) ? size.QuadPart : -1;
  }

 private:
  FileHandle file_;
  std::int64_t position_ = 0;
};

class WindowsWriter final : public ByteWriter {
 public:
  explicit WindowsWriter(HANDLE handle) : file_(handle) {}

  std::int64_t write(const char* data, std::int64_t size) override {
    if (size < 0) return -1;
    std::int64_t written = 0;
    while (written < size) {
      const auto request = static_cast<DWORD>(std::min(size - written, kLargestTransfer));
      DWORD count = 0;
      if (!WriteFile(file_.get(), data + written, request, &count, nullptr)) {
        return written > 0 ? written : -1;
      }
      written += count;
      if (count < request) break;
    }
    return written;
  }

 private:
  FileHandle file_;
};

}  // namespace

std::string WindowsSystem::windowsFolder() { return folderFrom(GetWindowsDirectoryW); }

std::string WindowsSystem::systemFolder() { return folderFrom(GetSystemDirectoryW); }

std::int64_t WindowsSystem::freeDiskSpace(const std::string& path) {
  // A folder that is not there yet counts by the nearest level that is.
  std::string folder = path;
  while (!folder.empty() && !folderExists(folder)) {
    const std::size_t separator = folder.find_last_of("\\/");
    if (separator == std::string::npos) return -1;
    folder.resize(separator);
    if (!folder.empty() && folder.back() == ':') folder += '\\';
  }
  if (folder.empty()) return -1;
  ULARGE_INTEGER availableToCaller;
  if (!GetDiskFreeSpaceExW(wide(folder).c_str(), &availableToCaller, nullptr, nullptr)) return -1;
  constexpr auto kLargest = static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(std::min(availableToCaller.QuadPart, kLargest));
}

bool WindowsSystem::fileExists(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WindowsSystem::folderExists(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WindowsSystem::createFolder(const std::string& path) {
  if (path.empty()) return false;
  // Level by level from the top: every separator ends the path of one level. The drive ("C:")
  // and the empty text before a leading separator are not levels; levels that exist are passed
  // over.
  for (std::size_t separator = path.find_first_of("\\/"); separator != std::string::npos;
       separator = path.find_first_of("\\/", separator + 1)) {
    const std::string level = path.substr(0, separator);
    if (level.empty() || level.back() == ':' || folderExists(level)) continue;
    CreateDirectoryW(wide(level).c_str(), nullptr);
  }
  if (!folderExists(path)) CreateDirectoryW(wide(path).c_str(), nullptr);
  return folderExists(path);
}

std::optional<FileAttributes> WindowsSystem::attributes(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return FileAttributes{(attributes & FILE_ATTRIBUTE_HIDDEN) != 0,
                        (attributes & FILE_ATTRIBUTE_READONLY) != 0,
                        (attributes & FILE_ATTRIBUTE_SYSTEM) != 0};
}

bool WindowsSystem::setAttributes(const std::string& path, const FileAttributes& attributes) {
  DWORD flags = 0;
  if (attributes.hidden) flags |= FILE_ATTRIBUTE_HIDDEN;
  if (attributes.readOnly) flags |= FILE_ATTRIBUTE_READONLY;
  if (attributes.system) flags |= FILE_ATTRIBUTE_SYSTEM;
  if (flags == 0) flags = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesW(wide(path).c_str(), flags) != 0;
}

bool WindowsSystem::copyFile(const std::string& from, const std::string& to) {
  if (isLink(to)) return false;
  return CopyFileW(wide(from).c_str(), wide(to).c_str(), FALSE) != 0;
}

bool WindowsSystem::moveFile(const std::string& from, const std::string& to) {
  return MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

bool WindowsSystem::deleteFile(const std::string& path) {
  return DeleteFileW(wide(path).c_str()) != 0;
}

bool WindowsSystem::deleteFolder(const std::string& path) {
  return RemoveDirectoryW(wide(path).c_str()) != 0;
}

// The system keeps the request in the registry under HKEY_LOCAL_MACHINE, which only an
// administrator may change.
// https://learn.microsoft.com/windows/win32/api/winbase/nf-winbase-movefileexw
bool WindowsSystem::deleteAtRestart(const std::string& path) {
  return MoveFileExW(wide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

std::optional<std::vector<FolderEntry>> WindowsSystem::listFolder(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide(joinPath(path, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // Only a drive root can be truly empty (every other folder holds "." and "..").
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<FolderEntry>{};
    return std::nullopt;
  }
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back(
        {win32::narrow(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &found));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  if (!complete) return std::nullopt;
  return entries;
}

bool WindowsSystem::isLink(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  // The tag comes with the folder listing's entry.
  // https://learn.microsoft.com/windows/win32/api/minwinbase/ns-minwinbase-win32_find_dataw
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && namesAnotherPlace(found.dwReserved0);
}

std::optional<std::string> WindowsSystem::createPrivateFolder() {
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  const std::wstring user = currentUserSid();
  if (length == 0 || length > MAX_PATH || user.empty()) return std::nullopt;
  // Full control for the user, the system and the administrators, nobody else, and nothing
  // inherited from the temporary folder.
  // https://learn.microsoft.com/windows/win32/secauthz/security-descriptor-string-format
  const std::wstring descriptor =
      L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + L")";
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                            &security, nullptr)) {
    return std::nullopt;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
  std::optional<std::string> made;
  // CreateDirectoryW fails on any existing name, a link's included, so a folder made here is
  // always new; a name that is taken is followed by another.
  for (int attempt = 0; attempt < 16 && !made; ++attempt) {
    const std::wstring name = randomName();
    if (name.empty()) break;
    const std::wstring folder = std::wstring(temporary, length) + L"qm-" + name;
    if (CreateDirectoryW(folder.c_str(), &attributes)) {
      made = win32::narrow(folder);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  LocalFree(security);
  return made;
}

std::unique_ptr<ByteReader> WindowsSystem::openForReading(const std::string& path) {
  HANDLE handle =
      CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WindowsReader>(handle);
}

std::unique_ptr<ByteWriter> WindowsSystem::openForWriting(const std::string& path) {
  // The file is opened without following a link that stands at its name, so that one planted
  // there is found and refused rather than written through; an existing file is then emptied
  // as CREATE_ALWAYS would, with its refusal of hidden and system files.
  HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  auto writer = std::make_unique<WindowsWriter>(handle);
  if (GetLastError() != ERROR_ALREADY_EXISTS) return writer;
  FILE_ATTRIBUTE_TAG_INFO existing{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &existing, sizeof existing)) {
    return nullptr;
  }
  if ((existing.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      namesAnotherPlace(existing.ReparseTag)) {
    return nullptr;
  }
  if (existing.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return nullptr;
  if (!SetEndOfFile(handle)) return nullptr;
  return writer;
}

}  // namespace qm::platform
