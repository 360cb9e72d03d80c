#include "ui/win32/common_dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <cwchar>

#include "platform/win32/wide_text.h"
#include "ui/win32/file_dialog_runner.h"

namespace qm::win32ui {
namespace {

using qm::win32::narrow;
using qm::win32::widen;

// "Текстовые файлы|*.txt" as the dialogs want it: pairs separated by NULs, ending in two.
std::vector<wchar_t> dialogFilter(const std::string& filter) {
  std::vector<wchar_t> result;
  for (wchar_t character : widen(filter)) result.push_back(character == L'|' ? L'\0' : character);
  result.push_back(L'\0');
  result.push_back(L'\0');
  return result;
}

constexpr std::size_t kFileNameBuffer = 65536;

}  // namespace

std::optional<std::vector<wchar_t>> runFileDialog(HWND owner, const FileDialog& options, DWORD flags,
                                                  bool save) {
  std::vector<wchar_t> fileName(kFileNameBuffer, L'\0');
  const std::wstring initial = widen(options.fileName);
  if (initial.size() < fileName.size()) std::copy(initial.begin(), initial.end(), fileName.begin());
  const std::vector<wchar_t> filterText = dialogFilter(options.filter);
  const std::wstring caption = widen(options.title);
  const std::wstring defaultExtension = widen(options.defaultExtension);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  dialog.lpstrFilter = options.filter.empty() ? nullptr : filterText.data();
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | options.flags | flags;
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  return fileName;
}

std::optional<std::string> showSaveDialog(HWND owner, const FileDialog& dialog) {
  const auto fileName = runFileDialog(owner, dialog, 0, true);
  if (!fileName) return std::nullopt;
  return narrow(fileName->data());
}

}  // namespace qm::win32ui
