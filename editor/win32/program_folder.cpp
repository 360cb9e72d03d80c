#include "editor/win32/program_folder.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {

std::string runningProgramFolder() {
  // The path may be longer than MAX_PATH; the buffer grows until the whole path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  path.resize(path.find_last_of(L'\\') + 1);
  return qm::win32::narrow(path);
}

}  // namespace qm::editor::win32
