#pragma once
// An installation of the same product made before: the product is the same when its entry in
// the list of installed programs is (apps_entry.h: the same key, vendor and program name, below
// the root this run enters installations in). A new installation starts in the earlier one's
// folder, replaces its entry, and takes over every item of its removal list that is still on the
// machine, so that one removal takes both; installed into another folder, it removes the earlier
// installation once it is complete itself.

#include <optional>
#include <set>
#include <string>

#include "package/installation_settings.h"
#include "platform/system.h"
#include "setup/apps_entry.h"
#include "setup/removal_list.h"

namespace qm::setup {

struct EarlierInstallation {
  AppsEntryKey entry;
  // The earlier uninstaller, as its entry starts it.
  std::string uninstaller;
  // The folder the earlier installation went into, without its last "\".
  std::string installFolder;
  // Its removal list, when the entry vouches for it (the digest matches); nothing otherwise, and
  // then nothing of it is taken over or removed.
  std::optional<RemovalList> list;
};

// The earlier installation of the product these settings describe; nothing when there is none.
std::optional<EarlierInstallation> findEarlierInstallation(platform::System& system,
                                                           const package::InstallationSettings& settings);

// Whether two folders are the same place (normalised, without regard to letter case).
bool sameFolder(const std::string& first, const std::string& second);

// The items (files and registry lines, the uninstaller's own included) of a removal list, each in
// the form the comparisons use (text::foldCase).
std::set<std::string> itemsOf(const RemovalList& list);

}  // namespace qm::setup
