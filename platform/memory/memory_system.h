#pragma once
// An in-memory Windows machine for the native tests of the engines: drives with free space,
// folders and files with attributes and contents, a registry tree with typed values, the Windows
// and system folders, a version, shell links, shell-execute calls, media playback and message
// boxes. Any operation can be made to fail, by operation and path.
//
// It answers as Windows does (the contract tests hold it to that), including where Windows
// surprises: a read-only file cannot be deleted or replaced, a file that is open cannot be
// deleted, moved or replaced, a copy takes its source's attributes, a doubled "\" in a path is
// one separator, trailing dots and spaces of a name are dropped.
//
// A folder is listed in name order without regard to letter case, as NTFS lists it (Wine lists in
// the order of the Unix directory; callers must not rely on any order).
//
// Simplifications: the five registry roots are separate trees (HKEY_CLASSES_ROOT does not mirror
// HKEY_LOCAL_MACHINE\Software\Classes); a drive-relative path such as "D:x" is taken from the
// drive's root unless it is the current drive; network paths are not supported.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace qm::platform {

// Other is any value the three kinds before do not describe exactly (a REG_MULTI_SZ, a REG_QWORD,
// a text without its ending NUL ...): its type number and its bytes as stored.
enum class RegistryValueType { String, ExpandString, Dword, Binary, Other };

struct RegistryValue {
  RegistryValueType type = RegistryValueType::String;
  // The text of String and ExpandString, the bytes of Binary and Other.
  std::string text;
  // The number of Dword; the type number of Other.
  std::uint32_t number = 0;

  static RegistryValue string(std::string text) {
    return {RegistryValueType::String, std::move(text), 0};
  }
  static RegistryValue expandString(std::string text) {
    return {RegistryValueType::ExpandString, std::move(text), 0};
  }
  static RegistryValue dword(std::uint32_t number) {
    return {RegistryValueType::Dword, {}, number};
  }
  static RegistryValue binary(std::string bytes) {
    return {RegistryValueType::Binary, std::move(bytes), 0};
  }
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// The operations that failOn can make fail.
enum class Operation {
  OpenKey,
  ReadString,
  ReadDword,
  WriteString,
  WriteDword,
  ValueExists,
  KeyExists,
  DeleteValue,
  DeleteKey,
  DeleteEmptyKey,
  ReadStoredValue,
  WriteStoredValue,
  WindowsFolder,
  SystemFolder,
  OsVersion,
  FreeDiskSpace,
  FileExists,
  FolderExists,
  CreateFolder,
  Attributes,
  SetAttributes,
  CopyFile,
  MoveFile,
  DeleteFile,
  DeleteFolder,
  DeleteAtRestart,
  ListFolder,
  CreatePrivateFolder,
  OpenForReading,
  OpenForWriting,
  ReadBytes,
  WriteBytes,
  CreateShellLink,
  ReadShellLink,
  ShellOpen,
  OpenMedia,
  ShowMessage,
};

struct ShellOpenCall {
  std::string target;
  OwnerWindow owner = OwnerWindow::None;
  friend bool operator==(const ShellOpenCall&, const ShellOpenCall&) = default;
};

struct MessageBoxCall {
  OwnerWindow owner = OwnerWindow::None;
  std::string text;
  std::string title;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  friend bool operator==(const MessageBoxCall&, const MessageBoxCall&) = default;
};

struct MediaState {
  std::string path;
  bool open = true;
  bool playing = false;
  std::int64_t positionMs = 0;
  std::int64_t lengthMs = 0;
};

class MemorySystem final : public System {
 public:
  // A Windows XP machine (5.1) with drive C: (10 GiB free), the folders C:\WINDOWS and
  // C:\WINDOWS\system32, and C:\ as the current folder. The registry's five roots are empty.
  MemorySystem();
  ~MemorySystem() override;
  MemorySystem(const MemorySystem&) = delete;
  MemorySystem& operator=(const MemorySystem&) = delete;

