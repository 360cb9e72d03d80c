// Files, folders and file streams of the in-memory machine.

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/memory/memory_state.h"

namespace qm::platform {
namespace {

// The machine's answer to a file that another stream holds open: a sharing violation. Readers
// share reading with each other; a writer shares nothing that would let another stream write.
bool canOpenForReading(const FileData& file) { return file.writers == 0; }

// Windows refuses to replace a file that carries the read-only mark, and refuses to truncate a
// hidden or system file when the caller does not ask for those attributes (we never do).
bool refusesTruncation(const Node& node) {
  return node.attributes.readOnly || node.attributes.hidden || node.attributes.system;
}

// Holds the shared FileData, not the Node, so an open stream stays valid when restart() removes
// the node from the tree. The readers count it keeps for its whole life is how other operations
// know that the file is in use.
class MemoryReader final : public ByteReader {
 public:
  MemoryReader(std::shared_ptr<FileData> file, std::shared_ptr<Faults> faults, std::string pathKey)
      : file_(std::move(file)), faults_(std::move(faults)), pathKey_(std::move(pathKey)) {
    ++file_->readers;
  }
  ~MemoryReader() override { --file_->readers; }

  std::int64_t read(char* buffer, std::int64_t capacity) override {
    // The fault list is shared with the machine and asked on every call, so a fault added to it
    // after opening still takes effect.
    if (capacity < 0 || faults_->matches(Operation::ReadBytes, pathKey_)) return -1;
    const auto size = static_cast<std::int64_t>(file_->content.size());
    // seek accepts a position past the end. This check answers 0 there and keeps the subtraction
    // below from going negative.
    if (position_ >= size) return 0;
    // With 10 bytes of content, position 7 and capacity 5, this gives 3.
    const std::int64_t count = std::min(capacity, size - position_);
    std::memcpy(buffer, file_->content.data() + position_, static_cast<std::size_t>(count));
    position_ += count;
    return count;
  }
  bool seek(std::int64_t position) override {
    if (position < 0) return false;
    position_ = position;
    return true;
  }
  std::int64_t position() const override { return position_; }
  std::int64_t size() const override { return static_cast<std::int64_t>(file_->content.size()); }

 private:
  std::shared_ptr<FileData> file_;
  std::shared_ptr<Faults> faults_;
  std::string pathKey_;
  std::int64_t position_ = 0;
};

// Appends only, to content that createOrTruncate has just emptied, so it keeps no position. Bytes
// are in the file as soon as write returns. While it lives, its writers count makes
// canOpenForReading refuse the file.
class MemoryWriter final : public ByteWriter {
 public:
  MemoryWriter(std::shared_ptr<FileData> file, std::shared_ptr<Faults> faults, std::string pathKey)
      : file_(std::move(file)), faults_(std::move(faults)), pathKey_(std::move(pathKey)) {
    ++file_->writers;
  }
  ~MemoryWriter() override { --file_->writers; }

  std::int64_t write(const char* data, std::int64_t size) override {
    if (size < 0 || faults_->matches(Operation::WriteBytes, pathKey_)) return -1;
    // A full disk takes what fits and refuses the rest, as WriteFile does.
    const std::int64_t fits = std::min(size, std::max<std::int64_t>(file_->space->freeBytes, 0));
    // Writing 10 bytes with 4 free appends 4 and returns 4; the next write finds no room and
    // returns -1. The floor of 0 above matters because addFile charges space without checking it
    // and can leave freeBytes negative.
    file_->content.append(data, static_cast<std::size_t>(fits));
    file_->space->freeBytes -= fits;
    // An empty write succeeds with 0, even on a full drive.
    if (fits == 0 && size > 0) return -1;
    return fits;
  }

