#pragma once
// A new project in an editor with a scripted UI and an in-memory machine, for the commands of
// the Files tab. Every scripted answer must have been used by the end of a test.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/memory/memory_system.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor {

// One line per folder in absolute-index order, indented by depth, with its entries' display
// texts: a wrong order, parent or entry list shows in one comparison.
inline std::vector<std::string> outline(const Tree& tree) {
  std::vector<std::string> lines;
  tree.walk([&lines](const Node& node) {
    std::string line;
    for (const Node* up = node.parent; up; up = up->parent) line += "  ";
    line += node.name;
    for (const std::string& entry : node.items) line += " [" + displayText(entry) + "]";
    lines.push_back(line);
    return true;
  });
  return lines;
}

class FilesTabTest : public ::testing::Test {
 protected:
  void TearDown() override { ui.expectScriptUsed(); }

  Project& project() { return editor.project(); }
  Node& root() { return project().folderTree.root(); }
  Node& company() { return project().folderAt(1); }
  Node& product() { return project().folderAt(2); }

  void select(Node& folder) { editor.selectFolder(&folder); }
  // Selects rows as a click does: the current row is the first of them unless given.
  void selectRows(const std::vector<std::size_t>& rows,
                  std::optional<std::size_t> current = std::nullopt) {
    if (!current && !rows.empty()) current = rows.front();
    editor.setRowSelection(rows, current);
  }
  // Selects folder and gives it these entries, as if added one by one.
  void fill(Node& folder, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) addEntry(folder, entry);
    select(folder);
  }

  platform::MemorySystem system;
  ScriptedUi ui;
  Editor editor{ui};
};

inline std::string shortcut(const std::string& target, const std::string& name,
                            const std::string& folder) {
  return makeShortcutEntry({target, name, folder, "", ""});
}

}  // namespace qm::editor
