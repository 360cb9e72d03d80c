#include "win32ui/common_dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

#include "platform/win32/wide_text.h"
#include "win32ui/hidden_folders_filter.h"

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

// "Текстовые файлы|*.txt" as the dialogs want it: pairs separated by NULs, ending in two.
std::vector<wchar_t> dialogFilter(const std::string& filter) {
  std::vector<wchar_t> result;
  for (wchar_t character : widen(filter)) result.push_back(character == L'|' ? L'\0' : character);
  result.push_back(L'\0');
  result.push_back(L'\0');
  return result;
}

// The file dialogs fill one buffer; a multiple selection comes back as the folder followed by
// the file names, each ended by a NUL, the list ended by a second NUL.
constexpr std::size_t kFileNameBuffer = 65536;

std::optional<std::vector<wchar_t>> runFileDialog(HWND owner, const FileDialog& options, DWORD flags,
                                                  bool save) {
  std::vector<wchar_t> fileName(kFileNameBuffer, L'\0');
  const std::wstring initial = widen(options.fileName);
  if (initial.size() < fileName.size()) std::copy(initial.begin(), initial.end(), fileName.begin());
  const std::vector<wchar_t> filterText = dialogFilter(options.filter);
  const std::wstring caption = widen(options.title);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  dialog.lpstrFilter = options.filter.empty() ? nullptr : filterText.data();
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | options.flags | flags;
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  return fileName;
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

std::optional<std::string> showSaveDialog(HWND owner, const FileDialog& dialog) {
  const auto fileName = runFileDialog(owner, dialog, 0, true);
  if (!fileName) return std::nullopt;
  return narrow(fileName->data());
}

std::optional<std::string> showOpenDialog(HWND owner, const FileDialog& dialog) {
  const auto fileName = runFileDialog(owner, dialog, 0, false);
  if (!fileName) return std::nullopt;
  return narrow(fileName->data());
}

std::vector<std::string> showOpenFilesDialog(HWND owner, const FileDialog& dialog) {
  const auto buffer = runFileDialog(owner, dialog, OFN_ALLOWMULTISELECT, false);
  if (!buffer) return {};
  // One file: the buffer holds its full path. Several: the folder, then each name.
  std::vector<std::wstring> parts;
  for (const wchar_t* part = buffer->data(); *part; part += wcslen(part) + 1) parts.emplace_back(part);
  std::vector<std::string> paths;
  if (parts.size() == 1) {
    paths.push_back(narrow(parts.front()));
    return paths;
  }
  std::wstring folder = parts.front();
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  for (std::size_t index = 1; index < parts.size(); ++index) paths.push_back(narrow(folder + parts[index]));
  return paths;
}

std::optional<LOGFONTW> chooseFont(HWND owner, const LOGFONTW& initial) {
  LOGFONTW chosen = initial;
  CHOOSEFONTW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpLogFont = &chosen;
  dialog.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  if (!ChooseFontW(&dialog)) return std::nullopt;
  return chosen;
}

}  // namespace qm::win32ui
