#pragma once
// The operating-system services on the real Windows API (wide-character calls throughout).
// Its implementation is split by concern: registry.cpp, files.cpp, shell.cpp, media.cpp.

#include "platform/system.h"

namespace qm::platform {

class WindowsSystem final : public System {
 public:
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
  std::optional<std::vector<FolderEntry>> listFolder(const std::string& path) override;
  bool isLink(const std::string& path) override;
  std::optional<std::string> createPrivateFolder() override;
  std::unique_ptr<ByteReader> openForReading(const std::string& path) override;
  std::unique_ptr<ByteWriter> openForWriting(const std::string& path) override;

  // Needs COM initialised on the calling thread (ComApartment); without it the link object is
  // unavailable.
  ShellLinkResult createShellLink(const ShellLink& link, const std::string& linkPath) override;
  std::optional<ShellLink> readShellLink(const std::string& linkPath) override;
  int shellOpen(const std::string& target, OwnerWindow owner) override;
  std::unique_ptr<MediaPlayer> openMedia(const std::string& path) override;
  CommandResult runCommandOnFile(const std::string& commandLine, std::string_view placeholder,
                                 const std::string& file) override;
  MessageButton showMessage(OwnerWindow owner, const std::string& text, const std::string& title,
                            MessageIcon icon, MessageButtons buttons) override;
};

// COM in the single-threaded apartment for the lifetime of this object. Each program creates
// one on its GUI thread at start, before any shell link is made, and keeps it to the end.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool initialised() const { return initialised_; }

 private:
  bool initialised_ = false;
};

}  // namespace qm::platform
