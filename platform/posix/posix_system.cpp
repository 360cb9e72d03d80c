/*
 * Answers the platform's file, folder, link and command requests with POSIX calls, keeping Windows
 * naming and sharing rules on top of a Unix file system. File and folder requests pass through
 * resolve, which turns a Windows path into a Unix one by the drive table and a lookup that ignores
 * letter case; the checks Unix would not make itself follow, and the system call comes last.
 * Readers and writers share one table of open files with the system, so that deleting, moving or
 * replacing a file held open can be refused. Registry, shell, media and message box requests get
 * fixed answers that report nothing done or found.
 */
#include "platform/posix/posix_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/windows_path.h"

namespace qm::platform {

// A file is known by its device and inode, so that every spelling of its path meets the same
// entry.
using FileId = std::pair<dev_t, ino_t>;

// Counts the readers and writers now open on each file, because Unix itself would let an open file
// be deleted or replaced. Only files opened through openForReading and openForWriting are counted,
// not those of other programs. The system and its streams own it jointly, so a stream may outlive
// the system and still release its count.
struct PosixSystem::OpenFiles {
  struct Count {
    int readers = 0;
    int writers = 0;
  };
  std::map<FileId, Count> files;

  // Looks the file up without adding an entry, which files[id] would do; a file not in the table
  // counts as 0 readers and 0 writers.
  Count countOf(const FileId& id) const {
    const auto found = files.find(id);
    return found == files.end() ? Count{} : found->second;
  }
  bool isOpen(const FileId& id) const {
    const Count count = countOf(id);
    return count.readers > 0 || count.writers > 0;
  }
  // Undoes one count that openForReading or openForWriting added; the stream's destructor calls it
  // exactly once. With two readers the first release leaves 1 and the entry stays, the second
  // leaves 0 and the entry goes.
  void release(const FileId& id, bool writer) {
    Count& count = files[id];
    (writer ? count.writers : count.readers) -= 1;
    if (count.readers <= 0 && count.writers <= 0) files.erase(id);
  }
};

// A Windows path after the drive table and the letter-case lookup.
struct PosixSystem::Resolved {
  // Need not exist: names from the first missing level on are kept as the caller spelled them,
  // which lets a new file or folder be created there.
  std::string unixPath;
  // The Unix path of every level from the drive's folder down, the last one being unixPath.
  std::vector<std::string> levels;
  // The last name as the caller spelled it (after dropping trailing dots and spaces).
  std::string lastName;
  // The path ended with a separator: it can name only a folder.
  bool namesFolderOnly = false;
};

namespace {

// The extended attribute in which Wine keeps the marks that Unix has no place for, as a hex
// number of Windows attribute bits.
constexpr const char* kAttributeName = "user.DOSATTRIB";
constexpr unsigned kHiddenBit = 0x2;
constexpr unsigned kSystemBit = 0x4;
constexpr std::size_t kCopyBlockBytes = 64 * 1024;

// The cast matters: std::isalpha and std::toupper are undefined for negative values, which a plain
// char above 127 can have.
bool isDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Follows links, so a link answers for its target and a link whose target is missing gives
// nothing. Every failure gives nothing, not only a missing file.
std::optional<struct stat> statOf(const std::string& unixPath) {
  struct stat status {};
  if (::stat(unixPath.c_str(), &status) != 0) return std::nullopt;
  return status;
}

bool isRegularFile(const std::string& unixPath) {
  const auto status = statOf(unixPath);
  return status && S_ISREG(status->st_mode);
}

bool isFolder(const std::string& unixPath) {
  const auto status = statOf(unixPath);
  return status && S_ISDIR(status->st_mode);
}

// Follows links as statOf does: a link and its target have the same identity, and so share one
// entry in the open file table.
std::optional<FileId> idOf(const std::string& unixPath) {
  const auto status = statOf(unixPath);
  if (!status) return std::nullopt;
  return FileId{status->st_dev, status->st_ino};
}

// The test avoids a doubled slash below the root: "/" and "a" give "/a", "/srv" and "a" give
// "/srv/a".
std::string joinUnix(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Expects an absolute path without a trailing slash. The slash at position 0 is a case of its own
// because cutting there would leave an empty text: "/a" gives "/", "/srv/a" gives "/srv".
std::string parentOf(const std::string& unixPath) {
  const auto slash = unixPath.rfind('/');
  return slash == 0 ? "/" : unixPath.substr(0, slash);
}

// The entry of a folder whose name equals name without regard to letter case; nothing when the
// folder has none (or cannot be listed).
std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) {
  // Unix can hold "Readme" and "README" side by side; the first match in directory order is then
  // taken. resolve therefore tries the exact spelling before it comes here.
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(listing)) {
    if (text::equalsIgnoreCase(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(listing);
  return found;
}

// A missing attribute, a file system without attributes and a value too long for the buffer all
// read as no marks.
unsigned markBits(const std::string& unixPath) {
  char value[32] = {};
  // One byte less than the buffer is offered, since getxattr adds no ending NUL; the zero filling
  // supplies the one strtoul needs. Base 16 accepts the "0x" prefix that writeMarks stores.
  const ssize_t size = ::getxattr(unixPath.c_str(), kAttributeName, value, sizeof value - 1);
  if (size <= 0) return 0;
  return static_cast<unsigned>(std::strtoul(value, nullptr, 16));
}

// Only the owner's write bit decides, whatever group and others may do: 0444 is read-only, 0644 is
// not.
bool isReadOnly(const struct stat& status) { return (status.st_mode & S_IWUSR) == 0; }

bool isMarkedReadOnly(const std::string& unixPath) {
  const auto status = statOf(unixPath);
  return status && isReadOnly(*status);
}

bool isMarkedHidden(const std::string& unixPath) {
  return (markBits(unixPath) & kHiddenBit) != 0;
}

// Stores both marks as one number in text form: hidden and system together give 0x2 | 0x4, written
// as "0x6". With neither mark the attribute is removed, and having none to remove (ENODATA) is a
// success.
bool writeMarks(const std::string& unixPath, const FileAttributes& attributes) {
  const unsigned bits =
      (attributes.hidden ? kHiddenBit : 0u) | (attributes.system ? kSystemBit : 0u);
  if (bits == 0) {
    // A file system without extended attributes holds no marks to clear.
    return ::removexattr(unixPath.c_str(), kAttributeName) == 0 || errno == ENODATA ||
           errno == ENOTSUP;
  }
  char value[16];
  std::snprintf(value, sizeof value, "0x%x", bits);
  return ::setxattr(unixPath.c_str(), kAttributeName, value, std::strlen(value), 0) == 0;
}

// Changes only the write bits and keeps the other permissions. Setting the mark clears all three
// write bits, clearing it gives back the owner's alone: 0664 becomes 0444, and 0444 becomes 0644.
bool writeReadOnly(const std::string& unixPath, bool readOnly) {
  const auto status = statOf(unixPath);
  if (!status) return false;
  mode_t mode = status->st_mode & 07777;
  mode = readOnly ? (mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) : (mode | S_IWUSR);
  return ::chmod(unixPath.c_str(), mode) == 0;
}

// Takes over an open descriptor whose reader count the caller has already raised; destroying the
// reader closes the one and gives back the other.
class PosixReader final : public ByteReader {
 public:
  PosixReader(int descriptor, FileId id, std::shared_ptr<PosixSystem::OpenFiles> openFiles)
      : descriptor_(descriptor), id_(id), openFiles_(std::move(openFiles)) {}
  ~PosixReader() override {
    ::close(descriptor_);
    openFiles_->release(id_, false);
  }
  // Returns the bytes read, which may be fewer than capacity, 0 at the end of the file and -1 on
  // failure. A read interrupted by a signal before any byte arrived is started again.
  std::int64_t read(char* buffer, std::int64_t capacity) override {
    for (;;) {
      const ssize_t count = ::read(descriptor_, buffer, static_cast<std::size_t>(capacity));
      if (count >= 0) return count;
      if (errno != EINTR) return -1;
    }
  }
  // A position beyond the end is accepted, as lseek accepts it; the next read there returns 0.
  bool seek(std::int64_t position) override {
    return position >= 0 && ::lseek(descriptor_, position, SEEK_SET) == position;
  }
  std::int64_t position() const override { return ::lseek(descriptor_, 0, SEEK_CUR); }
  // Asks the descriptor rather than the path, so the answer holds even if the file was renamed
  // meanwhile.
  std::int64_t size() const override {
    struct stat status {};
    return ::fstat(descriptor_, &status) == 0 ? status.st_size : -1;
  }

 private:
  int descriptor_;
  FileId id_;
  std::shared_ptr<PosixSystem::OpenFiles> openFiles_;
};

// The writing counterpart of PosixReader: it owns the descriptor and one writer count, and
// releases both when destroyed.
class PosixWriter final : public ByteWriter {
 public:
  PosixWriter(int descriptor, FileId id, std::shared_ptr<PosixSystem::OpenFiles> openFiles)
      : descriptor_(descriptor), id_(id), openFiles_(std::move(openFiles)) {}
  ~PosixWriter() override {
    ::close(descriptor_);
    openFiles_->release(id_, true);
  }
  // The system may take fewer bytes than offered, so the rest is offered again. A failure after
  // some bytes returns their number, and -1 means that none were written: if 4096 of 10000 bytes
  // get through before an error, the result is 4096.
  std::int64_t write(const char* data, std::int64_t size) override {
    std::int64_t written = 0;
    while (written < size) {
      const ssize_t count =
          ::write(descriptor_, data + written, static_cast<std::size_t>(size - written));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return written == 0 ? -1 : written;
      written += count;
    }
    return written;
  }

 private:
  int descriptor_;
  FileId id_;
  std::shared_ptr<PosixSystem::OpenFiles> openFiles_;
};

// Copies the bytes of one open file into another; false on any failure.
bool copyBytes(int from, int to) {
  // Starts at the current position of both descriptors and runs to the end of the source. The
  // inner loop finishes each block before the next read, because a short write would otherwise
  // lose the rest of the buffer.
  std::vector<char> buffer(kCopyBlockBytes);
  for (;;) {
    const ssize_t count = ::read(from, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    ssize_t written = 0;
    while (written < count) {
      const ssize_t step = ::write(to, buffer.data() + written, static_cast<std::size_t>(count - written));
      if (step < 0 && errno == EINTR) continue;
      if (step <= 0) return false;
      written += step;
    }
  }
}

}  // namespace

PosixSystem::PosixSystem() : openFiles_(std::make_shared<OpenFiles>()) {
  // The whole Unix tree is on Z: before windowsPathOf is first called, so the current directory
  // has a Windows path from the start.
  drives_['Z'] = "/";
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  // A current directory that cannot be read, for instance because it was deleted, leaves the
  // program in the root of Z:.
  const std::string folder = error ? "Z:\\" : windowsPathOf(current.string()).value_or("Z:\\");
  currentFolder_ = paths::WindowsPath::parse(folder).normalised();
}

PosixSystem::~PosixSystem() = default;

// Adds a drive or replaces the one with that letter, in either case of the letter. The folder must
// be an absolute path, but its existence is not checked.
bool PosixSystem::mapDrive(char letter, const std::string& unixFolder) {
  if (!isDriveLetter(letter) || unixFolder.empty() || unixFolder.front() != '/') return false;
  // lexically_normal keeps a trailing slash, which would spoil the comparison with folder + "/" in
  // windowsPathOf. "/srv/x/../games/" is stored as "/srv/games", while "/" stays as it is.
  std::string folder = std::filesystem::path(unixFolder).lexically_normal().string();
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  drives_[upper(letter)] = folder;
  return true;
}

// Of the drives that hold the path, the one with the longest folder wins. With Z: on "/" and C: on
// "/srv/c", the path "/srv/c/A/b" becomes "C:\A\b" and "/srv/d" becomes "Z:\srv\d". Letter case is
// kept, and the path need not exist.
std::optional<std::string> PosixSystem::windowsPathOf(const std::string& unixPath) const {
  if (unixPath.empty() || unixPath.front() != '/') return std::nullopt;
  const std::string normal = std::filesystem::path(unixPath).lexically_normal().string();
  std::optional<std::pair<char, std::string>> best;
  for (const auto& [letter, folder] : drives_) {
    // The added slash keeps a drive on "/srv/c" from claiming "/srv/cd".
    const bool holds = folder == "/" || normal == folder || normal.starts_with(folder + "/");
    if (holds && (!best || folder.size() > best->second.size())) best = {letter, folder};
  }
  if (!best) return std::nullopt;
  std::string rest = best->second == "/" ? normal.substr(1) : normal.substr(best->second.size());
  while (rest.starts_with('/')) rest.erase(0, 1);
  while (rest.ends_with('/')) rest.pop_back();
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  return std::string{best->first, ':', '\\'} + rest;
}

// Walks the names down from the drive's folder and replaces each by the spelling found on disk. If
// only "/srv/c/Data" exists below C: on "/srv/c", then "C:\DATA\New\x" gives "/srv/c/Data/New/x".
// A drive that is not mapped gives nothing, while a missing file or folder still gives a path.
std::optional<PosixSystem::Resolved> PosixSystem::resolve(const std::string& windowsPath) const {
  const auto path = paths::WindowsPath::parse(windowsPath).resolvedAgainst(currentFolder_);
  if (!path) return std::nullopt;
  const auto drive = drives_.find(path->drive());
  if (drive == drives_.end()) return std::nullopt;
  const std::vector<std::string>& names = path->names();

  Resolved resolved;
  resolved.namesFolderOnly = path->endsWithSeparator();
  std::string current = drive->second;
  bool levelExists = true;
  for (const std::string& name : names) {
    std::string next = joinUnix(current, name);
    // The exact spelling is tried first: it saves listing the folder, and it wins over a name that
    // differs only in letter case. After the first missing level nothing below can exist, so the
    // lookups stop. A link without a target fails statOf but is still found by its name in the
    // listing.
    if (levelExists && !statOf(next)) {
      if (const auto found = findIgnoringCase(current, name)) {
        next = joinUnix(current, *found);
      } else {
        levelExists = false;
      }
    }
    current = std::move(next);
    resolved.levels.push_back(current);
  }
  resolved.unixPath = current;
  // The root of a drive has no names, so lastName and levels stay empty; methods that must refuse
  // a root test levels for that.
  resolved.lastName = names.empty() ? std::string() : names.back();
  return resolved;
}

std::optional<std::string> PosixSystem::unixPathOf(const std::string& windowsPath) const {
  const auto resolved = resolve(windowsPath);
  if (!resolved) return std::nullopt;
  return resolved->unixPath;
}

// The folder must exist. It is stored as windowsPathOf spells it, so letter case follows the disk,
// and the drive letter can change when another drive is mapped deeper on the same path.
bool PosixSystem::setCurrentFolder(const std::string& windowsPath) {
  const auto resolved = resolve(windowsPath);
  if (!resolved || !isFolder(resolved->unixPath)) return false;
  const auto path = windowsPathOf(resolved->unixPath);
  if (!path) return false;
  currentFolder_ = paths::WindowsPath::parse(*path).normalised();
  return true;
}

// --- Registry: none on this machine -------------------------------------------------------------

bool PosixSystem::openKey(RegistryRoot, const std::string&, KeyAccess, bool) { return false; }
std::optional<std::string> PosixSystem::readString(RegistryRoot, const std::string&,
                                                   const std::string&) {
  return std::nullopt;
}
std::optional<std::uint32_t> PosixSystem::readDword(RegistryRoot, const std::string&,
                                                    const std::string&) {
  return std::nullopt;
}
bool PosixSystem::writeString(RegistryRoot, const std::string&, const std::string&,
                              const std::string&) {
  return false;
}
bool PosixSystem::writeDword(RegistryRoot, const std::string&, const std::string&,
                             std::uint32_t) {
  return false;
}
bool PosixSystem::valueExists(RegistryRoot, const std::string&, const std::string&) {
  return false;
}
bool PosixSystem::keyExists(RegistryRoot, const std::string&) { return false; }
void PosixSystem::deleteValue(RegistryRoot, const std::string&, const std::string&) {}
bool PosixSystem::deleteKey(RegistryRoot, const std::string&) { return false; }

// --- The machine ------------------------------------------------------------------------------

std::string PosixSystem::windowsFolder() { return {}; }
std::string PosixSystem::systemFolder() { return {}; }
OsVersion PosixSystem::osVersion() { return {}; }

// The effective user decides, so a program started with raised rights counts as an administrator.
bool PosixSystem::hasAdministratorRights() { return ::geteuid() == 0; }

// Returns the free bytes of the file system that holds the path, or -1 when the path has no drive
// or the system gives no answer.
std::int64_t PosixSystem::freeDiskSpace(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved) return -1;
  // A folder that is not there yet counts by the nearest level that is.
  std::filesystem::path nearest = resolved->unixPath;
  // Climbs one level a turn: with only "/srv" present, "/srv/a/b" goes to "/srv/a" and then
  // "/srv". The root is its own parent, and the last condition ends the loop there.
  while (!isFolder(nearest.string()) && nearest.has_parent_path() && nearest != nearest.parent_path()) {
    nearest = nearest.parent_path();
  }
  struct statvfs status {};
  if (::statvfs(nearest.c_str(), &status) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are widened
  // before multiplying, so that a 32-bit type cannot overflow: 3,000,000 blocks of 4096 bytes are
  // 12,288,000,000 bytes.
  return static_cast<std::int64_t>(status.f_bavail) * static_cast<std::int64_t>(status.f_frsize);
}

// --- Files and folders --------------------------------------------------------------------------

bool PosixSystem::fileExists(const std::string& path) {
  const auto resolved = resolve(path);
  return resolved && !resolved->namesFolderOnly && isRegularFile(resolved->unixPath);
}

bool PosixSystem::folderExists(const std::string& path) {
  const auto resolved = resolve(path);
  return resolved && isFolder(resolved->unixPath);
}

// Makes every missing level from the top down, since mkdir makes only one at a time. A folder that
// exists already is a success; a file in the place of a level makes mkdir fail. Levels made before
// a failure stay.
bool PosixSystem::createFolder(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved) return false;
  for (const std::string& level : resolved->levels) {
    if (isFolder(level)) continue;
    if (::mkdir(level.c_str(), 0777) != 0) return false;
  }
  return isFolder(resolved->unixPath);
}

std::optional<FileAttributes> PosixSystem::attributes(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved) return std::nullopt;
  const auto status = statOf(resolved->unixPath);
  // A path ending in a separator asks for a folder, so it finds nothing when a file has that name.
  if (!status || (resolved->namesFolderOnly && !S_ISDIR(status->st_mode))) return std::nullopt;
  const unsigned bits = markBits(resolved->unixPath);
  return FileAttributes{.hidden = (bits & kHiddenBit) != 0,
                        .readOnly = isReadOnly(*status),
                        .system = (bits & kSystemBit) != 0};
}

bool PosixSystem::setAttributes(const std::string& path, const FileAttributes& attributes) {
  const auto resolved = resolve(path);
  if (!resolved || !statOf(resolved->unixPath)) return false;
  // The marks go before the read-only bit because changing a user extended attribute needs write
  // permission, which writeReadOnly may take away. Its result is kept so that the read-only bit is
  // still set when the marks fail.
  const bool marks = writeMarks(resolved->unixPath, attributes);
  return writeReadOnly(resolved->unixPath, attributes.readOnly) && marks;
}

// Replaces an existing target only where Windows would. All refusals come before the target is
// opened, since opening it with O_TRUNC already empties it. False can also mean that the bytes
// arrived but the marks could not be set.
bool PosixSystem::copyFile(const std::string& from, const std::string& to) {
  const auto source = resolve(from);
  const auto target = resolve(to);
  if (!source || !target || source->namesFolderOnly || target->namesFolderOnly) return false;
  if (!isRegularFile(source->unixPath)) return false;
  const FileId sourceId = *idOf(source->unixPath);
  // Only a writer hinders the copy; a source that others are reading can be copied.
  if (openFiles_->countOf(sourceId).writers > 0) return false;
  if (const auto targetId = idOf(target->unixPath)) {
    // Windows replaces neither a folder, nor the file itself, nor a read-only, hidden or open one.
    if (*targetId == sourceId || !isRegularFile(target->unixPath)) return false;
    if (isMarkedReadOnly(target->unixPath) || isMarkedHidden(target->unixPath)) return false;
    if (openFiles_->isOpen(*targetId)) return false;
  }
  const int input = ::open(source->unixPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) return false;
  // A link at the target's name is never written through.
  const int output =
      ::open(target->unixPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (output < 0) {
    ::close(input);
    return false;
  }
  const bool copied = copyBytes(input, output);
  ::close(input);
  // The result of closing counts as well, because some file systems report a failed write only
  // then.
  const bool closed = ::close(output) == 0;
  if (!copied || !closed) return false;
  // The copy takes the source's marks.
  const auto marks = attributes(from);
  // Set only after the bytes are written and the file is closed, as a read-only source makes the
  // copy read-only too.
  return marks && setAttributes(to, *marks);
}

// Moves or renames a file or a folder, but never the root of a drive. The checks stand before
// rename because rename would replace a read-only or open target without complaint.
bool PosixSystem::moveFile(const std::string& from, const std::string& to) {
  const auto source = resolve(from);
  const auto target = resolve(to);
  if (!source || !target || source->levels.empty() || target->levels.empty()) return false;
  const auto sourceId = idOf(source->unixPath);
  if (!sourceId || openFiles_->isOpen(*sourceId)) return false;
  std::string targetPath = target->unixPath;
  if (const auto targetId = idOf(target->unixPath)) {
    if (*targetId == *sourceId) {
      // The same file under another spelling: a rename to the spelling asked for.
      targetPath = joinUnix(parentOf(target->unixPath), target->lastName);
    } else {
      // An existing folder is never replaced, nor does a folder take the place of a file.
      if (!isRegularFile(target->unixPath) || isFolder(source->unixPath)) return false;
      if (isMarkedReadOnly(target->unixPath) || openFiles_->isOpen(*targetId)) return false;
    }
  }
  // No other call may come between a failed rename and the test of errno below, which tells
  // another file system (EXDEV) from every other failure. A folder is not moved across file
  // systems.
  if (::rename(source->unixPath.c_str(), targetPath.c_str()) == 0) return true;
  // Another file system: copied, then the source deleted.
  if (errno != EXDEV || !isRegularFile(source->unixPath)) return false;
  // The order protects the content: the source is deleted only once the copy has fully succeeded.
  return copyFile(from, to) && deleteFile(from);
}

// Unix asks for write permission on the folder, not on the file, and would unlink a read-only or
// open file; hence the two checks before. For a link, they look at the target, while unlink takes
// away only the link.
bool PosixSystem::deleteFile(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved || resolved->namesFolderOnly || !isRegularFile(resolved->unixPath)) return false;
  if (isMarkedReadOnly(resolved->unixPath)) return false;
  if (openFiles_->isOpen(*idOf(resolved->unixPath))) return false;
  return ::unlink(resolved->unixPath.c_str()) == 0;
}

bool PosixSystem::deleteFolder(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved || resolved->levels.empty() || !isFolder(resolved->unixPath)) return false;
  // A link to a folder goes itself, as Windows removes a junction, whatever its target holds.
  struct stat link {};
  // lstat looks at the link itself where isFolder saw its target. The case needs unlink, since
  // rmdir refuses a link.
  if (::lstat(resolved->unixPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    return ::unlink(resolved->unixPath.c_str()) == 0;
  }
  // Windows keeps a read-only folder, and the program's current folder.
  if (isMarkedReadOnly(resolved->unixPath)) return false;
  const auto current = resolve(currentFolder_.text());
  // Compared by identity, so the current folder is recognised under any spelling or drive letter.
  if (current && idOf(current->unixPath) == idOf(resolved->unixPath)) return false;
  // rmdir removes only an empty folder, so a folder with content stays and the result is false.
  return ::rmdir(resolved->unixPath.c_str()) == 0;
}

// Entries come in the order of the directory, unsorted. A path that is no folder gives nothing,
// which differs from the empty list of an empty folder.
std::optional<std::vector<FolderEntry>> PosixSystem::listFolder(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved || !isFolder(resolved->unixPath)) return std::nullopt;
  DIR* listing = ::opendir(resolved->unixPath.c_str());
  if (!listing) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // isFolder follows links, so a link to a folder is listed as a folder.
    entries.push_back({name, isFolder(joinUnix(resolved->unixPath, name))});
  }
  ::closedir(listing);
  return entries;
}

