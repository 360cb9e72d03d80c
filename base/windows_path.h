#pragma once
// Windows paths as Windows reads them, for every part of both programs that parses one: the
// setup program, the packer and the machines the engines are tested on. A path is parsed once
// into its form, its root and its names; comparisons fold letter case as Windows does (Latin and
// Cyrillic, text::foldCase) and containment holds only at a "\" boundary, so "C:\Program" never
// contains "C:\Program Files".
//
// The name rules are those of Windows' file systems: the characters it forbids in names, control
// characters, the reserved device names, and the trailing dots and spaces that it drops.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::paths {

// How a path is anchored.
enum class PathForm {
  relative,       // "a\b": below the current folder
  rooted,         // "\a\b": below the root of the current folder's drive
  driveRelative,  // "C:a\b": below the current folder of drive C:
  driveAbsolute,  // "C:\a\b"
  network,        // "\\server\share\a"
  device,         // "\\?\..." and "\\.\...": the system's own namespace
};

enum class NameProblem {
  empty,
  dotName,             // "." or ".."
  controlCharacter,    // below U+0020
  forbiddenCharacter,  // < > : " / \ | ? *
  trailingDotOrSpace,  // Windows would drop them, so the name would not be the one asked for
  deviceName,          // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with or without an extension
};

// What is wrong with one name (a file's or a folder's, no separators); nothing when Windows takes
// it as it stands.
std::optional<NameProblem> nameProblem(std::string_view name);

// The problem in words, naming the name (or its offending character).
std::string nameProblemText(NameProblem problem, std::string_view name);

// A reserved device name, alone or before an extension, letter case ignored: "NUL", "nul.txt",
// "Com1.log", "LPT9 .x".
bool isDeviceName(std::string_view name);

// The name without the dots and spaces at its end, as Windows stores it: "file.txt. " is
// "file.txt".
std::string_view withoutTrailingDotsAndSpaces(std::string_view name);

// The path with one "\" at its end (an empty path becomes "\").
std::string withTrailingSeparator(std::string path);

class WindowsPath {
 public:
  // An empty relative path.
  WindowsPath() = default;

  // Reads a path as written: "\" and "/" both separate names, a run of separators is one, the
  // names are kept as written ("." and ".." included) until the path is normalised.
  static WindowsPath parse(std::string_view text);

  PathForm form() const { return form_; }
  // The drive letter in capitals for the drive forms; 0 for the others.
  char drive() const;
  // The names below the root (or below the current folder), in order.
  const std::vector<std::string>& names() const { return names_; }
  // The text ended with a separator, so it can name only a folder. A root has no such mark.
  bool endsWithSeparator() const { return endsWithSeparator_; }

  // Drive-absolute or network: the same wherever the program runs.
  bool isAbsolute() const;
  // An absolute path without names: "C:\", "\\server\share".
  bool isRoot() const { return isAbsolute() && names_.empty(); }
  // Whether any name is "." or "..".
  bool hasDotNames() const;

  // "." goes, ".." takes the name before it away (never above the root; a relative path keeps
  // the ".." it cannot resolve) and trailing dots and spaces are dropped from every name, as
  // Windows does; a name made only of dots and spaces is kept as written.
  WindowsPath normalised() const;

  // The drive-absolute path that this one names when the program's current folder is
  // `currentFolder` (drive-absolute): normalised, drive letter in capitals. Nothing for what
  // Windows refuses to name a file by: an empty text, a network or device path, a name with a
  // character Windows forbids or made only of dots and spaces.
  std::optional<WindowsPath> resolvedAgainst(const WindowsPath& currentFolder) const;

  // The folder that holds this path (a root is its own parent).
  WindowsPath parent() const;
  // The path with one more name below it.
  WindowsPath child(std::string_view name) const;
  // The path of its first `count` names: the root for 0.
  WindowsPath truncated(std::size_t count) const;
  // Every level below the root, from the shortest to the path itself: "C:\a\b" gives "C:\a" and
  // "C:\a\b".
  std::vector<WindowsPath> levels() const;
  // The same path without its trailing separator mark.
  WindowsPath withoutTrailingSeparator() const;

  // The path as text with "\" between names, without a trailing "\" (a drive's root keeps its
  // own: "C:\").
  std::string text() const;
  // The text with letter case folded: equal keys name the same path once both are normalised.
  std::string key() const;

  // Both name the same place, letter case ignored, once normalised.
  bool sameAs(const WindowsPath& other) const;
  // `inner` is this path or lies below it, letter case ignored, once both are normalised.
  bool contains(const WindowsPath& inner) const;

 private:
  PathForm form_ = PathForm::relative;
  // "C:" (letter as written), "\\server\share", "\\?" or "\\."; empty for the other forms.
  std::string root_;
  std::vector<std::string> names_;
  bool endsWithSeparator_ = false;
  // Set by normalised(): comparisons then take the names as they are.
  bool normal_ = false;
};

}  // namespace qm::paths
