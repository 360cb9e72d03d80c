/*
 * Asks for one file or several to open through runFileDialog and converts the wide text in the
 * returned buffer to narrow paths. Without a result, the caller gets nullopt or an empty list.
 */
#include "ui/win32/common_dialogs.h"

#include <commdlg.h>

#include <cwchar>

#include "platform/win32/wide_text.h"
#include "ui/win32/file_dialog_runner.h"

namespace qm::win32ui {

using qm::win32::narrow;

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
  // Each part ends with a null character, and an empty part ends the list.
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

}  // namespace qm::win32ui