 private:
  std::shared_ptr<FileData> file_;
  std::shared_ptr<Faults> faults_;
  std::string pathKey_;
};

// Folders and links have no FileData and count as 0, so space sums need no check of the node's
// kind.
std::int64_t contentSize(const Node& node) {
  return node.file ? static_cast<std::int64_t>(node.file->content.size()) : 0;
}

}  // namespace

// --- State helpers ----------------------------------------------------------------------------

Drive* MemorySystem::State::driveOf(const ResolvedPath& path) {
  const auto found = drives.find(path.drive());
  return found == drives.end() ? nullptr : &found->second;
}

namespace {

// Links pointing at links pointing at ... end somewhere; a loop gives up as Windows does.
constexpr int kMostLinksFollowed = 31;

}  // namespace

// Walks from the drive's root one name at a time, following links on the way. followLast concerns
// the last name only: with false the link node itself comes back, which deleting, moving and
// isLink need. A trailing separator is not looked at here; callers that care test it themselves.
Node* MemorySystem::State::find(const ResolvedPath& path, bool followLast) {
  Drive* drive = driveOf(path);
  if (!drive) return nullptr;
  Node* node = &drive->root;
  int linksFollowed = 0;
  for (std::size_t level = 0; level < path.names().size(); ++level) {
    // A link is followed only before stepping into it, so a link at the last name is still
    // untouched when the outer loop ends.
    while (node->link) {
      // The links met along this path share one count: 31 hops pass and the 32nd gives nullptr,
      // which is how two links pointing at each other end.
      if (++linksFollowed > kMostLinksFollowed) return nullptr;
      // With false the target may itself be a link; the loop then takes it as the next hop and
      // counts it.
      node = find(*node->link, false);
      if (!node) return nullptr;
    }
    if (!node->isFolder) return nullptr;
    const auto child = node->children.find(nameKey(path.names()[level]));
    if (child == node->children.end()) return nullptr;
    node = child->second.get();
  }
  while (followLast && node->link) {
    if (++linksFollowed > kMostLinksFollowed) return nullptr;
    node = find(*node->link, false);
    if (!node) return nullptr;
  }
  return node;
}

Node* MemorySystem::State::findFolder(const ResolvedPath& path) {
  Node* node = find(path);
  return node && node->isFolder ? node : nullptr;
}

Node* MemorySystem::State::findFile(const ResolvedPath& path) {
  // A trailing separator asks for a folder, so such a path never names a file.
  if (path.endsWithSeparator()) return nullptr;
  Node* node = find(path);
  return node && !node->isFolder ? node : nullptr;
}

// Returns the folder at the end of the path, creating the levels that are missing and accepting
// those that exist. Levels made before a failure stay. Set-up calls such as addFile pass
// honourFaults as false, so planned faults do not get in the way of preparing the machine.
Node* MemorySystem::State::makeFolders(const ResolvedPath& path, bool honourFaults) {
  Drive* drive = driveOf(path);
  if (!drive) return nullptr;
  Node* node = &drive->root;
  ResolvedPath level = path.truncated(0);
  for (const std::string& name : path.names()) {
    // level follows the path as the caller gave it, with links not replaced by their targets, and
    // faults are matched against that path.
    level = level.child(name);
    std::unique_ptr<Node>& child = node->children[nameKey(name)];
    if (!child) {
      if (honourFaults && faults->matches(Operation::CreateFolder, level.key())) {
        // The lookup above has already put an empty slot into the map. Left there, it would be a
        // child without a node, and find would dereference it.
        node->children.erase(nameKey(name));
        return nullptr;
      }
      child = std::make_unique<Node>();
      child->name = name;
      child->isFolder = true;
    }
    if (!child->isFolder) return nullptr;
    // Behind a link, the next level is made in the folder it points to. A link whose target is
    // missing ends the walk with nullptr.
    node = child->link ? find(*child->link) : child.get();
    if (!node || !node->isFolder) return nullptr;
  }
  return node;
}

// Gives an empty file to write into, either new or cleared, and nullptr when that is refused. The
// parent folder must already exist. A cleared file keeps its attributes and the spelling of its
// name.
Node* MemorySystem::State::createOrTruncate(const ResolvedPath& path) {
  if (path.isRoot() || path.endsWithSeparator()) return nullptr;
  Node* folder = findFolder(path.parent());
  if (!folder) return nullptr;
  std::unique_ptr<Node>& slot = folder->children[nameKey(path.names().back())];
  // The order of the tests matters: links and folders have no FileData, so they must be ruled out
  // before isOpen is asked.
  if (slot) {
    // A link is never written through.
    if (slot->link || slot->isFolder || refusesTruncation(*slot) || slot->file->isOpen()) {
      return nullptr;
    }
    // The old size is read from the content, so it has to be given back before the content is
    // cleared.
    slot->file->space->freeBytes += contentSize(*slot);
    slot->file->content.clear();
    return slot.get();
  }
  slot = std::make_unique<Node>();
  slot->name = path.names().back();
  slot->file = std::make_shared<FileData>();
  // The file shares the drive's space record, so what a stream writes is taken from the same free
  // count as for other files there.
  slot->file->space = driveOf(path)->space;
  return slot.get();
}

// --- Files and folders ------------------------------------------------------------------------

bool MemorySystem::fileExists(const std::string& path) {
  // A planned fault looks the same as a missing file; the result cannot tell them apart.
  if (state_->failing(Operation::FileExists, path)) return false;
  const auto resolved = state_->resolve(path);
  return resolved && state_->findFile(*resolved);
}

bool MemorySystem::folderExists(const std::string& path) {
  if (state_->failing(Operation::FolderExists, path)) return false;
  const auto resolved = state_->resolve(path);
  return resolved && state_->findFolder(*resolved);
}

bool MemorySystem::createFolder(const std::string& path) {
  const auto resolved = state_->resolve(path);
  return resolved && state_->makeFolders(*resolved, true);
}

std::optional<FileAttributes> MemorySystem::attributes(const std::string& path) {
  if (state_->failing(Operation::Attributes, path)) return std::nullopt;
  const auto resolved = state_->resolve(path);
  if (!resolved) return std::nullopt;
  Node* node = state_->find(*resolved);
  // find ignores a trailing separator, so a file asked for as a folder is refused here.
  // setAttributes does the same.
  if (!node || (!node->isFolder && resolved->endsWithSeparator())) return std::nullopt;
  return node->attributes;
}

bool MemorySystem::setAttributes(const std::string& path, const FileAttributes& attributes) {
  if (state_->failing(Operation::SetAttributes, path)) return false;
  const auto resolved = state_->resolve(path);
  if (!resolved || resolved->isRoot()) return false;
  Node* node = state_->find(*resolved);
  if (!node || (!node->isFolder && resolved->endsWithSeparator())) return false;
  node->attributes = attributes;
  return true;
}

// The checks come before the first change, so a refused copy leaves the target and the free space
// as they were.
bool MemorySystem::copyFile(const std::string& from, const std::string& to) {
  if (state_->failing(Operation::CopyFile, from) || state_->failing(Operation::CopyFile, to)) {
    return false;
  }
  const auto source = state_->resolve(from);
  const auto target = state_->resolve(to);
  if (!source || !target || target->endsWithSeparator()) return false;
  Node* sourceNode = state_->findFile(*source);
  if (!sourceNode || !canOpenForReading(*sourceNode->file)) return false;
  if (source->key() == target->key()) return false;  // the source is open: a sharing violation
  // Asked with false so that a link at the target is seen as itself and can be refused below.
  Node* existing = state_->find(*target, false);
  // CopyFile refuses a target that is hidden or read-only, or that someone holds open; a link is
  // never written through.
  if (existing && (existing->link || existing->isFolder || existing->attributes.readOnly ||
                   existing->attributes.hidden || existing->file->isOpen())) {
    return false;
  }
  Drive* targetDrive = state_->driveOf(*target);
  const std::string content = sourceNode->file->content;
  const auto size = static_cast<std::int64_t>(content.size());
  // An overwritten file makes room for its successor: replacing 30 bytes with 100 needs 70 free,
  // and replacing 100 with 30 works with nothing free.
  if (!targetDrive ||
      size - (existing ? contentSize(*existing) : 0) > targetDrive->space->freeBytes) {
    return false;
  }
  Node* node = existing ? existing : state_->createOrTruncate(*target);
  if (!node) return false;
  // Returns the old size and charges the new one in a single step, so it must run before the
  // content is replaced. For a file just created the old size is 0.
  node->file->space->freeBytes += contentSize(*node) - size;
  node->file->content = content;
  // The marks come along with the content: a copy of a read-only file is read-only and refuses the
  // next copy onto it.
  node->attributes = sourceNode->attributes;
  return true;
}

// Moves a file, link or folder by handing its node over to the target folder, so a folder takes
// its contents along. Once the node is out of the source folder, a failure has to put it back.
bool MemorySystem::moveFile(const std::string& from, const std::string& to) {
  if (state_->failing(Operation::MoveFile, from) || state_->failing(Operation::MoveFile, to)) {
    return false;
  }
  const auto source = state_->resolve(from);
  const auto target = state_->resolve(to);
  if (!source || !target || source->isRoot() || target->isRoot()) return false;
  Node* sourceFolder = state_->findFolder(source->parent());
  Node* targetFolder = state_->findFolder(target->parent());
  // A link moves itself.
  Node* sourceNode = state_->find(*source, false);
  if (!sourceFolder || !targetFolder || !sourceNode) return false;
  // Separators and open streams are tested for plain files only; folders and links have no
  // FileData to ask.
  if (!sourceNode->isFolder && !sourceNode->link &&
      (source->endsWithSeparator() || target->endsWithSeparator() || sourceNode->file->isOpen())) {
    return false;
  }

  const std::string sourceKey = nameKey(source->names().back());
  const std::string targetKey = nameKey(target->names().back());
  if (source->key() == target->key()) {
    sourceNode->name = target->names().back();  // a change of letter case only
    return true;
  }
  if (sourceNode->isFolder) {
    // A folder is renamed, never merged, never moved into itself or to another drive.
    if (source->drive() != target->drive() || state_->find(*target)) return false;
    // The added separator tells a subfolder from a sibling whose name starts alike: C:\a may
    // become C:\ab but not C:\a\b.
    const std::string sourcePrefix = source->key() + "\\";
    if (target->key().starts_with(sourcePrefix)) return false;
  } else if (Node* existing = state_->find(*target, false); existing && !existing->link) {
    // Only a real file or folder can block the move; a link in the way is replaced.
    if (existing->isFolder || existing->attributes.readOnly || existing->file->isOpen()) {
      return false;
    }
  }

  std::unique_ptr<Node> moving = std::move(sourceFolder->children[sourceKey]);
  sourceFolder->children.erase(sourceKey);
  // Within one drive the bytes are already accounted for. Across drives a plain file's size moves
  // from one free count to the other, while a link weighs nothing.
  if (!moving->isFolder && !moving->link && source->drive() != target->drive()) {
    Drive* targetDrive = state_->driveOf(*target);
    const std::int64_t size = contentSize(*moving);
    if (!targetDrive || size > targetDrive->space->freeBytes) {
      // The node is already out of the source folder; without this line a refused move would
      // destroy the file.
      sourceFolder->children[sourceKey] = std::move(moving);
      return false;
    }
    // The space pointer changes between the two sums, so that the old drive gets the bytes back
    // and the new one pays for them.
    moving->file->space->freeBytes += size;
    moving->file->space = targetDrive->space;
    moving->file->space->freeBytes -= size;
  }
  if (const auto replaced = targetFolder->children.find(targetKey);
      replaced != targetFolder->children.end() && replaced->second->file) {
    // The file about to be replaced gives its bytes back. A replaced link has no FileData and is
    // passed over by the condition above.
    replaced->second->file->space->freeBytes += contentSize(*replaced->second);
  }
  moving->name = target->names().back();
  targetFolder->children[targetKey] = std::move(moving);
  return true;
}

bool MemorySystem::deleteFile(const std::string& path) {
  if (state_->failing(Operation::DeleteFile, path)) return false;
  const auto resolved = state_->resolve(path);
  if (!resolved || resolved->isRoot() || resolved->endsWithSeparator()) return false;
  Node* folder = state_->findFolder(resolved->parent());
  if (!folder) return false;
  // Looked up directly in the parent's children, so a link at the last name is found as itself and
  // not followed.
  const auto found = folder->children.find(nameKey(resolved->names().back()));
  if (found == folder->children.end()) return false;
  // A file link goes itself; what it points to stays.
  if (found->second->link) {
    // Links to folders are removed by deleteFolder.
    if (found->second->isFolder) return false;
    folder->children.erase(found);
    return true;
  }
  Node* node = found->second.get();
  if (node->isFolder || node->attributes.readOnly || node->file->isOpen()) return false;
  node->file->space->freeBytes += contentSize(*node);
  folder->children.erase(found);
  return true;
}

bool MemorySystem::deleteFolder(const std::string& path) {
  if (state_->failing(Operation::DeleteFolder, path)) return false;
  const auto resolved = state_->resolve(path);
  if (!resolved || resolved->isRoot()) return false;
  // A folder link goes itself, whatever the folder it points to holds.
  if (Node* link = state_->find(*resolved, false); link && link->link) {
    if (!link->isFolder) return false;
    // The parent needs no null check, because find has just reached the link through it.
    state_->findFolder(resolved->parent())->children.erase(nameKey(resolved->names().back()));
    return true;
  }
  Node* node = state_->findFolder(*resolved);
  // Windows keeps a folder that is not empty, carries the read-only mark, or is the current
  // folder of the program.
  if (!node || !node->children.empty() || node->attributes.readOnly) return false;
  if (resolved->key() == state_->currentFolder.key()) return false;
  state_->findFolder(resolved->parent())->children.erase(nameKey(resolved->names().back()));
  return true;
}

// Only notes the path, which need not exist. It is resolved again at restart, against the folder
// that is current then.
bool MemorySystem::deleteAtRestart(const std::string& path) {
  if (state_->failing(Operation::DeleteAtRestart, path) || !state_->administratorRights ||
      !state_->resolve(path)) {
    return false;
  }
  state_->pendingDeletions.push_back(path);
  return true;
}

std::vector<std::string> MemorySystem::pendingDeletions() const { return state_->pendingDeletions; }

// Carries out the noted deletions in the order they were noted. A folder that still holds
// something is skipped and forgotten, so its contents must be noted before it. Neither the
// read-only mark nor an open stream stops a deletion here.
void MemorySystem::restart() {
  const std::vector<std::string> pending = std::exchange(state_->pendingDeletions, {});
  for (const std::string& path : pending) {
    const auto resolved = state_->resolve(path);
    if (!resolved || resolved->isRoot()) continue;
    Node* folder = state_->findFolder(resolved->parent());
    if (!folder) continue;
    const auto found = folder->children.find(nameKey(resolved->names().back()));
    if (found == folder->children.end()) continue;
    Node& node = *found->second;
    if (node.isFolder && !node.link && !node.children.empty()) continue;
    if (node.file && !node.link) node.file->space->freeBytes += contentSize(node);
    folder->children.erase(found);
  }
}

// An empty list means an empty folder, while nullopt means that the folder could not be listed.
// Links appear under their own names.
std::optional<std::vector<FolderEntry>> MemorySystem::listFolder(const std::string& path) {
  if (state_->failing(Operation::ListFolder, path)) return std::nullopt;
  const auto resolved = state_->resolve(path);
  if (!resolved) return std::nullopt;
  Node* folder = state_->findFolder(*resolved);
  if (!folder) return std::nullopt;
  std::vector<FolderEntry> entries;
  for (const auto& [key, child] : folder->children) {
    entries.push_back({child->name, child->isFolder});
  }
  return entries;
}

bool MemorySystem::isLink(const std::string& path) {
  const auto resolved = state_->resolve(path);
  if (!resolved || resolved->isRoot()) return false;
  const Node* node = state_->find(*resolved, false);
  return node && node->link;
}

std::optional<std::string> MemorySystem::createPrivateFolder() {
  if (state_->failing(Operation::CreatePrivateFolder, state_->temporaryFolder)) return std::nullopt;
  const auto temporary = state_->resolve(state_->temporaryFolder);
  if (!temporary || !state_->makeFolders(*temporary, false)) return std::nullopt;
  // The counter lives in the state and runs on between calls: if it stands at 4, the first name
  // tried is qm-5. Names already taken are passed over, up to 100 per call. Making the folder
  // obeys CreateFolder faults, unlike making the temporary folder above.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "qm-" + std::to_string(++state_->privateFolders);
    const ResolvedPath path = temporary->child(name);
    // Never one that is there, a link included.
    if (state_->find(path, false)) continue;
    if (!state_->makeFolders(path, true)) return std::nullopt;
    return path.text();
  }
  return std::nullopt;
}

