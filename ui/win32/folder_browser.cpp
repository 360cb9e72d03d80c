#include "ui/win32/common_dialogs.h"

#include <shlobj.h>

#include "platform/win32/wide_text.h"
#include "ui/win32/hidden_folders_filter.h"

namespace qm::win32ui {
namespace {

using qm::win32::narrow;
using qm::win32::widen;

struct BrowseStart {
  std::wstring title;
  std::wstring initialFolder;
  bool showHiddenFolders = false;
  HiddenFoldersFilter filter;
};

// https://learn.microsoft.com/windows/win32/api/shlobj_core/nc-shlobj_core-bffcallback
// The caption is set once the dialog exists, and the filter that lists hidden folders too once
// the dialog offers its site.
int CALLBACK setUpBrowser(HWND dialog, UINT message, LPARAM argument, LPARAM data) {
  auto& start = *reinterpret_cast<BrowseStart*>(data);
  if (message == BFFM_INITIALIZED) {
    SetWindowTextW(dialog, start.title.c_str());
    if (!start.initialFolder.empty()) {
      SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                   reinterpret_cast<LPARAM>(start.initialFolder.c_str()));
    }
  }
  if (message == BFFM_IUNKNOWN && start.showHiddenFolders) {
    start.filter.installOn(reinterpret_cast<IUnknown*>(argument));
  }
  return 0;
}

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder itself when it exists, else the nearest folder above it that does.
std::wstring nearestExistingFolder(std::wstring folder) {
  while (!folder.empty() && !isFolder(folder)) {
    const std::size_t separator = folder.find_last_of(L'\\');
    folder.resize(separator == std::wstring::npos ? 0 : separator);
    // "C:" alone names the current folder of the drive; its root is meant.
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  }
  return folder;
}

}  // namespace

std::optional<std::string> browseForFolder(HWND owner, const FolderBrowser& browser) {
  BrowseStart start;
  start.title = widen(browser.title);
  start.initialFolder = nearestExistingFolder(widen(browser.initialFolder));
  start.showHiddenFolders = browser.showHiddenFolders;
  const std::wstring label = widen(browser.label);
  BROWSEINFOW browse = {};
  browse.hwndOwner = owner;
  browse.lpszTitle = label.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = &setUpBrowser;
  browse.lParam = reinterpret_cast<LPARAM>(&start);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  const BOOL hasPath = SHGetPathFromIDListW(chosen, path);
  CoTaskMemFree(chosen);
  if (!hasPath) return std::nullopt;
  return narrow(path);
}

}  // namespace qm::win32ui
