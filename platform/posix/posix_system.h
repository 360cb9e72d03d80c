#pragma once
// The system interface on a POSIX machine, for the programs that pack natively on Linux. It
// implements the file and folder operations that packing needs, with Windows' rules, so that a
// project saved under Windows or Wine packs here as it is:
// - Windows paths ("Z:\home\user\app.exe") name Unix files through a table of drives: Z: is
//   "/" as under Wine; other letters are mapped to folders by the caller.
// - Names are found without regard to letter case (Latin and Cyrillic), trailing dots and
//   spaces are dropped, and the characters Windows refuses in names are refused.
// - The read-only mark is the owner's missing write permission (as Wine keeps it) and is
//   honoured also when the program runs as root; the hidden and system marks are kept in the
//   extended attribute Wine uses for them.
// - A file that this program has open cannot be deleted, moved or replaced, and a file open for
//   writing cannot be read, as Windows' sharing rules say.
// The registry, shell links, the shell, media and message boxes are not implemented: they answer
// as a machine on which each operation fails.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/windows_path.h"
#include "platform/system.h"

namespace qm::platform {

class PosixSystem final : public System {
 public:
  // Z: mapped to "/", the current folder the process's own.
  PosixSystem();
  ~PosixSystem() override;

  // Maps a drive letter to a Unix folder (replacing an earlier mapping); false for a letter
  // that is not one or a folder that is not absolute.
  bool mapDrive(char letter, const std::string& unixFolder);
  // The Windows path of an absolute Unix path, through the drive whose folder holds it (the
  // longest match); nothing when no drive holds it.
  std::optional<std::string> windowsPathOf(const std::string& unixPath) const;
  // The Unix path that a Windows path names, found without regard to letter case; nothing when
  // the path is not valid or its drive is not mapped. Levels that do not exist keep their
  // spelling.
  std::optional<std::string> unixPathOf(const std::string& windowsPath) const;
  // Makes a folder (a Windows path) the current folder for relative paths; false when it does
  // not exist.
  bool setCurrentFolder(const std::string& windowsPath);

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

  std::string windowsFolder() override;
  std::string systemFolder() override;
  OsVersion osVersion() override;
  std::int64_t freeDiskSpace(const std::string& path) override;
  // The superuser stands for the administrator.
  bool hasAdministratorRights() override;

  bool fileExists(const std::string& path) override;
  bool folderExists(const std::string& path) override;
  bool createFolder(const std::string& path) override;
  std::optional<FileAttributes> attributes(const std::string& path) override;
  bool setAttributes(const std::string& path, const FileAttributes& attributes) override;
  bool copyFile(const std::string& from, const std::string& to) override;
  bool moveFile(const std::string& from, const std::string& to) override;
  bool deleteFile(const std::string& path) override;
  bool deleteFolder(const std::string& path) override;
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

  // The files this program has open, shared with the streams so that they outlive nothing.
  struct OpenFiles;

 private:
  struct Resolved;
  std::optional<Resolved> resolve(const std::string& windowsPath) const;

  std::map<char, std::string> drives_;
  paths::WindowsPath currentFolder_;  // drive-absolute
  std::shared_ptr<OpenFiles> openFiles_;
};

}  // namespace qm::platform
