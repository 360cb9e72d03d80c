#pragma once
// The operating-system services that both programs use, behind one interface: the registry,
// the Windows and system folders, the version, free disk space, files and folders, file
// streams, shell links, shell execute, media playback and message boxes.
//
// Two machines implement it: WindowsSystem (platform/win32/) on the real Windows API, and
// MemorySystem (platform/memory/), an in-memory machine for the native tests of the engines.
// A table of contract tests runs against both, so the in-memory machine answers as Windows does.
//
// Rules shared by every operation:
// - Paths and texts are UTF-8. Paths follow the Windows rules: "\" between levels, names
//   compared without regard to letter case, drive letters, relative paths against the current
//   folder.
// - Nothing throws. Every operation catches its own failures and reports them through its
//   result: false, nothing (std::nullopt), -1 or an empty text, as each declaration says.
// - Registry operations name their root explicitly and hold no key open between calls. Reads
//   ask only for read access; writes ask for write access.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// "HKEY_CLASSES_ROOT" ... "HKEY_CURRENT_CONFIG": for messages and dumps.
const char* registryRootName(RegistryRoot root);

enum class KeyAccess { Read, Write };

// The version of the running Windows; the build tells Windows 11 (10.0 build 22000 on) from 10.
struct OsVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
  friend bool operator==(const OsVersion&, const OsVersion&) = default;
};

// The three attributes that the programs read and change. Everything else a file system keeps
// (archive, compressed, ...) is left to the system; setting attributes clears it.
struct FileAttributes {
  bool hidden = false;
  bool readOnly = false;
  bool system = false;
  friend bool operator==(const FileAttributes&, const FileAttributes&) = default;
};

struct FolderEntry {
  std::string name;
  bool isFolder = false;
  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

// The fields of a shell link (a ".lnk" file) that the programs set.
struct ShellLink {
  std::string target;
  std::string arguments;
  std::string workingFolder;
  std::string description;
  friend bool operator==(const ShellLink&, const ShellLink&) = default;
};

// How a command of the system's command interpreter ended.
struct CommandResult {
  // Its exit code; nothing when it could not be started or did not end.
  std::optional<int> exitCode;
  // What it wrote to its output and error streams, as text.
  std::string output;
};

enum class ShellLinkResult {
  Saved,
  // The link object was there but the file could not be written (no folder, no access...).
  NotSaved,
  // The system offers no shell link object (COM not initialised, shell missing).
  LinkObjectUnavailable,
};

// A window that owns a message box or a shell execute: an opaque value that only the Windows
// layer turns into a window handle. None means no owner.
enum class OwnerWindow : std::uintptr_t { None = 0 };

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
// The pressed button; None when the box could not be shown.
enum class MessageButton { None, Ok, Cancel, Yes, No };

// A file opened for reading as a byte stream. Sizes and positions are 64-bit. The file stays
// open (and others may only read it) until the reader is destroyed.
class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to `capacity` bytes into `buffer`: the number read, 0 at the end of the file, -1
  // when the system reports a failure.
  virtual std::int64_t read(char* buffer, std::int64_t capacity) = 0;
  // Moves to an absolute position; false on failure. A position past the end is allowed (the
  // next read returns 0).
  virtual bool seek(std::int64_t position) = 0;
  virtual std::int64_t position() const = 0;
  // The size of the file, -1 on failure.
  virtual std::int64_t size() const = 0;
};

// A file opened for writing as a byte stream, created or truncated when it was opened. The file
// stays open (and others may only read it) until the writer is destroyed.
class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  // Writes `size` bytes: the number written, which is `size` unless the system failed (a full
  // disk, say); -1 when nothing could be written because of a failure.
  virtual std::int64_t write(const char* data, std::int64_t size) = 0;
};

// Background music through the system's media player. Any failure only means: no music.
class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  // Starts or resumes playback at the current position.
  virtual bool play() = 0;
  virtual bool playFromStart() = 0;
  virtual bool pause() = 0;
  // Milliseconds; -1 on failure.
  virtual std::int64_t position() = 0;
  virtual std::int64_t length() = 0;
};

class System {
 public:
  virtual ~System() = default;

  // --- Registry -------------------------------------------------------------------------------
  // Key paths are relative to the root, with "\" between levels and no leading "\"; an empty
  // path is the root itself. Value names are case-insensitive; "" is the key's default value.