std::unique_ptr<ByteReader> MemorySystem::openForReading(const std::string& path) {
  if (state_->failing(Operation::OpenForReading, path)) return nullptr;
  const auto resolved = state_->resolve(path);
  if (!resolved) return nullptr;
  Node* node = state_->findFile(*resolved);
  if (!node || !canOpenForReading(*node->file)) return nullptr;
  // The stream keeps the key of the path it was opened by, so ReadBytes faults go on matching that
  // path if the file is moved.
  return std::make_unique<MemoryReader>(node->file, state_->faults, resolved->key());
}

std::unique_ptr<ByteWriter> MemorySystem::openForWriting(const std::string& path) {
  if (state_->failing(Operation::OpenForWriting, path)) return nullptr;
  const auto resolved = state_->resolve(path);
  if (!resolved) return nullptr;
  // An existing file loses its content here, on opening, even if nothing is ever written.
  Node* node = state_->createOrTruncate(*resolved);
  if (!node) return nullptr;
  return std::make_unique<MemoryWriter>(node->file, state_->faults, resolved->key());
}

// --- Setting up and looking at files ----------------------------------------------------------

void MemorySystem::addLink(const std::string& path, const std::string& target) {
  const auto resolved = state_->resolve(path);
  const auto pointed = state_->resolve(target);
  if (!resolved || !pointed || resolved->isRoot() ||
      !state_->makeFolders(resolved->parent(), false)) {
    return;
  }
  const Node* targetNode = state_->find(*pointed);
  std::unique_ptr<Node> link = std::make_unique<Node>();
  link->name = resolved->names().back();
  // The kind is settled now and stays: a link to something that does not exist yet counts as a
  // folder link, whatever appears there later.
  link->isFolder = !targetNode || targetNode->isFolder;
  link->link = *pointed;
  state_->findFolder(resolved->parent())->children[nameKey(link->name)] = std::move(link);
}

