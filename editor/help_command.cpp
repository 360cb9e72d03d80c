/*
 * Hands the help file's path to the shell and turns the returned code into an error text. openHelp
 * completes the folder first and uses that same string for both the path and the message, because
 * helpFailureMessage joins folder and file name without adding a separator.
 */
#include "editor/help_command.h"

namespace qm::editor {
namespace {

// The shell's result codes for a failed open.
constexpr int kOutOfResources = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;

std::string withTrailingSeparator(std::string folder) {
  // An empty folder stays empty: adding the separator would turn a relative path into one at the
  // drive's root.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

std::optional<std::string> helpFailureMessage(int shellResult, const std::string& editorFolder) {
  switch (shellResult) {
    case kFileNotFound:
      return "Файл не найден (" + editorFolder + std::string(kHelpFileName) + ").";
    case kPathNotFound:
      return "Папка не найдена";
    case kAccessDenied:
      return "Доступ к файлу запрещен";
    case kOutOfResources:
      return "Недостаточно памяти для открытия файла";
    default:
      return std::nullopt;
  }
}

void openHelp(platform::System& system, EditorUi& ui, const std::string& editorFolder) {
  const std::string folder = withTrailingSeparator(editorFolder);
  const int result =
      system.shellOpen(folder + std::string(kHelpFileName), platform::OwnerWindow::None);
  if (const auto message = helpFailureMessage(result, folder)) ui.showError(*message);
}

}  // namespace qm::editor
