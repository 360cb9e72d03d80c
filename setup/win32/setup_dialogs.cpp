/*
 * Wraps two modal shell dialogs behind functions that take and return narrow strings, widening on
 * the way in and narrowing on the way out. Each call blocks until its dialog closes, so the
 * structures can hold raw pointers to local strings and buffers. The folder browser takes its
 * window title and start folder through a callback, while the save dialog reads everything from
 * its structure.
 */
#include "setup/win32/setup_dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace qm::setup::win32 {
namespace {

using qm::win32::narrow;
using qm::win32::widen;

// BROWSEINFOW has no field for a window title or a start folder, so both reach the callback by
// address through lParam.
struct BrowseStart {
  std::wstring title;
  std::wstring initialFolder;
};

// https://learn.microsoft.com/windows/win32/api/shlobj_core/nc-shlobj_core-bffcallback
int CALLBACK startBrowsing(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    const auto& start = *reinterpret_cast<const BrowseStart*>(data);
    SetWindowTextW(dialog, start.title.c_str());
    if (!start.initialFolder.empty()) {
      // TRUE marks the last argument as a path string; FALSE would mean an item ID list.
      SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                   reinterpret_cast<LPARAM>(start.initialFolder.c_str()));
    }
  }
  return 0;
}

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would accept a missing
  // path.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "Текстовые файлы|*.txt" as the dialogs want it: pairs separated by NULs, ending in two.
std::vector<wchar_t> dialogFilter(const std::string& filter) {
  std::vector<wchar_t> result;
  for (wchar_t character : widen(filter)) result.push_back(character == L'|' ? L'\0' : character);
  // The first NUL ends the last pattern, the second the list: "A|*.a" becomes A, NUL, *.a, NUL,
  // NUL.
  result.push_back(L'\0');
  result.push_back(L'\0');
  return result;
}

}  // namespace

std::optional<std::string> browseForFolder(HWND owner, const std::string& title,
                                           const std::string& label, const std::string& initial) {
  // The browser opens on the folder, or on the nearest folder above it that exists.
  BrowseStart start{widen(title), widen(initial)};
  while (!start.initialFolder.empty() && !isFolder(start.initialFolder)) {
    const std::size_t separator = start.initialFolder.find_last_of(L'\\');
    start.initialFolder.resize(separator == std::wstring::npos ? 0 : separator);
    // "C:" alone names the current folder of the drive; its root is meant.
    if (start.initialFolder.size() == 2 && start.initialFolder[1] == L':') start.initialFolder += L'\\';
  }
  const std::wstring text = widen(label);
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = text.c_str();
  // The new dialog style needs COM initialised on the calling thread as a single-threaded
  // apartment; the caller must have done that.
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = &startBrowsing;
  browse.lParam = reinterpret_cast<LPARAM>(&start);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  const BOOL hasPath = SHGetPathFromIDListW(chosen, path);
  // The caller owns the returned ID list, so it is freed before the result is tested and both
  // exits release it.
  CoTaskMemFree(chosen);
  if (!hasPath) return std::nullopt;
  return narrow(path);
}

std::optional<std::string> saveFileDialog(HWND owner, const std::string& filter) {
  // The leading NUL means that no file name is proposed. The size counts characters, not bytes.
  std::vector<wchar_t> fileName(32768, L'\0');
  const std::vector<wchar_t> filterText = dialogFilter(filter);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filterText.data();
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                 OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return narrow(fileName.data());
}

}  // namespace qm::setup::win32