  // Whether the key can be opened with that access; with createMissing the key is created with
  // all missing levels first.
  virtual bool openKey(RegistryRoot root, const std::string& keyPath, KeyAccess access,
                       bool createMissing) = 0;
  // A string value (REG_SZ, or REG_EXPAND_SZ left unexpanded) up to its first NUL. Nothing when
  // the key or value is missing, the value has another type, or on any failure.
  virtual std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                                const std::string& valueName) = 0;
  // A REG_DWORD value. Nothing when missing, of another type, or on any failure.
  virtual std::optional<std::uint32_t> readDword(RegistryRoot root, const std::string& keyPath,
                                                 const std::string& valueName) = 0;
  // Write a REG_SZ / REG_DWORD value, creating the key with all missing levels when needed.
  virtual bool writeString(RegistryRoot root, const std::string& keyPath,
                           const std::string& valueName, const std::string& data) = 0;
  virtual bool writeDword(RegistryRoot root, const std::string& keyPath,
                          const std::string& valueName, std::uint32_t data) = 0;
  virtual bool valueExists(RegistryRoot root, const std::string& keyPath,
                           const std::string& valueName) = 0;
  virtual bool keyExists(RegistryRoot root, const std::string& keyPath) = 0;
  // Deletes the value when the key can be opened for writing; never creates the key. Whether it
  // worked is asked with valueExists.
  virtual void deleteValue(RegistryRoot root, const std::string& keyPath,
                           const std::string& valueName) = 0;
  // Deletes the key with its values and every subkey below it; true when the key is gone
  // afterwards, one that was never there included. An empty path (a root) is refused.
  virtual bool deleteKey(RegistryRoot root, const std::string& keyPath) = 0;

  // --- The machine ----------------------------------------------------------------------------
  // The Windows folder and the system folder, without a trailing "\" (a drive root keeps it);
  // empty on failure.
  virtual std::string windowsFolder() = 0;
  virtual std::string systemFolder() = 0;
  // {0, 0} on failure.
  virtual OsVersion osVersion() = 0;
  // Bytes available to this user on the drive that holds the path; a folder that does not exist
  // yet counts by the nearest level that does. -1 on failure.
  virtual std::int64_t freeDiskSpace(const std::string& path) = 0;
  // Whether the process runs with administrator rights: elevated where the system has user
  // account control, a member of the administrators where it has none (Windows XP).
  virtual bool hasAdministratorRights() = 0;

  // --- Files and folders ----------------------------------------------------------------------
  virtual bool fileExists(const std::string& path) = 0;
  virtual bool folderExists(const std::string& path) = 0;
  // Creates the folder with all missing levels; true when the folder exists afterwards.
  virtual bool createFolder(const std::string& path) = 0;
  // Nothing when the file or folder does not exist.
  virtual std::optional<FileAttributes> attributes(const std::string& path) = 0;
  virtual bool setAttributes(const std::string& path, const FileAttributes& attributes) = 0;
  // Copies a file, replacing the target; the copy takes the source's attributes. A target that is
  // a link is refused, never written through.
  virtual bool copyFile(const std::string& from, const std::string& to) = 0;
  // Moves or renames a file (or renames a folder), replacing a target file; across drives the
  // file is copied and the source deleted.
  virtual bool moveFile(const std::string& from, const std::string& to) = 0;
  virtual bool deleteFile(const std::string& path) = 0;
  // Removes a folder only when it is empty.
  virtual bool deleteFolder(const std::string& path) = 0;
  // Every entry of the folder, hidden and system ones included, without "." and ".."; in no
  // particular order. Nothing when the folder cannot be listed.
  virtual std::optional<std::vector<FolderEntry>> listFolder(const std::string& path) = 0;
  // Whether the file or folder at the path is a link to another place (a symbolic link, a
  // junction, a mount point) rather than a file or folder of its own. Deleting a link takes the
  // link away, never what it points to. False when nothing is there.
  virtual bool isLink(const std::string& path) = 0;
  // A new folder for the files of this run alone: a random name in the user's temporary
  // folder, made afresh (an existing folder or link of that name is never taken), that only
  // this user, the system and the administrators can open. Its path; nothing when it cannot be
  // made.
  virtual std::optional<std::string> createPrivateFolder() = 0;

  // nullptr when the file cannot be opened.
  virtual std::unique_ptr<ByteReader> openForReading(const std::string& path) = 0;
  // Creates the file or truncates it; nullptr when that fails. A path that names a link is
  // refused, never written through, and so is an existing hidden or system file (as Windows
  // refuses to truncate one with normal attributes).
  virtual std::unique_ptr<ByteWriter> openForWriting(const std::string& path) = 0;

  // --- Shell ----------------------------------------------------------------------------------
  // Writes the shell link file `linkPath` (its folder must exist).
  virtual ShellLinkResult createShellLink(const ShellLink& link, const std::string& linkPath) = 0;
  // The fields of a shell link file; nothing when it cannot be read as one.
  virtual std::optional<ShellLink> readShellLink(const std::string& linkPath) = 0;
  // Asks the shell to "open" a file, an address or a program. The shell's result code: above 32
  // on success; 0, 2 (file not found), 3 (path not found), 5 (access denied) and others on failure.
  virtual int shellOpen(const std::string& target, OwnerWindow owner) = 0;
  // nullptr when the file cannot be opened for playback.
  virtual std::unique_ptr<MediaPlayer> openMedia(const std::string& path) = 0;
  // Runs a command line of the user's own (a signing tool, say) through the system's command
  // interpreter (cmd on Windows, /bin/sh elsewhere) and waits for its end. Every `placeholder` in
  // it is replaced by the file's path as that interpreter reads one: quoted, and on a machine
  // with other native paths (packing on Linux) as the native path. Running the line is the job:
  // it is the author's own command.
  virtual CommandResult runCommandOnFile(const std::string& commandLine, std::string_view placeholder,
                                         const std::string& file) = 0;
  virtual MessageButton showMessage(OwnerWindow owner, const std::string& text,
                                    const std::string& title, MessageIcon icon,
                                    MessageButtons buttons) = 0;
};

// --- Conveniences over any System -------------------------------------------------------------

// The whole content of a small file; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(System& system, const std::string& path);
// Creates or truncates the file and writes `content`; false when any part fails.
bool writeWholeFile(System& system, const std::string& path, const std::string& content);
// Removes the folder with everything in it, deepest first, clearing read-only marks on the way;
// a link inside is taken away itself, never followed. True when the folder is gone afterwards.
bool removeFolderTree(System& system, const std::string& folder);
// `folder` and `name` joined by exactly one "\" (none added when the folder is empty).
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace qm::platform
