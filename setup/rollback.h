#pragma once
// Taking an installation back: after a cancel, and after a failure that a run cannot leave
// behind (a silent run's first failed item, an uninstaller or removal list that could not be
// placed). Every item the install log lists is taken away (a link is taken away itself), every
// file and value the installation replaced is put back, the installation's entry is as it was,
// and the keys and folders the installation made go once they are empty.

#include "platform/system.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"

namespace qm::setup {

// The install log keeps exactly the items that could not be taken away, the noted folders and
// keys those that could not be removed, and the replaced items what could not be put back. The
// install page's bar counts down the log's lines, the window's messages going through between
// them. True when nothing is left: the machine is as it was.
bool rollBackInstallation(platform::System& system, SetupUi& ui, SetupState& state);

}  // namespace qm::setup