// Any number of readers may share a file, but none may join a writer.
std::unique_ptr<ByteReader> PosixSystem::openForReading(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved || resolved->namesFolderOnly || !isRegularFile(resolved->unixPath)) return nullptr;
  const FileId id = *idOf(resolved->unixPath);
  if (openFiles_->countOf(id).writers > 0) return nullptr;
  const int descriptor = ::open(resolved->unixPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  // Counted only once the file is open, so that a failed open leaves no count behind; the reader's
  // destructor takes it back.
  openFiles_->files[id].readers += 1;
  return std::make_unique<PosixReader>(descriptor, id, openFiles_);
}

// Looks only at the last name: links further up the path do not count. A link whose target is
// missing still counts, since lstat does not follow it.
bool PosixSystem::isLink(const std::string& path) {
  const auto resolved = resolve(path);
  struct stat status {};
  return resolved && !resolved->levels.empty() && ::lstat(resolved->unixPath.c_str(), &status) == 0 &&
         S_ISLNK(status.st_mode);
}

std::optional<std::string> PosixSystem::createPrivateFolder() {
  const char* temporary = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the name it chose over the six X, so pattern
  // holds the real path afterwards.
  std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/qm-XXXXXX";
  // mkdtemp makes a new folder that only this user can open, never one that was there.
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  return windowsPathOf(pattern);
}

