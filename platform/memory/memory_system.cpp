// The in-memory machine as a whole: its set-up, its folders and version, and its faults.

#include "platform/memory/memory_system.h"

#include <cctype>

#include "platform/memory/memory_state.h"

namespace qm::platform {
namespace {

// The LL makes the product 64 bits wide; the constructor's 10 * kGiB is 10,737,418,240, too large
// for a 32-bit integer.
constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;

// Operations that name no path: a fault on them ignores the path it was given.
bool takesNoPath(Operation operation) {
  // The methods behind these operations call failing() with an empty path, so failOn drops the
  // path it is given and stores an empty key, which means everywhere.
  switch (operation) {
    case Operation::WindowsFolder:
    case Operation::SystemFolder:
    case Operation::OsVersion:
    case Operation::ShowMessage:
      return true;
    default:
      return false;
  }
}

// Decides how failOn builds its key. A registry operation left out of this list would have its key
// path treated as a file path.
bool isRegistryOperation(Operation operation) {
  switch (operation) {
    case Operation::OpenKey:
    case Operation::ReadString:
    case Operation::ReadDword:
    case Operation::WriteString:
    case Operation::WriteDword:
    case Operation::ValueExists:
    case Operation::KeyExists:
    case Operation::DeleteValue:
    case Operation::DeleteKey:
    case Operation::DeleteEmptyKey:
    case Operation::ReadStoredValue:
    case Operation::WriteStoredValue:
      return true;
    default:
      return false;
  }
}

}  // namespace

MemorySystem::MemorySystem() : state_(std::make_unique<State>()) {
  // The drive comes first because the folders added below need one to sit on.
  addDrive('C', 10 * kGiB);
  state_->currentFolder = paths::WindowsPath::parse("C:\\");
  addFolder("C:\\WINDOWS\\system32");
  state_->windowsFolder = "C:\\WINDOWS";
  state_->systemFolder = "C:\\WINDOWS\\system32";
  state_->version = {5, 1};
  // State::root() turns a RegistryRoot back into an index the same way, so the enum's values must
  // match the positions in this array.
  for (std::size_t i = 0; i < state_->registryRoots.size(); ++i) {
    state_->registryRoots[i].name = registryRootName(static_cast<RegistryRoot>(i));
  }
}

MemorySystem::~MemorySystem() = default;

std::string MemorySystem::windowsFolder() {
  return state_->failing(Operation::WindowsFolder, {}) ? std::string() : state_->windowsFolder;
}

std::string MemorySystem::systemFolder() {
  return state_->failing(Operation::SystemFolder, {}) ? std::string() : state_->systemFolder;
}

OsVersion MemorySystem::osVersion() {
  return state_->failing(Operation::OsVersion, {}) ? OsVersion{} : state_->version;
}

// Returns -1 for a fault, a path that does not resolve or a missing drive, which keeps failure
// apart from 0, a full drive.
std::int64_t MemorySystem::freeDiskSpace(const std::string& path) {
  if (state_->failing(Operation::FreeDiskSpace, path)) return -1;
  const auto resolved = state_->resolve(path);
  const Drive* drive = resolved ? state_->driveOf(*resolved) : nullptr;
  return drive ? drive->space->freeBytes : -1;
}

void MemorySystem::addDrive(char letter, std::int64_t freeBytes) {
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  // Adding a letter that exists already, in either case, keeps the drive's contents and only
  // resets its free space.
  Drive& added = state_->drives[drive];
  added.root.isFolder = true;
  added.root.name = std::string{drive, ':'};
  added.space->freeBytes = freeBytes;
}

void MemorySystem::setFreeSpace(char letter, std::int64_t freeBytes) {
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  // Uses find rather than [], which would create a drive; an unknown letter is ignored.
  if (const auto found = state_->drives.find(drive); found != state_->drives.end()) {
    found->second.space->freeBytes = freeBytes;
  }
}

void MemorySystem::setCurrentFolder(const std::string& path) {
  // A path that does not resolve leaves the current folder as it was. Whether the folder exists is
  // not checked here.
  if (const auto resolved = state_->resolve(path)) {
    state_->currentFolder = resolved->withoutTrailingSeparator();
  }
}

std::string MemorySystem::currentFolder() const { return state_->currentFolder.text(); }

void MemorySystem::setWindowsFolder(const std::string& path) { state_->windowsFolder = path; }

void MemorySystem::setSystemFolder(const std::string& path) { state_->systemFolder = path; }

void MemorySystem::setOsVersion(OsVersion version) { state_->version = version; }

bool MemorySystem::hasAdministratorRights() { return state_->administratorRights; }

void MemorySystem::setAdministratorRights(bool granted) { state_->administratorRights = granted; }

void MemorySystem::failOn(Operation operation, const std::string& path) {
  std::string key;
  if (!path.empty() && !takesNoPath(operation)) {
    if (isRegistryOperation(operation)) {
      key = nameKey(path);
      while (!key.empty() && key.back() == '\\') key.pop_back();
    } else {
      key = state_->filePathKey(path);
    }
  }
  state_->faults->list.push_back({operation, key});
}

// Empties the list in place, so other holders of the shared Faults object see the change.
void MemorySystem::clearFaults() { state_->faults->list.clear(); }

}  // namespace qm::platform
