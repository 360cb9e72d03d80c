#pragma once
// Test support for fault sweeps: a System that passes every call on to a machine and counts the
// operations that change it (registry writes and deletions, keys opened for creation, folders
// made and removed, attributes set, files copied, moved, deleted, opened for writing, every
// write to an open file, shell links written). The k-th of them can be made to fail: it then
// answers as the system answers a failure and never reaches the machine. A sweep runs a program
// once without a failure to count its operations, then once for every k.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace qm::platform::testing {

class CountingSystem final : public System {
 public:
  explicit CountingSystem(System& machine) : machine_(machine) {}

  // The operation numbered `number` (counted from 1) fails; 0 makes none fail.
  void failOperation(int number) { failingNumber_ = number; }
  // The changing operations asked for so far, the failed one included.
  int changes() const { return changes_; }
  // "deleteFile C:\x" for the operation that failed; empty while none has.
  const std::string& failedOperation() const { return failedOperation_; }
  // Every changing operation in order, as failedOperation names them.
  const std::vector<std::string>& operations() const { return operations_; }

  // --- Registry ---------------------------------------------------------------------------------
  bool openKey(RegistryRoot root, const std::string& keyPath, KeyAccess access,
               bool createMissing) override {
    if (createMissing && fails("openKey(create)", registryPath(root, keyPath))) return false;
    return machine_.openKey(root, keyPath, access, createMissing);
  }
  std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                        const std::string& valueName) override {
    return machine_.readString(root, keyPath, valueName);
  }
  std::optional<std::uint32_t> readDword(RegistryRoot root, const std::string& keyPath,
                                         const std::string& valueName) override {
    return machine_.readDword(root, keyPath, valueName);
  }
  bool writeString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                   const std::string& data) override {
    if (fails("writeString", registryPath(root, keyPath) + " : " + valueName)) return false;
    return machine_.writeString(root, keyPath, valueName, data);
  }
  bool writeDword(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                  std::uint32_t data) override {
    if (fails("writeDword", registryPath(root, keyPath) + " : " + valueName)) return false;
    return machine_.writeDword(root, keyPath, valueName, data);
  }
  bool valueExists(RegistryRoot root, const std::string& keyPath,
                   const std::string& valueName) override {
    return machine_.valueExists(root, keyPath, valueName);
  }
  bool keyExists(RegistryRoot root, const std::string& keyPath) override {
    return machine_.keyExists(root, keyPath);
  }
  void deleteValue(RegistryRoot root, const std::string& keyPath,
                   const std::string& valueName) override {
    if (fails("deleteValue", registryPath(root, keyPath) + " : " + valueName)) return;
    machine_.deleteValue(root, keyPath, valueName);
  }
  bool deleteKey(RegistryRoot root, const std::string& keyPath) override {
    if (fails("deleteKey", registryPath(root, keyPath))) return false;
    return machine_.deleteKey(root, keyPath);
  }

  // --- The machine
  // --------------------------------------------------------------------------------
  std::string windowsFolder() override { return machine_.windowsFolder(); }
  std::string systemFolder() override { return machine_.systemFolder(); }
  OsVersion osVersion() override { return machine_.osVersion(); }
  bool hasAdministratorRights() override { return machine_.hasAdministratorRights(); }
  std::int64_t freeDiskSpace(const std::string& path) override { return machine_.freeDiskSpace(path); }

  // --- Files and folders
  // --------------------------------------------------------------------------
  bool fileExists(const std::string& path) override { return machine_.fileExists(path); }
  bool folderExists(const std::string& path) override { return machine_.folderExists(path); }
  bool createFolder(const std::string& path) override {
    if (fails("createFolder", path)) return false;
    return machine_.createFolder(path);
  }
  std::optional<FileAttributes> attributes(const std::string& path) override {
    return machine_.attributes(path);
  }
  bool setAttributes(const std::string& path, const FileAttributes& attributes) override {
    if (fails("setAttributes", path)) return false;
    return machine_.setAttributes(path, attributes);
  }
  bool copyFile(const std::string& from, const std::string& to) override {
    if (fails("copyFile", to)) return false;
    return machine_.copyFile(from, to);
  }
  bool moveFile(const std::string& from, const std::string& to) override {
    if (fails("moveFile", from)) return false;
    return machine_.moveFile(from, to);
  }
  bool deleteFile(const std::string& path) override {
    if (fails("deleteFile", path)) return false;
    return machine_.deleteFile(path);
  }
  bool deleteFolder(const std::string& path) override {
    if (fails("deleteFolder", path)) return false;
    return machine_.deleteFolder(path);
  }
  std::optional<std::vector<FolderEntry>> listFolder(const std::string& path) override {
    return machine_.listFolder(path);
  }
  bool isLink(const std::string& path) override { return machine_.isLink(path); }
  std::optional<std::string> createPrivateFolder() override {
    if (fails("createPrivateFolder", "")) return std::nullopt;
    return machine_.createPrivateFolder();
  }
  std::unique_ptr<ByteReader> openForReading(const std::string& path) override {
    return machine_.openForReading(path);
  }
  std::unique_ptr<ByteWriter> openForWriting(const std::string& path) override {
    if (fails("openForWriting", path)) return nullptr;
    std::unique_ptr<ByteWriter> file = machine_.openForWriting(path);
    if (!file) return nullptr;
    return std::make_unique<CountedWriter>(*this, std::move(file), path);
  }

  // --- Shell
  // --------------------------------------------------------------------------------------
  ShellLinkResult createShellLink(const ShellLink& link, const std::string& linkPath) override {
    if (fails("createShellLink", linkPath)) return ShellLinkResult::NotSaved;
    return machine_.createShellLink(link, linkPath);
  }
  std::optional<ShellLink> readShellLink(const std::string& linkPath) override {
    return machine_.readShellLink(linkPath);
  }
  int shellOpen(const std::string& target, OwnerWindow owner) override {
    return machine_.shellOpen(target, owner);
  }
  std::unique_ptr<MediaPlayer> openMedia(const std::string& path) override {
    return machine_.openMedia(path);
  }
  CommandResult runCommandOnFile(const std::string& commandLine, std::string_view placeholder,
                                 const std::string& file) override {
    return machine_.runCommandOnFile(commandLine, placeholder, file);
  }
  MessageButton showMessage(OwnerWindow owner, const std::string& text, const std::string& title,
                            MessageIcon icon, MessageButtons buttons) override {
    return machine_.showMessage(owner, text, title, icon, buttons);
  }

 private:
  // Each write to an open file is an operation of its own: a disk can fill up in the middle.
  class CountedWriter final : public ByteWriter {
   public:
    CountedWriter(CountingSystem& system, std::unique_ptr<ByteWriter> file, std::string path)
        : system_(system), file_(std::move(file)), path_(std::move(path)) {}
    std::int64_t write(const char* data, std::int64_t size) override {
      if (system_.fails("write", path_)) return -1;
      return file_->write(data, size);
    }

   private:
    CountingSystem& system_;
    std::unique_ptr<ByteWriter> file_;
    std::string path_;
  };

  static std::string registryPath(RegistryRoot root, const std::string& keyPath) {
    return std::string(registryRootName(root)) + "\\" + keyPath;
  }

  bool fails(const char* operation, const std::string& path) {
    const std::string named = std::string(operation) + " " + path;
    operations_.push_back(named);
    if (++changes_ != failingNumber_) return false;
    failedOperation_ = named;
    return true;
  }

  System& machine_;
  int failingNumber_ = 0;
  int changes_ = 0;
  std::string failedOperation_;
  std::vector<std::string> operations_;
};

}  // namespace qm::platform::testing
