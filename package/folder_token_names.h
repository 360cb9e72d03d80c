#pragma once
// The names of the folder tokens: a name between two "%" at the start of a project path, such as
// "%Desktop%" or "%Windows Disk%", that stands for a folder whose place is known only on the
// target machine. The setup program resolves them (setup/folder_tokens.h); the check of a
// package's paths accepts them, and only them, at the start of a path.

#include <cstddef>
#include <span>
#include <string_view>

namespace qm::package {

// The 37 token names, in the order in which a name is matched against them: the Windows disk,
// the system and Windows folders, then the Shell Folders values under HKEY_LOCAL_MACHINE and,
// from kFirstUserToken on, under HKEY_CURRENT_USER.
std::span<const std::string_view> folderTokenNames();

inline constexpr std::size_t kFirstUserToken = 15;

}  // namespace qm::package
