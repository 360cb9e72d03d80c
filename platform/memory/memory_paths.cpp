// How the in-memory machine reads paths: through the one Windows path type, whose rules the
// contract tests check against Windows.

#include "base/text.h"
#include "platform/memory/memory_state.h"

namespace qm::platform {

std::string nameKey(std::string_view name) { return text::foldCase(name); }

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
  return paths::WindowsPath::parse(path).resolvedAgainst(currentFolder);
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
