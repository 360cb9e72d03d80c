#pragma once
// Taking one item of a removal list off the machine, as the removal and the retirement of an
// earlier installation do: a file is deleted (a read-only mark of the installation's own file
// does not stop it; a file already gone counts as removed), a value is deleted, and what the
// installation had kept of the user's at that place comes back (the file only when its bytes are
// still those that were kept). The line is checked first (removal_line_check.h), and nothing is
// done through a link planted in the installation's folders since.

#include <optional>
#include <string>

#include "platform/system.h"
#include "setup/apps_entry.h"
#include "setup/link_guard.h"
#include "setup/removal_line_check.h"
#include "setup/removal_list.h"
#include "setup/setup_helpers.h"

namespace qm::setup {

enum class ItemOutcome {
  removed,
  // Removed, and what the user had there before is back.
  restored,
  failed,
  // Not tried: the line names what no installation makes.
  refused,
};

struct ItemRemoval {
  ItemOutcome outcome = ItemOutcome::removed;
  // Why the line was refused, or what went otherwise than asked; empty when nothing needs
  // saying.
  std::string note;
};

// The SHA-256 of the file's bytes, read in blocks; nothing when it cannot be read.
std::optional<Sha256Digest> digestOfFile(platform::System& system, const std::string& path);

class ItemRemover {
 public:
  // `list` holds what the installation kept; `ownEntry` is the one whole key that may be deleted.
  ItemRemover(platform::System& system, const RemovalList& list, std::optional<AppsEntryKey> ownEntry);

  ItemRemoval remove(const std::string& item);

 private:
  ItemRemoval removeValue(const std::string& item);
  ItemRemoval removeFile(const std::string& item);
  // Puts back the kept file of the path, when there is one.
  ItemRemoval putBackKeptFile(const std::string& path);

  platform::System& system_;
  const RemovalList& list_;
  std::optional<AppsEntryKey> ownEntry_;
  // The registry root of the registry item before.
  ChosenRoot root_;
  LinkGuard links_;
  std::optional<RemovalLineCheck> lineCheck_;
};

}  // namespace qm::setup
