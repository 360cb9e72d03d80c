#pragma once
// The machine that the system contract runs against. The contract's table of cases is compiled
// twice: natively with the in-memory machine, and for Windows with the real one under Wine. Each
// build defines makeContractTarget.

#include <memory>
#include <optional>
#include <string>

#include "platform/system.h"

namespace qm::platform::contract {

enum class Machine { Memory, WineAsRoot, WineAsUser, Windows, Posix };

// What a case expects: Windows' answer, which the in-memory machine gives too, and Wine's where
// Wine is known to answer otherwise (Wine keeps no read-only mark on folders, and a Wine run by
// root writes through read-only marks that Windows honours).
struct Expected {
  bool windows = false;
  std::optional<bool> wineAsRoot = {};
  std::optional<bool> wineAsUser = {};
};

class ContractTarget {
 public:
  virtual ~ContractTarget() = default;
  virtual System& system() = 0;
  virtual Machine machine() const = 0;
  // An empty folder of this test's own, removed afterwards.
  virtual std::string scratchFolder() const = 0;
  // A key under HKEY_CURRENT_USER that does not exist yet; removed afterwards.
  virtual std::string scratchKey() const = 0;
  // Makes the folder the current folder of the program (until the target is destroyed).
  virtual void enterFolder(const std::string& folder) = 0;
  // Writes a REG_EXPAND_SZ value under HKEY_CURRENT_USER (the interface writes only REG_SZ).
  virtual void plantExpandableString(const std::string& keyPath, const std::string& valueName,
                                     const std::string& text) = 0;
  // Makes a link at `path` (a file in the scratch folder) to `target`, a folder link when the
  // target is a folder; false where the machine's system makes none (Wine 8 answers the call but
  // makes nothing).
  virtual bool makeLink(const std::string& path, const std::string& target) = 0;
  // Whether the machine has a registry, the Windows folders, shell links, the shell and media;
  // the machine that packs natively on Linux implements only files and folders.
  virtual bool hasRegistryAndShell() const { return true; }

  bool expected(const Expected& answer) const {
    switch (machine()) {
      case Machine::WineAsRoot:
        if (answer.wineAsRoot) return *answer.wineAsRoot;
        break;
      case Machine::WineAsUser:
        if (answer.wineAsUser) return *answer.wineAsUser;
        break;
      case Machine::Memory:
      case Machine::Windows:
      case Machine::Posix:
        break;
    }
    return answer.windows;
  }
};

std::unique_ptr<ContractTarget> makeContractTarget();

}  // namespace qm::platform::contract
