#include "package/shortcut_entry.h"

namespace qm::package {
namespace {

// Takes the text up to the next marker off the front of `rest`, marker included.
std::string takeField(std::string_view& rest) {
  const std::size_t marker = rest.find(kShortcutMarker);
  if (marker == std::string_view::npos) {
    std::string field(rest);
    rest = {};
    return field;
  }
  std::string field(rest.substr(0, marker));
  rest.remove_prefix(marker + kShortcutMarker.size());
  return field;
}

}  // namespace

ShortcutEntry splitShortcutEntry(std::string_view entry) {
  std::string_view rest = entry;
  if (rest.starts_with(kShortcutMarker)) rest.remove_prefix(kShortcutMarker.size());
  ShortcutEntry fields;
  fields.target = takeField(rest);
  fields.name = takeField(rest);
  fields.folder = takeField(rest);
  fields.arguments = takeField(rest);
  fields.description = takeField(rest);
  fields.remainder = std::string(rest);
  return fields;
}

}  // namespace qm::package
