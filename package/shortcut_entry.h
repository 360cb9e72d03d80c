#pragma once
// A shortcut entry as "setup.info" carries it in a record's name: "?link?" and five fields, each
// ended by "?link?" (target, name, folder, arguments, description). The setup program makes
// shortcuts from it, and both programs check the paths it names before anything is installed.

#include <string>
#include <string_view>

namespace qm::package {

inline constexpr std::string_view kShortcutMarker = "?link?";

struct ShortcutEntry {
  std::string target;
  std::string name;
  std::string folder;
  std::string arguments;
  std::string description;
  // What follows the fifth field's marker; empty in every entry the editor writes.
  std::string remainder;
};

// Cuts an entry into its fields. A field whose closing marker is missing takes the rest of the
// text, and the fields after it are empty.
ShortcutEntry splitShortcutEntry(std::string_view entry);

}  // namespace qm::package
