#pragma once
// Test support for fault sweeps: what an in-memory machine holds at one moment (every file with
// its content and marks, every folder, every registry value), to tell afterwards what a program
// changed, added or took away.

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "base/text.h"
#include "platform/memory/memory_system.h"

namespace qm::platform::testing {

struct MachineItem {
  std::string path;  // as the machine lists it; a folder's ends with "\"
  bool isFolder = false;
  FileAttributes attributes;
  std::string content;
  friend bool operator==(const MachineItem&, const MachineItem&) = default;
};

struct MachineSnapshot {
  // By the path in folded letter case, as Windows compares paths.
  std::map<std::string, MachineItem> items;
  // "ROOT\key : name = REG_SZ "text"" for every value, as MemorySystem::dumpRegistry writes it.
  std::set<std::string> registryValues;
  // "ROOT\key : name" in folded letter case, for every value.
  std::set<std::string> registryNames;
  // "ROOT\key" in folded letter case, for every key that holds nothing.
  std::set<std::string> emptyKeys;
};

// The form in which paths and registry lines are compared.
inline std::string comparable(const std::string& pathOrLine) { return text::foldCase(pathOrLine); }

inline void addFolderContents(MemorySystem& machine, const std::string& folder,
                              MachineSnapshot& snapshot) {
  const auto entries = machine.listFolder(folder);
  if (!entries) return;
  for (const FolderEntry& entry : *entries) {
    MachineItem item;
    item.path = folder + entry.name + (entry.isFolder ? "\\" : "");
    item.isFolder = entry.isFolder;
    item.attributes = machine.attributes(item.path).value_or(FileAttributes{});
    if (!entry.isFolder) item.content = machine.fileContent(item.path).value_or(std::string());
    snapshot.items[comparable(item.path)] = item;
    if (entry.isFolder) addFolderContents(machine, item.path, snapshot);
  }
}

inline MachineSnapshot snapshotOf(MemorySystem& machine) {
  MachineSnapshot snapshot;
  addFolderContents(machine, "C:\\", snapshot);
  std::istringstream registry(machine.dumpRegistry());
  for (std::string line; std::getline(registry, line);) {
    const std::size_t mark = line.find(" : ");
    if (mark == std::string::npos) {
      snapshot.emptyKeys.insert(comparable(line));
      continue;
    }
    snapshot.registryValues.insert(line);
    snapshot.registryNames.insert(comparable(line.substr(0, line.find(" = ", mark))));
  }
  return snapshot;
}

}  // namespace qm::platform::testing
