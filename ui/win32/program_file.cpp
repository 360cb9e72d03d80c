#include "ui/win32/program_file.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace qm::win32ui {
namespace {

std::wstring programPath() {
  // The path may be longer than MAX_PATH; the buffer grows until the whole path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::string runningProgramPath() { return qm::win32::narrow(programPath()); }

std::string runningProgramFolder() {
  std::wstring path = programPath();
  if (path.empty()) return {};
  path.resize(path.find_last_of(L'\\') + 1);
  return qm::win32::narrow(path);
}

}  // namespace qm::win32ui
