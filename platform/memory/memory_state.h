#pragma once
// The inside of MemorySystem, shared by its source files and by no one else.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/windows_path.h"
#include "platform/memory/memory_system.h"

namespace qm::platform {

// --- Paths ------------------------------------------------------------------------------------

// A path resolved as Windows resolves it (paths::WindowsPath::resolvedAgainst): drive-absolute,
// normalised, the names as the caller spelled them.
using ResolvedPath = paths::WindowsPath;

// Names are compared without regard to letter case; this is the form they are compared in.
std::string nameKey(std::string_view name);

// --- Files ------------------------------------------------------------------------------------

struct DriveSpace {
  std::int64_t freeBytes = 0;
};

struct FileData {
  std::string content;
  int readers = 0;
  int writers = 0;
  std::shared_ptr<DriveSpace> space;
  bool isOpen() const { return readers > 0 || writers > 0; }
};

struct Node {
  std::string name;
  // A link's kind follows its target's: a folder link (a junction) or a file link.
  bool isFolder = false;
  // A link: the place it points to. Paths through it lead there, as on Windows.
  std::optional<ResolvedPath> link;
  FileAttributes attributes;
  std::shared_ptr<FileData> file;                         // files only
  std::map<std::string, std::unique_ptr<Node>> children;  // folders only, by nameKey
};

struct Drive {
  std::shared_ptr<DriveSpace> space = std::make_shared<DriveSpace>();
  Node root;
};

// --- Registry ---------------------------------------------------------------------------------

struct NamedValue {
  std::string name;
  RegistryValue value;
};

struct Key {
  std::string name;
  bool writeDenied = false;
  std::map<std::string, std::unique_ptr<Key>> subkeys;  // by nameKey
  std::map<std::string, NamedValue> values;             // by nameKey
};

// The levels of a key path; nothing for a path the registry refuses (one that starts with "\").
// Empty levels (a doubled or trailing "\") are passed over, as the registry does.
std::optional<std::vector<std::string>> splitKeyPath(std::string_view keyPath);

// --- Faults -----------------------------------------------------------------------------------

struct Fault {
  Operation operation;
  std::string pathKey;  // empty: everywhere
};

struct Faults {
  std::vector<Fault> list;
  bool matches(Operation operation, std::string_view pathKey) const;
};

// --- The whole machine ------------------------------------------------------------------------

struct MemorySystem::State {
  std::map<char, Drive> drives;
  ResolvedPath currentFolder;
  std::string windowsFolder;
  std::string systemFolder;
  OsVersion version;
  bool administratorRights = false;

  std::array<Key, 5> registryRoots;

  std::shared_ptr<Faults> faults = std::make_shared<Faults>();

  bool shellLinksAvailable = true;
  std::vector<ShellOpenCall> shellOpenCalls;
  std::map<std::string, int> shellOpenResults;  // by target
  std::vector<MessageBoxCall> messageBoxes;
  std::function<CommandResult(const std::string&)> commandRunner;
  std::vector<std::string> commandsRun;
  std::deque<MessageButton> messageBoxAnswers;
  std::map<std::string, std::int64_t> mediaLengths;  // by path key
  std::vector<std::shared_ptr<MediaState>> mediaPlayers;

  // Paths. Nothing for a path Windows refuses: empty, a network path, a name with < > : " | ? *
  // or a control character, a name made only of dots and spaces.
  std::optional<ResolvedPath> resolve(std::string_view path) const;
  // The key a fault is matched with: the resolved path's key, or the text folded.
  std::string filePathKey(std::string_view path) const;
  bool failing(Operation operation, std::string_view path) const;

  std::string temporaryFolder = "C:\\Temp";
  int privateFolders = 0;

  // Files
  // The node the path names, following the links on the way, and the last one too unless
  // followLast is false (the link itself is then found).
  Node* find(const ResolvedPath& path, bool followLast = true);
  Node* findFolder(const ResolvedPath& path);
  // The node of an existing file named by path (a trailing "\" never names a file).
  Node* findFile(const ResolvedPath& path);
  Drive* driveOf(const ResolvedPath& path);
  // Creates the missing folders of the path; nothing when a level is a file, the drive is
  // missing, or a fault stops the creation of a level.
  Node* makeFolders(const ResolvedPath& path, bool honourFaults);
  // Creates an empty file or truncates an existing one, as a write does; nothing when Windows
  // would refuse.
  Node* createOrTruncate(const ResolvedPath& path);

  // Registry
  Key& root(RegistryRoot root) { return registryRoots[static_cast<std::size_t>(root)]; }
  std::string registryPathKey(RegistryRoot root, const std::vector<std::string>& levels) const;
  // The key, or nothing; `writeDenied` (when given) tells whether it or an ancestor refuses
  // writes.
  Key* findKey(RegistryRoot root, const std::vector<std::string>& levels, bool* writeDenied);
  // Opens the key for writing, creating missing levels; nothing when writes are refused.
  Key* openForWrite(RegistryRoot root, const std::vector<std::string>& levels);
};

}  // namespace qm::platform