  // --- System ---------------------------------------------------------------------------------
  bool openKey(RegistryRoot root, const std::string& keyPath, KeyAccess access,
               bool createMissing) override;
  std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                        const std::string& valueName) override;
  std::optional<std::uint32_t> readDword(RegistryRoot root, const std::string& keyPath,
                                         const std::string& valueName) override;
  bool writeString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                   const std::string& data) override;
  bool writeDword(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                  std::uint32_t data) override;
  bool valueExists(RegistryRoot root, const std::string& keyPath,
                   const std::string& valueName) override;
  bool keyExists(RegistryRoot root, const std::string& keyPath) override;
  void deleteValue(RegistryRoot root, const std::string& keyPath,
                   const std::string& valueName) override;
  bool deleteKey(RegistryRoot root, const std::string& keyPath) override;
  bool deleteEmptyKey(RegistryRoot root, const std::string& keyPath) override;
  std::optional<std::vector<std::string>> valueNames(RegistryRoot root,
                                                     const std::string& keyPath) override;
  std::optional<StoredValue> readStoredValue(RegistryRoot root, const std::string& keyPath,
                                             const std::string& valueName) override;
  bool writeStoredValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                        const StoredValue& value) override;

  std::string windowsFolder() override;
  std::string systemFolder() override;
  OsVersion osVersion() override;
  bool hasAdministratorRights() override;
  std::int64_t freeDiskSpace(const std::string& path) override;

  bool fileExists(const std::string& path) override;
  bool folderExists(const std::string& path) override;
  bool createFolder(const std::string& path) override;
  std::optional<FileAttributes> attributes(const std::string& path) override;
  bool setAttributes(const std::string& path, const FileAttributes& attributes) override;
  bool copyFile(const std::string& from, const std::string& to) override;
  bool moveFile(const std::string& from, const std::string& to) override;
  bool deleteFile(const std::string& path) override;
  bool deleteFolder(const std::string& path) override;
  // Taken only with administrator rights, as Windows keeps the requests where only an
  // administrator may write.
  bool deleteAtRestart(const std::string& path) override;
  std::optional<std::vector<FolderEntry>> listFolder(const std::string& path) override;
  bool isLink(const std::string& path) override;
  std::optional<std::string> createPrivateFolder() override;
  std::unique_ptr<ByteReader> openForReading(const std::string& path) override;
  std::unique_ptr<ByteWriter> openForWriting(const std::string& path) override;

  ShellLinkResult createShellLink(const ShellLink& link, const std::string& linkPath) override;
  std::optional<ShellLink> readShellLink(const std::string& linkPath) override;
  int shellOpen(const std::string& target, OwnerWindow owner) override;
  std::unique_ptr<MediaPlayer> openMedia(const std::string& path) override;
  CommandResult runCommandOnFile(const std::string& commandLine, std::string_view placeholder,
                                 const std::string& file) override;
  MessageButton showMessage(OwnerWindow owner, const std::string& text, const std::string& title,
                            MessageIcon icon, MessageButtons buttons) override;

  // --- Setting up the machine -----------------------------------------------------------------
  void addDrive(char letter, std::int64_t freeBytes);
  void setFreeSpace(char letter, std::int64_t freeBytes);
  // The folder against which relative paths resolve.
  void setCurrentFolder(const std::string& path);
  std::string currentFolder() const;
  // Only the answers change; the folders are not created.
  void setWindowsFolder(const std::string& path);
  void setSystemFolder(const std::string& path);
  void setOsVersion(OsVersion version);
  // A machine starts with a standard user's rights.
  void setAdministratorRights(bool granted);

  // Adds (or replaces) a file with its content, creating missing folders; it uses the drive's
  // space like any write. Faults and open files are not looked at.
  void addFile(const std::string& path, const std::string& content = {},
               FileAttributes attributes = {});
  void addFolder(const std::string& path);
  // A link at `path` to `target` (a junction when the target is a folder or missing, a file link
  // otherwise): paths through it lead to the target; deleting it takes only the link away.
  void addLink(const std::string& path, const std::string& target);
  // The paths deleteAtRestart took, in order.
  std::vector<std::string> pendingDeletions() const;
  // The machine starts again: every pending deletion is carried out in order (a file is deleted
  // whatever holds it, a folder only when it is empty then), and every open file was closed.
  void restart();
  // Where createPrivateFolder makes its folders ("C:\Temp" unless set); made when missing.
  void setTemporaryFolder(const std::string& path);
  // The content of a file, nothing when there is no such file.
  std::optional<std::string> fileContent(const std::string& path) const;
  // Every file and every empty folder (ending with "\") under `folder` (all drives when empty),
  // one a line, sorted by name; attributes follow as " [R]", " [H]", " [S]" combined.
  std::string dumpFiles(const std::string& folder = {}) const;

  // Adds (or replaces) a value of any type, creating missing keys.
  void setRegistryValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                        const RegistryValue& value);
  void addRegistryKey(RegistryRoot root, const std::string& keyPath);
  std::optional<RegistryValue> registryValue(RegistryRoot root, const std::string& keyPath,
                                             const std::string& valueName) const;
  // Every value as `ROOT\key : name = REG_SZ "text"` (REG_EXPAND_SZ, REG_DWORD 42, REG_BINARY n
  // bytes and their hexadecimal digits, type 7, n bytes and theirs) and every key that holds
  // nothing as `ROOT\key`, one a line: root by root, a key's values before its subkeys, names in
  // order without regard to letter case.
  std::string dumpRegistry() const;
  // The key and everything below it can be read but not changed, as HKEY_LOCAL_MACHINE is for a
  // standard user: opening for writing, writing, creating subkeys and deleting values fail.
  void denyRegistryWrites(RegistryRoot root, const std::string& keyPath);

  // --- Faults ---------------------------------------------------------------------------------
  // Makes the operation fail for the path and everything below it (files: a folder or file
  // path; registry: "HKEY_CURRENT_USER\Software\X"; shell open and media: the target). An empty
  // path makes it fail everywhere. For copy and move, either path matches.
  void failOn(Operation operation, const std::string& path = {});
  void clearFaults();

  // --- Shell ----------------------------------------------------------------------------------
  // Without the shell link object every createShellLink reports LinkObjectUnavailable.
  void setShellLinksAvailable(bool available);
  const std::vector<ShellOpenCall>& shellOpenCalls() const;
  // The code shellOpen returns for a target; without one it is 42 for an existing file or an
  // address ("scheme://..."), 2 otherwise.
  void setShellOpenResult(const std::string& target, int code);

  // Commands: what runs them, given the line with each placeholder replaced by the file's path in
  // double quotes (the machine's files are at hand, to change as the command would). Without
  // one, no command can be started.
  void setCommandRunner(std::function<CommandResult(const std::string& commandLine)> runner);
  // Every line run, in order, placeholders replaced.
  const std::vector<std::string>& commandsRun() const;

  const std::vector<MessageBoxCall>& messageBoxes() const;
  // Answers for the coming message boxes, in order. Without an answer, an Ok box answers Ok and
  // any other box None.
  void answerMessageBox(MessageButton button);

  // Media: an existing file with a media extension (.wav, .mp3, .wma, .mid, .midi) opens; its
  // length is 60 s unless set here.
  void setMediaLength(const std::string& path, std::int64_t lengthMs);
  // Moves every playing player's position on, stopping at the end of its media.
  void advanceMedia(std::int64_t milliseconds);
  std::vector<MediaState> mediaPlayers() const;

 private:
  bool deleteKeyOf(RegistryRoot root, const std::string& keyPath, Operation operation, bool onlyWhenEmpty);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qm::platform
