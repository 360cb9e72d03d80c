#pragma once
// Folder tokens: a name between two "%" at the start of a project path, such as "%Desktop%" or
// "%Windows Disk%", that stands for a folder whose place is known only on the target machine.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "package/folder_token_names.h"
#include "platform/system.h"

namespace qm::setup {

// The folders of the machine that the tokens stand for.
struct SystemFolders {
  std::string windowsFolder;
  std::string systemFolder;
  // The string value of that name in the key
  // SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders under the root; empty when
  // it cannot be read.
  std::function<std::string(platform::RegistryRoot root, const std::string& name)> shellFolder;
};

// The key, under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, whose values the tokens name.
inline constexpr std::string_view kShellFoldersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The 37 token names, in the order in which a name is matched against them.
using package::folderTokenNames;

// Turns a project path into a machine path by resolving the folder token at its start:
// "%Desktop%\Моя компания\x" becomes "<desktop folder>\Моя компания\x". Never fails; a path
// without a token comes back without its single trailing "\", an unknown name stands for itself,
// and a token whose folder is unknown (or the names "" and "error") means the Windows folder.
std::string resolveFolderTokens(std::string_view path, const SystemFolders& folders);

// Where the install step puts a project path of a package's record: with a "%" anywhere through
// resolveFolderTokens, otherwise behind the installation folder (which ends with "\").
std::string placeProjectPath(std::string_view projectPath, const SystemFolders& folders,
                             const std::string& installFolder);

}  // namespace qm::setup
