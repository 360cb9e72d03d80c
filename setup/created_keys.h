#pragma once
// The registry keys an installation made. Before a value is written, the levels of its key that
// are missing are asked for; after it, those that exist are noted, once each, as "ROOT\subkey" in
// the order made (a key always after the key that holds it). The removal and a roll-back take
// away only noted keys, and only once nothing is left in them: a key that was there before, and
// every value or subkey that others put into one the installation made, stay.

#include <string>
#include <vector>

#include "platform/system.h"

namespace qm::setup {

// The levels of the key (each a path below the root) that do not exist now, the shortest first.
std::vector<std::string> missingKeyLevels(platform::System& system, platform::RegistryRoot root,
                                          const std::string& keyPath);

// Notes each of the levels that exists now as made, unless it is noted already.
void noteCreatedKeys(platform::System& system, platform::RegistryRoot root,
                     const std::vector<std::string>& levels, std::vector<std::string>& createdKeys);

// Deletes the noted keys that are empty, the deepest first; what stays stays noted, what is gone
// is no longer noted. A key of fewer than two levels (a root's own "Software") or with an unknown
// root is never deleted, whatever the list says.
void removeEmptyCreatedKeys(platform::System& system, std::vector<std::string>& createdKeys);

}  // namespace qm::setup
