#pragma once
// The one rule for the places a package installs to, applied by the packer before it writes a
// package and by the setup program before it installs one. A record of "setup.info" names a
// file's target path (a project path: the folders from the installation folder down, then the
// file's name) or a shortcut entry, whose folder, name and target are checked alike.
//
// A project path is installed below the installation folder, or below the folder that a folder
// token at its very start stands for ("%Desktop%\Моя компания\readme.txt"). Anything that would
// lead elsewhere is refused: "." and ".." names, a drive, a path from a drive's root, a network
// or device path, a "%" that the setup program would read as a token where no known token stands,
// and every name that Windows would not store as it is written (forbidden and control
// characters, reserved device names, trailing dots and spaces).

#include <optional>
#include <string>
#include <string_view>

namespace qm::package {

// The text of a record that names the refused place.
enum class TargetPart {
  filePath,        // a file record's name
  shortcutTarget,  // the file a shortcut opens
  shortcutName,    // the shortcut file's name
  shortcutFolder,  // the folder the shortcut goes into
};

struct UnsafeTarget {
  TargetPart part;
  std::string text;     // that part as the record holds it
  std::string problem;  // what is wrong with it, in the programs' language
  friend bool operator==(const UnsafeTarget&, const UnsafeTarget&) = default;
};

// The first place a record names that cannot be installed safely; nothing when every one can.
// recordName: a file's target path, or a shortcut entry beginning with "?link?".
std::optional<UnsafeTarget> unsafeTargetOf(std::string_view recordName);

// The refused place in words: "путь установки файла «..\x» (недопустимое имя «..»)".
std::string unsafeTargetText(const UnsafeTarget& target);

}  // namespace qm::package
