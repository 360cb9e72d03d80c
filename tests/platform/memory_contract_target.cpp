// The system contract against the in-memory machine.

#include "platform/memory/memory_system.h"
#include "tests/platform/contract_target.h"

namespace qm::platform::contract {
namespace {

// Owns its whole machine, so whatever files, keys or current folder a case leaves behind go with
// the target, and there is nothing to clean up.
class MemoryTarget final : public ContractTarget {
 public:
  // The cases write straight into this folder, and a write into a missing folder is refused, so it
  // must exist before the first one.
  MemoryTarget() { memory_.addFolder(kScratchFolder); }
  System& system() override { return memory_; }
  Machine machine() const override { return Machine::Memory; }
  std::string scratchFolder() const override { return kScratchFolder; }
  // Only named here, not created: one contract case begins by expecting this key to be missing.
  std::string scratchKey() const override { return "Software\\QuillmakerTests\\Contract"; }
  void enterFolder(const std::string& folder) override { memory_.setCurrentFolder(folder); }
  void plantExpandableString(const std::string& keyPath, const std::string& valueName,
                             const std::string& text) override {
    memory_.setRegistryValue(RegistryRoot::CurrentUser, keyPath, valueName,
                             RegistryValue::expandString(text));
  }
  bool makeLink(const std::string& path, const std::string& target) override {
    memory_.addLink(path, target);
    // Asks the machine whether the link is there; a false answer makes the link case skip itself.
    return memory_.isLink(path);
  }

 private:
  static constexpr const char* kScratchFolder = "C:\\Documents and Settings\\User\\Temp\\Contract";
  MemorySystem memory_;
};

}  // namespace

std::unique_ptr<ContractTarget> makeContractTarget() { return std::make_unique<MemoryTarget>(); }

}  // namespace qm::platform::contract
