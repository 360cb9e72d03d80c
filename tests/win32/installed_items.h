#pragma once
// Reading what an installation left on the machine: files and folders, registry values of
// HKEY_CURRENT_USER and the targets of shortcut files. Paths are UTF-8.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace qm::tests {

// The file's bytes, or "<missing>" when it cannot be read.
std::string fileBytes(const std::string& path);
bool exists(const std::string& path);
// Every file and folder below the folder, as paths relative to it (folders end with "\"),
// sorted.
std::vector<std::string> contentsOf(const std::string& folder, const std::string& below = {});

// Values below HKEY_CURRENT_USER unless another root is given.
std::optional<std::wstring> registryString(const std::wstring& key, const std::wstring& name,
                                           HKEY root = HKEY_CURRENT_USER);
std::optional<DWORD> registryDword(const std::wstring& key, const std::wstring& name,
                                   HKEY root = HKEY_CURRENT_USER);

// The target of a shortcut file, read with the shell's own link object (COM must be started);
// nothing when the file is no shell link.
std::optional<std::string> shortcutTarget(const std::string& file);

}  // namespace qm::tests
