/*
 * Judges a removal line by its text and answers with the reason to leave it alone, in Russian, or
 * with nothing when it may be acted on. The constructor turns the machine's folders into
 * comparable paths; refusal then sorts a line by kind and hands whole keys to wholeKeyRefusal,
 * files and folders to pathRefusal. Judging a line changes no member, so one object serves a whole
 * list.
 */
#include "setup/removal_line_check.h"

#include "base/text.h"
#include "package/folder_token_names.h"
#include "setup/apps_entry.h"
#include "setup/install_log.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

using paths::NameProblem;
using paths::PathForm;
using paths::WindowsPath;

// A whole key may go only when it is one entry of the list of installed programs, under the root
// where the finish step writes it.
std::optional<std::string> wholeKeyRefusal(std::string_view line) {
  const RegistryLineParts parts = splitRegistryLine(line);
  const std::optional<platform::RegistryRoot> root = rootNamed(parts.rootName);
  const bool entryRoot = root == platform::RegistryRoot::LocalMachine ||
                         root == platform::RegistryRoot::CurrentUser;
  const std::string_view subkey = parts.subkeyPath;
  const std::string prefix = std::string(kUninstallEntriesKey) + "\\";
  // The size test leaves room for at least one character of name, so the list's own key is
  // refused. The last character is cut off before the search for a backslash: "Quiz\" gives "Quiz"
  // and passes, "Quiz\Sub\" gives "Quiz\Sub" and is refused.
  if (entryRoot && subkey.size() > prefix.size() + 1 &&
      text::equalsIgnoreCase(subkey.substr(0, prefix.size()), prefix)) {
    const std::string_view entry = subkey.substr(prefix.size(), subkey.size() - prefix.size() - 1);
    if (entry.find('\\') == std::string_view::npos) return std::nullopt;
  }
  return std::string("раздел реестра не из списка установленных программ");
}

}  // namespace

RemovalLineCheck::RemovalLineCheck(const SystemFolders& folders) {
  std::vector<std::string> texts = {folders.windowsFolder, folders.systemFolder};
  for (const std::string_view name : package::folderTokenNames()) {
    std::string token(1, '%');
    token += name;
    token += '%';
    texts.push_back(resolveFolderTokens(token, folders));
  }
  for (const std::string& text : texts) {
    const WindowsPath folder = WindowsPath::parse(text).normalised();
    // A text that is no full path even after resolving is left out: the comparison deals with full
    // paths alone.
    if (folder.isAbsolute()) systemFolders_.push_back(folder);
  }
}

std::optional<std::string> RemovalLineCheck::refusal(std::string_view line) const {
  if (isErrorLine(line)) return std::string("запись об ошибке, а не элемент установки");
  // A line for a single registry value passes without further checks.
  if (isRegistryLine(line)) return isWholeKeyLine(line) ? wholeKeyRefusal(line) : std::nullopt;
  return pathRefusal(line);
}

std::optional<std::string> RemovalLineCheck::pathRefusal(std::string_view line) const {
  const WindowsPath path = WindowsPath::parse(line);
  if (path.form() == PathForm::device) return std::string("путь к устройству");
  if (!path.isAbsolute()) return std::string("относительный путь");
  for (const std::string& name : path.names()) {
    const std::optional<NameProblem> problem = paths::nameProblem(name);
    // Windows drops trailing dots and spaces itself; the comparisons below see the name it keeps.
    if (problem && *problem != NameProblem::trailingDotOrSpace) {
      return paths::nameProblemText(*problem, name);
    }
  }
  const WindowsPath normal = path.normalised();
  if (normal.isRoot()) return std::string("корень диска");
  for (const WindowsPath& folder : systemFolders_) {
    // True for the system folder itself and for a folder above it; the name counts tell the two
    // apart. "C:\Users" has fewer names than "C:\Users\Public\Desktop", so the message calls it a
    // folder that holds a system folder.
    if (!normal.contains(folder)) continue;
    const std::string quoted = "«" + folder.text() + "»";
    return normal.names().size() == folder.names().size()
               ? "системная папка " + quoted
               : "папка, в которой лежит системная папка " + quoted;
  }
  return std::nullopt;
}

// Resolves the folders anew on each call; for many lines, keep one RemovalLineCheck.
std::optional<std::string> removalLineRefusal(std::string_view line, const SystemFolders& folders) {
  return RemovalLineCheck(folders).refusal(line);
}

}  // namespace qm::setup