void MemorySystem::setTemporaryFolder(const std::string& path) { state_->temporaryFolder = path; }

void MemorySystem::addFolder(const std::string& path) {
  if (const auto resolved = state_->resolve(path)) state_->makeFolders(*resolved, false);
}

// A set-up call that asks neither faults, attributes, open streams nor free space. It can
// therefore overwrite a read-only file or leave freeBytes below zero.
void MemorySystem::addFile(const std::string& path, const std::string& content,
                           FileAttributes attributes) {
  const auto resolved = state_->resolve(path);
  if (!resolved || resolved->isRoot() || !state_->makeFolders(resolved->parent(), false)) {
    return;
  }
  Node* folder = state_->findFolder(resolved->parent());
  std::unique_ptr<Node>& slot = folder->children[nameKey(resolved->names().back())];
  if (slot && slot->isFolder) return;
  if (!slot) {
    slot = std::make_unique<Node>();
    slot->file = std::make_shared<FileData>();
    slot->file->space = state_->driveOf(*resolved)->space;
  }
  // contentSize reads the current content, so the old size must be given back before the new
  // content is assigned.
  slot->file->space->freeBytes += contentSize(*slot);
  slot->name = resolved->names().back();
  slot->file->content = content;
  slot->file->space->freeBytes -= static_cast<std::int64_t>(content.size());
  slot->attributes = attributes;
}

