#pragma once
// What the welcome page's "Далее" does before the install page is reached, as far as the engines
// read it: the folder tokens of settings 4, 10, 11 and 12 resolved, the install bar set to the
// record count, the site label filled.

#include "platform/system.h"
#include "setup/folder_tokens.h"
#include "setup/setup_helpers.h"
#include "setup/setup_state.h"

namespace qm::setup::testing {

inline void leaveWelcomePage(platform::System& system, SetupState& state) {
  const SystemFolders folders = systemFoldersOf(system);
  for (const package::Setting withTokens :
       {package::Setting::DefaultInstallFolder, package::Setting::ProgramToStart,
        package::Setting::UninstallFolder, package::Setting::UninstallShortcutFolder}) {
    std::string& setting = state.settings[withTokens];
    if (!setting.empty()) setting = resolveFolderTokens(setting, folders);
  }
  state.installProgress.setMaximum(state.entryCount);
  state.installProgress.setPosition(0);
  const std::string& site = state.settings[package::Setting::WebSite];
  if (!site.empty()) state.installPages.siteLabel = site;
}

}  // namespace qm::setup::testing
