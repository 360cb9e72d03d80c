#include "package/folder_token_names.h"

#include <array>

namespace qm::package {
namespace {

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

}  // namespace

std::span<const std::string_view> folderTokenNames() { return kTokenNames; }

}  // namespace qm::package