// A writer needs the file to itself: any open reader or writer refuses it. A missing file is
// created, but not its folders, and an existing one loses its content on opening.
std::unique_ptr<ByteWriter> PosixSystem::openForWriting(const std::string& path) {
  const auto resolved = resolve(path);
  if (!resolved || resolved->namesFolderOnly || resolved->levels.empty()) return nullptr;
  if (const auto existing = idOf(resolved->unixPath)) {
    if (!isRegularFile(resolved->unixPath) || openFiles_->isOpen(*existing)) return nullptr;
    // Windows truncates neither a read-only file nor a hidden one opened with normal marks.
    if (isMarkedReadOnly(resolved->unixPath) || isMarkedHidden(resolved->unixPath)) return nullptr;
  }
  // A link at the name is refused, never written through.
  const int descriptor = ::open(resolved->unixPath.c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  // The identity is taken from the descriptor because a newly created file had none before it was
  // opened.
  if (::fstat(descriptor, &status) != 0) {
    ::close(descriptor);
    return nullptr;
  }
  const FileId id{status.st_dev, status.st_ino};
  openFiles_->files[id].writers += 1;
  return std::make_unique<PosixWriter>(descriptor, id, openFiles_);
}

// --- Shell, media and message boxes: none on this machine ---------------------------------------

ShellLinkResult PosixSystem::createShellLink(const ShellLink&, const std::string&) {
  return ShellLinkResult::LinkObjectUnavailable;
}
std::optional<ShellLink> PosixSystem::readShellLink(const std::string&) { return std::nullopt; }
int PosixSystem::shellOpen(const std::string&, OwnerWindow) { return 0; }
std::unique_ptr<MediaPlayer> PosixSystem::openMedia(const std::string&) { return nullptr; }

// Puts the file's quoted Unix path in the place of the placeholder, runs the line with /bin/sh and
// waits for it to end. Output and error text are collected together in the order they arrive. If
// the path has no drive, or the pipe or the process cannot be made, the result comes back as it
// was constructed.
CommandResult PosixSystem::runCommandOnFile(const std::string& commandLine, std::string_view placeholder,
                                            const std::string& file) {
  CommandResult result;
  const auto unixPath = unixPathOf(file);
  if (!unixPath) return result;
  // In single quotes the shell takes every character as it is; a quote inside ends them, is
  // written escaped and opens them again.
  std::string quoted = "'";
  for (const char c : *unixPath) {
    if (c == '\'') {
      // The file name it's.mp3 becomes 'it'\''s.mp3', which the shell joins again into one word.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  const std::string line = text::replaceAll(commandLine, placeholder, quoted);
  int pipe[2];
  // The flag closes both original ends when the shell starts; the copies made by dup2 do not
  // inherit it and stay open as its output.
  if (::pipe2(pipe, O_CLOEXEC) != 0) return result;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    return result;
  }
  if (child == 0) {
    ::dup2(pipe[1], STDOUT_FILENO);
    ::dup2(pipe[1], STDERR_FILENO);
    // With no input to read, a command that asks for some meets the end at once instead of waiting
    // on the program's own input.
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe[1]);
  char buffer[4096];
  // Reads until every write end is closed, which is why the parent closed its own first. Waiting
  // for the child before reading could hang: a child with more output than the pipe holds stops
  // until someone reads.
  for (;;) {
    const ssize_t count = ::read(pipe[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipe[0]);
  int status = 0;
  // Collects the ended child, which would otherwise remain as a zombie; a wait interrupted by a
  // signal is repeated.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  // Follows the shell's custom for a process ended by a signal: SIGKILL, number 9, gives 137.
  if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  return result;
}
MessageButton PosixSystem::showMessage(OwnerWindow, const std::string&, const std::string&,
                                       MessageIcon, MessageButtons) {
  return MessageButton::None;
}

}  // namespace qm::platform
