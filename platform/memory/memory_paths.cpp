// How the in-memory machine reads paths: the Windows rules, as the contract tests check them.

#include <cctype>

#include "base/text.h"
#include "platform/memory/memory_state.h"

namespace qm::platform {
namespace {

bool isForbiddenInName(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20) return true;
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

bool isDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Windows drops the dots and spaces at the end of a name: "file.txt." is "file.txt".
std::string_view withoutTrailingDotsAndSpaces(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

}  // namespace

std::string nameKey(std::string_view name) { return text::foldCase(name); }

ResolvedPath ResolvedPath::parent() const {
  ResolvedPath result = *this;
  result.trailingSeparator = false;
  if (!result.names.empty()) result.names.pop_back();
  return result;
}

std::string ResolvedPath::text() const {
  std::string result{drive, ':', '\\'};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) result += '\\';
    result += names[i];
  }
  return result;
}

std::string ResolvedPath::key() const { return nameKey(text()); }

std::optional<ResolvedPath> resolvePath(std::string_view path, const ResolvedPath& currentFolder) {
  if (path.empty()) return std::nullopt;
  std::string normal(path);
  for (char& c : normal) {
    if (c == '/') c = '\\';
  }
  if (normal.starts_with("\\\\")) return std::nullopt;  // network paths are not modelled

  ResolvedPath result;
  std::string_view rest = normal;
  if (rest.size() >= 2 && rest[1] == ':' && isDriveLetter(rest[0])) {
    result.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    rest.remove_prefix(2);
    if (!rest.starts_with('\\') && result.drive == currentFolder.drive) {
      result.names = currentFolder.names;
    }
  } else if (rest.starts_with('\\')) {
    result.drive = currentFolder.drive;
  } else {
    result = currentFolder;
  }
  result.trailingSeparator = false;

  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view name = rest.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!result.names.empty()) result.names.pop_back();
      continue;
    }
    for (char c : name) {
      if (isForbiddenInName(c)) return std::nullopt;
    }
    const std::string_view kept = withoutTrailingDotsAndSpaces(name);
    if (kept.empty()) return std::nullopt;
    result.names.emplace_back(kept);
  }
  result.trailingSeparator = rest.ends_with('\\') && !result.names.empty();
  return result;
}

std::optional<std::vector<std::string>> splitKeyPath(std::string_view keyPath) {
  if (keyPath.starts_with('\\')) return std::nullopt;
  std::vector<std::string> levels;
  std::size_t start = 0;
  while (start <= keyPath.size()) {
    std::size_t end = keyPath.find('\\', start);
    if (end == std::string_view::npos) end = keyPath.size();
    if (end > start) levels.emplace_back(keyPath.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

bool Faults::matches(Operation operation, std::string_view pathKey) const {
  for (const Fault& fault : list) {
    if (fault.operation != operation) continue;
    if (fault.pathKey.empty() || fault.pathKey == pathKey) return true;
    // A fault on a folder or key covers everything below it.
    if (pathKey.starts_with(fault.pathKey) &&
        (fault.pathKey.back() == '\\' || pathKey[fault.pathKey.size()] == '\\')) {
      return true;
    }
  }
  return false;
}

std::optional<ResolvedPath> MemorySystem::State::resolve(std::string_view path) const {
  return resolvePath(path, currentFolder);
}

std::string MemorySystem::State::filePathKey(std::string_view path) const {
  const std::optional<ResolvedPath> resolved = resolve(path);
  return resolved ? resolved->key() : nameKey(path);
}

bool MemorySystem::State::failing(Operation operation, std::string_view path) const {
  if (faults->list.empty()) return false;
  return faults->matches(operation, filePathKey(path));
}

}  // namespace qm::platform
