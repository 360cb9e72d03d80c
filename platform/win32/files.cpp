// Files, folders, file streams and free space on the wide-character API.

#include <windows.h>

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

std::int64_t WindowsSystem::freeDiskSpace() {
  ULARGE_INTEGER availableToCaller;
  if (!GetDiskFreeSpaceExW(nullptr, &availableToCaller, nullptr, nullptr)) return -1;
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

std::unique_ptr<ByteReader> WindowsSystem::openForReading(const std::string& path) {
  HANDLE handle =
      CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WindowsReader>(handle);
}

std::unique_ptr<ByteWriter> WindowsSystem::openForWriting(const std::string& path) {
  HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WindowsWriter>(handle);
}

}  // namespace qm::platform