// For looking at results: it asks no faults and reads a file even while a writer has it open.
std::optional<std::string> MemorySystem::fileContent(const std::string& path) const {
  const auto resolved = state_->resolve(path);
  if (!resolved) return std::nullopt;
  Node* node = state_->findFile(*resolved);
  if (!node) return std::nullopt;
  return node->file->content;
}

namespace {

// Read-only and hidden together give " [RH]"; no marks give an empty string without brackets.
std::string attributeMarks(const FileAttributes& attributes) {
  std::string marks;
  if (attributes.readOnly) marks += 'R';
  if (attributes.hidden) marks += 'H';
  if (attributes.system) marks += 'S';
  return marks.empty() ? marks : " [" + marks + "]";
}

// Prints the ends of the tree only. A folder with children shows through their paths, without its
// own marks, and an empty one gets a line ending in a separator. Links are printed but not
// entered, so links that form a loop cannot cause endless recursion.
void dumpNode(const Node& node, const std::string& path, std::string& out) {
  if (node.link) {
    out += path + " -> " + node.link->text() + "\n";
    return;
  }
  if (!node.isFolder) {
    out += path + attributeMarks(node.attributes) + "\n";
    return;
  }
  if (node.children.empty()) {
    out += path + "\\" + attributeMarks(node.attributes) + "\n";
    return;
  }
  for (const auto& [key, child] : node.children) dumpNode(*child, path + "\\" + child->name, out);
}

}  // namespace

std::string MemorySystem::dumpFiles(const std::string& folder) const {
  std::string out;
  if (folder.empty()) {
    for (const auto& [letter, drive] : state_->drives) {
      // The roots themselves are not printed, so an empty drive leaves no line.
      for (const auto& [key, child] : drive.root.children) {
        dumpNode(*child, std::string{letter, ':', '\\'} + child->name, out);
      }
    }
    return out;
  }
  const auto resolved = state_->resolve(folder);
  if (!resolved) return out;
  Node* node = state_->find(*resolved);
  if (!node) return out;
  if (resolved->isRoot()) {
    // As above, a root's children are joined to its text without a further separator, and the root
    // gets no line.
    for (const auto& [key, child] : node->children) {
      dumpNode(*child, resolved->text() + child->name, out);
    }
  } else {
    dumpNode(*node, resolved->text(), out);
  }
  return out;
}

}  // namespace qm::platform
