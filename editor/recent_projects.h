#pragma once
// The list of the project files loaded last, kept in the current user's registry under
// HKEY_CURRENT_USER\Software\Quillmaker as the string values lastproj_0 (the latest) to
// lastproj_10, and the behaviour of the window "Последние открытые проекты" apart from drawing.
//
// Every load of a project file updates the list (updateRecentProjects); saving does not. The
// main window owns both the editor and the system, so it connects them when it is created:
//   editor.projectOpened = [&system](const std::string& path) {
//     updateRecentProjects(system, path); };
// The recent projects window shows recentProjectRows when it is shown (with the main window
// disabled until it closes), passes the selected row's path to openRecentProject for "Открыть"
// and closes when that answers true; "Отмена" just closes it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "platform/system.h"

namespace qm::editor {

inline constexpr std::string_view kRecentProjectsTitle = "Последние открытые проекты";
inline constexpr std::string_view kRecentProjectsKey = "Software\\Quillmaker";
inline constexpr std::string_view kRecentProjectValuePrefix = "lastproj_";
// lastproj_0 to lastproj_10.
inline constexpr int kRecentProjectSlots = 11;

// The editor's registry access. Each operation opens the key afresh and holds nothing open
// between calls; every failure is silent and answers false or an empty text.
class RegistryAccess {
 public:
  explicit RegistryAccess(platform::System& system) : system_(system) {}

  // Writes text as a string value, creating the key when it cannot be opened.
  void writeString(platform::RegistryRoot root, const std::string& key, const std::string& valueName,
                   const std::string& text);
  bool hasValue(platform::RegistryRoot root, const std::string& key, const std::string& valueName);
  // The string value when hasValue says it is there; otherwise, or when it cannot be read as a
  // string, the empty text.
  std::string readString(platform::RegistryRoot root, const std::string& key,
                         const std::string& valueName);
  bool hasKey(platform::RegistryRoot root, const std::string& key);

 private:
  platform::System& system_;
};

// "lastproj_" followed by slot in decimal.
std::string recentProjectValueName(int slot);

// A project file was loaded from path: it becomes lastproj_0, followed by the earlier
// lastproj_0 to lastproj_9 without gaps and without repeating a path (letter case counts), at
// most eleven in all. Values past the new list's end keep their data.
void updateRecentProjects(platform::System& system, const std::string& path);

struct RecentProjectRow {
  std::string path;
  // The row's icon: a green tick when the file is there, a red cross when it has gone.
  bool fileExists = false;
  bool operator==(const RecentProjectRow&) const = default;
};

// The window's rows: lastproj_0 to lastproj_10 in order, those that exist; none without the key.
std::vector<RecentProjectRow> recentProjectRows(platform::System& system);

// "Открыть" with the selected row's path (nothing when no row is selected): refuses a missing
// selection or file, asks before replacing a modified project, then loads the file. True when
// the window is to close; the main window then redraws everything. Throws
// qm::files::FileError when the file cannot be read, as Editor::loadProjectFile does.
bool openRecentProject(Editor& editor, const std::optional<std::string>& selectedPath);

}  // namespace qm::editor
