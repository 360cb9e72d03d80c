/*
 * Picks the route from one state flag, then starts the target by that route alone.
 */
#include "setup/user_start.h"

namespace qm::setup {

StartRoute startRouteFor(const SetupState& state) {
  return state.handsBackStarts ? StartRoute::handBack : StartRoute::openHere;
}

bool startForUser(platform::System& system, SetupUi& ui, const SetupState& state,
                  const std::string& target) {
  // A failed hand-back returns false with no fallback: the shell here would open the target with
  // this run's elevated rights.
  if (startRouteFor(state) == StartRoute::handBack) return ui.handBackStart(target);
  // The shell's codes above 32 mean success.
  return system.shellOpen(target, state.wizardWindow) > 32;
}

}  // namespace qm::setup
