#pragma once
// What the finish page starts (the installed program) and what the site label opens (the
// vendor's site) run with the user's own rights. A run that needed administrator rights is an
// elevated copy of the user's run, which waits for it: it hands what it would start back to that
// run, which starts it unelevated. Every other run starts it itself, with the rights it has.

#include <string>

#include "platform/system.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"

namespace qm::setup {

enum class StartRoute {
  // Opened through the shell by this run.
  openHere,
  // Passed to the user's own run that started this elevated one.
  handBack,
};

StartRoute startRouteFor(const SetupState& state);

// Starts the program or opens the address for the user, by the route above; false when the
// shell refused it or the user's run could not be reached.
bool startForUser(platform::System& system, SetupUi& ui, const SetupState& state,
                  const std::string& target);

}  // namespace qm::setup
