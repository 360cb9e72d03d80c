#include "editor/recent_projects.h"

#include <algorithm>

#include "base/files.h"

namespace qm::editor {
namespace {

using platform::KeyAccess;
using platform::RegistryRoot;

constexpr std::string_view kChooseProjectMessage = "Выберите проект для открытия!";
constexpr std::string_view kFileMissingMessage = "Выбранный файл не существует!";
constexpr std::string_view kOpenUnsavedQuestion =
    "Изменения в проекте не сохранены. Открыть другой?";
constexpr std::string_view kConfirmationTitle = "Подтверждение";

// Only lastproj_0 to lastproj_9 take part in the merge: with the loaded path in front, the list
// holds at most eleven paths, and the old lastproj_10 has no place left in it.
constexpr int kMergedSlots = kRecentProjectSlots - 1;

const std::string& listKey() {
  static const std::string key(kRecentProjectsKey);
  return key;
}

}  // namespace

// --- Registry access -------------------------------------------------------------------------

void RegistryAccess::writeString(RegistryRoot root, const std::string& key, const std::string& valueName,
                                 const std::string& text) {
  if (!system_.openKey(root, key, KeyAccess::Write, false) &&
      !system_.openKey(root, key, KeyAccess::Write, true)) {
    return;
  }
  system_.writeString(root, key, valueName, text);
}

bool RegistryAccess::hasValue(RegistryRoot root, const std::string& key, const std::string& valueName) {
  return system_.openKey(root, key, KeyAccess::Read, false) &&
         system_.valueExists(root, key, valueName);
}

std::string RegistryAccess::readString(RegistryRoot root, const std::string& key,
                                       const std::string& valueName) {
  if (!hasValue(root, key, valueName)) return {};
  return system_.readString(root, key, valueName).value_or(std::string());
}

bool RegistryAccess::hasKey(RegistryRoot root, const std::string& key) {
  return system_.keyExists(root, key);
}

// --- The list ----------------------------------------------------------------------------------

std::string recentProjectValueName(int slot) {
  return std::string(kRecentProjectValuePrefix) + std::to_string(slot);
}

void updateRecentProjects(platform::System& system, const std::string& path) {
  RegistryAccess registry(system);
  std::vector<std::string> paths = {path};
  if (registry.hasKey(RegistryRoot::CurrentUser, listKey())) {
    for (int slot = 0; slot < kMergedSlots; ++slot) {
      const std::string valueName = recentProjectValueName(slot);
      if (!registry.hasValue(RegistryRoot::CurrentUser, listKey(), valueName)) continue;
      std::string earlier = registry.readString(RegistryRoot::CurrentUser, listKey(), valueName);
      if (std::find(paths.begin(), paths.end(), earlier) != paths.end()) continue;
      paths.push_back(std::move(earlier));
    }
  }
  for (std::size_t slot = 0; slot < paths.size(); ++slot) {
    registry.writeString(RegistryRoot::CurrentUser, listKey(),
                         recentProjectValueName(static_cast<int>(slot)), paths[slot]);
  }
}

std::vector<RecentProjectRow> recentProjectRows(platform::System& system) {
  RegistryAccess registry(system);
  std::vector<RecentProjectRow> rows;
  if (!registry.hasKey(RegistryRoot::CurrentUser, listKey())) return rows;
  for (int slot = 0; slot < kRecentProjectSlots; ++slot) {
    const std::string valueName = recentProjectValueName(slot);
    if (!registry.hasValue(RegistryRoot::CurrentUser, listKey(), valueName)) continue;
    std::string path = registry.readString(RegistryRoot::CurrentUser, listKey(), valueName);
    // The loader reads project files straight from the disk, so the icon asks the disk too.
    const bool exists = files::fileExists(path);
    rows.push_back({std::move(path), exists});
  }
  return rows;
}

bool openRecentProject(Editor& editor, const std::optional<std::string>& selectedPath) {
  if (!selectedPath) {
    editor.ui().showError(std::string(kChooseProjectMessage));
    return false;
  }
  if (!files::fileExists(*selectedPath)) {
    editor.ui().showError(std::string(kFileMissingMessage));
    return false;
  }
  if (editor.modified() &&
      !editor.ui().askYesNo(std::string(kOpenUnsavedQuestion), std::string(kConfirmationTitle))) {
    return false;
  }
  // A file that is no project is refused by the loader with its own message; the window closes
  // all the same, as after any load.
  editor.loadProjectFile(*selectedPath);
  return true;
}

}  // namespace qm::editor
