#include "package/install_targets.h"

#include <algorithm>

#include "base/text.h"
#include "base/windows_path.h"
#include "package/folder_token_names.h"
#include "package/shortcut_entry.h"

namespace qm::package {
namespace {

using paths::PathForm;
using paths::WindowsPath;

bool isFolderToken(std::string_view name) {
  const auto names = folderTokenNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The part of a project path that lies below the folder its token stands for: the setup program
// takes away the token and the one character after it (normally the "\"), whatever that is. The
// separators left at the front only join what the token stands for to the rest.
std::string_view belowToken(std::string_view path, std::size_t closing) {
  std::string_view rest = text::dropCharacters(path.substr(closing + 1), 1);
  while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
  return rest;
}

// What is wrong with a project path; nothing when it stays below the installation folder or its
// token's folder. `namesFile`: the path must end in a file's name.
std::optional<std::string> projectPathProblem(std::string_view path, bool namesFile) {
  std::string_view below = path;
  if (path.starts_with('%')) {
    const std::size_t closing = path.find('%', 1);
    if (closing == std::string_view::npos) return "знак «%» без пары в начале пути";
    const std::string_view token = path.substr(1, closing - 1);
    if (!isFolderToken(token)) return "неизвестная папка «%" + std::string(token) + "%»";
    below = belowToken(path, closing);
  } else if (path.find('%') != std::string_view::npos) {
    // Setup reads a "%" anywhere as the start of a token, and the path would lose its place
    // below the installation folder.
    return "знак «%» не в начале пути";
  }

  const WindowsPath parsed = WindowsPath::parse(below);
  switch (parsed.form()) {
    case PathForm::relative:
      break;
    case PathForm::rooted:
      return std::string("путь от корня диска");
    case PathForm::driveRelative:
    case PathForm::driveAbsolute:
      return "путь с диском «" + std::string(below.substr(0, 2)) + "»";
    case PathForm::network:
      return std::string("сетевой путь");
    case PathForm::device:
      return std::string("путь к устройству");
  }
  for (const std::string& name : parsed.names()) {
    if (const auto problem = paths::nameProblem(name)) return paths::nameProblemText(*problem, name);
  }
  if (namesFile && (parsed.names().empty() || parsed.endsWithSeparator())) {
    return std::string("нет имени файла");
  }
  return std::nullopt;
}

}  // namespace

std::optional<UnsafeTarget> unsafeTargetOf(std::string_view recordName) {
  if (!recordName.starts_with(kShortcutMarker)) {
    if (auto problem = projectPathProblem(recordName, true)) {
      return UnsafeTarget{TargetPart::filePath, std::string(recordName), std::move(*problem)};
    }
    return std::nullopt;
  }
  const ShortcutEntry entry = splitShortcutEntry(recordName);
  if (auto problem = projectPathProblem(entry.folder, false)) {
    return UnsafeTarget{TargetPart::shortcutFolder, entry.folder, std::move(*problem)};
  }
  // The name is one name: a separator in it would put the shortcut into another folder.
  if (const auto problem = paths::nameProblem(entry.name)) {
    return UnsafeTarget{TargetPart::shortcutName, entry.name,
                        paths::nameProblemText(*problem, entry.name)};
  }
  if (auto problem = projectPathProblem(entry.target, true)) {
    return UnsafeTarget{TargetPart::shortcutTarget, entry.target, std::move(*problem)};
  }
  return std::nullopt;
}

std::string unsafeTargetText(const UnsafeTarget& target) {
  std::string label;
  switch (target.part) {
    case TargetPart::filePath:
      label = "путь установки файла";
      break;
    case TargetPart::shortcutTarget:
      label = "путь к файлу ярлыка";
      break;
    case TargetPart::shortcutName:
      label = "имя ярлыка";
      break;
    case TargetPart::shortcutFolder:
      label = "папка ярлыка";
      break;
  }
  return label + " «" + target.text + "» (" + target.problem + ")";
}

}  // namespace qm::package
