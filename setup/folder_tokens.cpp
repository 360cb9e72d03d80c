#include "setup/folder_tokens.h"

#include <array>
#include <optional>

#include "base/text.h"

namespace qm::setup {
namespace {

using platform::RegistryRoot;

constexpr std::array<std::string_view, 37> kTokenNames = {
    // The machine's own folders.
    "Windows Disk", "System", "Windows",
    // Shell Folders values under HKEY_LOCAL_MACHINE (orders 4 to 15).
    "Common Administrative Tools", "Common AppData", "Common Desktop", "Common Documents",
    "Common Favorites", "Common Programs", "Common Start Menu", "Common Startup",
    "Common Templates", "CommonMusic", "CommonPictures", "CommonVideo",
    // Shell Folders values under HKEY_CURRENT_USER (orders 16 to 37).
    "AppData", "Cache", "CD Burning", "Cookies", "Desktop", "Favorites", "Fonts", "History",
    "Local AppData", "Local Settings", "My Music", "My Pictures", "My Video", "NetHood", "Personal",
    "PrintHood", "Programs", "Recent", "SendTo", "Start Menu", "Startup", "Templates"};

// Index of "AppData", the first name read under HKEY_CURRENT_USER.
constexpr std::size_t kFirstUserToken = 15;

// The folder a listed name stands for; nothing for a name that is not a token (matched exactly,
// letter case included).
std::optional<std::string> tokenValue(const std::string& name, const SystemFolders& folders) {
  for (std::size_t order = 0; order < kTokenNames.size(); ++order) {
    if (name != kTokenNames[order]) continue;
    if (order == 0) return std::string(text::firstCharacters(folders.windowsFolder, 2));
    if (order == 1) return folders.systemFolder;
    if (order == 2) return folders.windowsFolder;
    if (!folders.shellFolder) return std::string();
    const RegistryRoot root =
        order < kFirstUserToken ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
    return folders.shellFolder(root, name);
  }
  return std::nullopt;
}

}  // namespace

std::span<const std::string_view> folderTokenNames() { return kTokenNames; }

std::string resolveFolderTokens(std::string_view path, const SystemFolders& folders) {
  if (path.empty()) return {};

  std::string copy(path);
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
  if (!result.empty() && result.back() == '\\') result.pop_back();
  return result;
}

}  // namespace qm::setup
