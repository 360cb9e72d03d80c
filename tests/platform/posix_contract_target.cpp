// The system contract against the POSIX machine that packs natively: each test gets a fresh
// folder under the system's temporary folder, reached through the Z: drive as under Wine, and
// removes it afterwards. The registry and shell cases are skipped: this machine has neither.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/posix/posix_system.h"
#include "tests/platform/contract_target.h"

namespace qm::platform::contract {
namespace {

// Gives every file and folder back its write permission, so that the tree can be removed.
void removeTree(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    ::chmod(entry.path().c_str(), 0755);
  }
  std::filesystem::remove_all(folder, error);
}

class PosixTarget final : public ContractTarget {
 public:
  PosixTarget() {
    std::string pattern = (std::filesystem::temp_directory_path() / "QuillmakerContract-XXXXXX").string();
    unixFolder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    folder_ = system_.windowsPathOf(unixFolder_).value_or("");
  }
  ~PosixTarget() override {
    if (!unixFolder_.empty()) removeTree(unixFolder_);
  }

  System& system() override { return system_; }
  Machine machine() const override { return Machine::Posix; }
  std::string scratchFolder() const override { return folder_; }
  std::string scratchKey() const override { return "Software\\QuillmakerTests\\Contract"; }
  void enterFolder(const std::string& folder) override { system_.setCurrentFolder(folder); }
  void plantExpandableString(const std::string&, const std::string&, const std::string&) override {}
  bool hasRegistryAndShell() const override { return false; }
  bool makeLink(const std::string& path, const std::string& target) override {
    const auto link = system_.unixPathOf(path);
    const auto pointed = system_.unixPathOf(target);
    return link && pointed && ::symlink(pointed->c_str(), link->c_str()) == 0;
  }

 private:
  PosixSystem system_;
  std::string unixFolder_;
  std::string folder_;
};

}  // namespace

std::unique_ptr<ContractTarget> makeContractTarget() { return std::make_unique<PosixTarget>(); }

}  // namespace qm::platform::contract
