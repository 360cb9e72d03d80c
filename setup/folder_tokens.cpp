/*
 * Maps a package's project paths to places on the target machine. A path holding a "%" has its
 * leading name cut out, looked up by position in the shared name list and joined to the rest;
 * other paths go straight behind the installation folder. Nothing here checks that the resulting
 * folder exists.
 */
#include "setup/folder_tokens.h"

#include <optional>

#include "base/text.h"

namespace qm::setup {
namespace {

using platform::RegistryRoot;

// The folder a listed name stands for; nothing for a name that is not a token (matched exactly,
// letter case included).
std::optional<std::string> tokenValue(const std::string& name, const SystemFolders& folders) {
  const std::span<const std::string_view> names = package::folderTokenNames();
  for (std::size_t order = 0; order < names.size(); ++order) {
    if (name != names[order]) continue;
    // Position decides the meaning, so reordering the list changes results: with "C:\Windows" the
    // first name gives "C:".
    if (order == 0) return std::string(text::firstCharacters(folders.windowsFolder, 2));
    if (order == 1) return folders.systemFolder;
    if (order == 2) return folders.windowsFolder;
    // An empty answer makes the caller fall back to the Windows folder.
    if (!folders.shellFolder) return std::string();
    const RegistryRoot root =
        order < package::kFirstUserToken ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
    return folders.shellFolder(root, name);
  }
  return std::nullopt;
}

}  // namespace

std::string resolveFolderTokens(std::string_view path, const SystemFolders& folders) {
  if (path.empty()) return {};

  std::string copy(path);
  // With the opening "%" gone, the next one found closes the name: "%Desktop%\A\x" becomes
  // "Desktop%\A\x", giving "Desktop" and "A\x".
  if (const std::size_t first = copy.find('%'); first != std::string::npos) copy.erase(first, 1);

  std::string result;
  const std::size_t closing = copy.find('%');
  if (closing == std::string::npos) {
    result = copy;
  } else {
    const std::string name = copy.substr(0, closing);
    // The closing "%" goes, and the one character after it (normally the "\"), whatever it is.
    const std::string tail(text::dropCharacters(std::string_view(copy).substr(closing + 1), 1));
    std::string value = tokenValue(name, folders).value_or(name);
    if (value.empty() || value == "error") value = folders.windowsFolder;
    result = value + "\\" + tail;
  }
  // A bare token leaves an empty tail, so the separator just added goes again.
  if (!result.empty() && result.back() == '\\') result.pop_back();
  return result;
}

std::string placeProjectPath(std::string_view projectPath, const SystemFolders& folders,
                             const std::string& installFolder) {
  if (projectPath.find('%') != std::string_view::npos) return resolveFolderTokens(projectPath, folders);
  return installFolder + std::string(projectPath);
}

}  // namespace qm::setup
