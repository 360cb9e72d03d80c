#include "editor/win32/windows_editor_ui.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "editor/shortcut_editor.h"
#include "editor/win32/input_box.h"
#include "editor/win32/shortcut_editor_window.h"
#include "platform/win32/wide_text.h"
#include "win32ui/hidden_folders_filter.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::narrow;
using qm::win32::widen;

// "Проекты Quillmaker|*.qmp" as the dialogs want it: pairs separated by NULs, ending in two.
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

std::optional<std::vector<wchar_t>> runFileDialog(HWND owner, const std::string& filter, DWORD flags,
                                                  bool save, const std::string& title = {},
                                                  const std::string& initialFileName = {}) {
  std::vector<wchar_t> fileName(kFileNameBuffer, L'\0');
  const std::wstring initial = widen(initialFileName);
  if (initial.size() < fileName.size()) std::copy(initial.begin(), initial.end(), fileName.begin());
  const std::vector<wchar_t> filterText = dialogFilter(filter);
  const std::wstring caption = widen(title);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  dialog.lpstrFilter = filter.empty() ? nullptr : filterText.data();
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | flags;
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  return fileName;
}

struct BrowseSettings {
  std::wstring caption;
  win32ui::HiddenFoldersFilter filter;
};

// https://learn.microsoft.com/windows/win32/api/shlobj_core/nc-shlobj_core-bffcallback
int CALLBACK setUpBrowseDialog(HWND dialog, UINT message, LPARAM argument, LPARAM data) {
  auto& settings = *reinterpret_cast<BrowseSettings*>(data);
  if (message == BFFM_INITIALIZED) SetWindowTextW(dialog, settings.caption.c_str());
  if (message == BFFM_IUNKNOWN) settings.filter.installOn(reinterpret_cast<IUnknown*>(argument));
  return 0;
}

}  // namespace

void WindowsEditorUi::setOwner(HWND owner, HFONT font, std::function<void()> shortcutEditorClosed) {
  owner_ = owner;
  font_ = font;
  shortcutEditorClosed_ = std::move(shortcutEditorClosed);
}

void WindowsEditorUi::showError(const std::string& text) { showErrorTitled(text, "Ошибка"); }

void WindowsEditorUi::showErrorTitled(const std::string& text, const std::string& title) {
  MessageBoxW(owner_, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR);
}

bool WindowsEditorUi::askYesNo(const std::string& text, const std::string& title) {
  return MessageBoxW(owner_, widen(text).c_str(), widen(title).c_str(), MB_YESNO) == IDYES;
}

std::optional<std::string> WindowsEditorUi::saveDialog(const std::string& filter) {
  const auto fileName = runFileDialog(owner_, filter, OFN_OVERWRITEPROMPT, true);
  if (!fileName) return std::nullopt;
  return narrow(fileName->data());
}

std::optional<std::string> WindowsEditorUi::openDialog(const std::string& filter) {
  const auto fileName = runFileDialog(owner_, filter, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, false);
  if (!fileName) return std::nullopt;
  return narrow(fileName->data());
}

std::optional<std::string> WindowsEditorUi::openFileDialog(const std::string& title,
                                                          const std::string& filter,
                                                          const std::string& fileName) {
  const auto chosen =
      runFileDialog(owner_, filter, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, false, title, fileName);
  if (!chosen) return std::nullopt;
  return narrow(chosen->data());
}

void WindowsEditorUi::showHelp(const std::string& text) {
  MessageBoxW(owner_, widen(text).c_str(), L"Справка", MB_OK | MB_ICONQUESTION);
}

std::vector<std::string> WindowsEditorUi::openFilesDialog() {
  const auto buffer =
      runFileDialog(owner_, "", OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, false);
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

std::string WindowsEditorUi::inputBox(const std::string& title, const std::string& prompt,
                                      const std::string& defaultText) {
  const auto answer = showInputBox(owner_, widen(title), widen(prompt), widen(defaultText));
  return answer ? narrow(*answer) : defaultText;
}

std::optional<std::string> WindowsEditorUi::browseForFolder(const std::string& title,
                                                            const std::string& label) {
  // The shell's dialog shows the label above its tree; the caption is set once it exists, and
  // the filter that lists hidden folders too once the dialog offers its site.
  BrowseSettings settings;
  settings.caption = widen(title);
  const std::wstring text = widen(label);
  BROWSEINFOW browse = {};
  browse.hwndOwner = owner_;
  browse.lpszTitle = text.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = &setUpBrowseDialog;
  browse.lParam = reinterpret_cast<LPARAM>(&settings);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  const BOOL hasPath = SHGetPathFromIDListW(chosen, path);
  CoTaskMemFree(chosen);
  if (!hasPath) return std::nullopt;
  return narrow(path);
}

void WindowsEditorUi::showShortcutEditor(std::unique_ptr<ShortcutEditor> shortcutEditor) {
  ShortcutEditorWindow::show(owner_, font_, std::move(shortcutEditor), shortcutEditorClosed_);
}

}  // namespace qm::editor::win32
