#pragma once
// Leaving the finish page of the install wizard: the held-back shortcuts the user agreed to are
// made and, when the package asks for removal support, the uninstaller is left behind with its
// pictures, its shortcut, its entry in the system's list of installed programs and the removal
// list. Only then is the installation complete: what it replaced of an earlier installation of
// the product goes, what it replaced of the user's is kept with the list, an earlier
// installation in another folder is removed, and the installed program is started on request.
//
// An installation that cannot leave its uninstaller and list (a full disk, a folder it may not
// write) is rolled back rather than left with items nothing can remove.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/system.h"
#include "setup/apps_entry.h"
#include "setup/replaced_items.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"

namespace qm::setup {

class FinishStep {
 public:
  FinishStep(platform::System& system, SetupUi& ui, SetupState& state);

  // "Выход" on the finish page, after the install step completed or was cancelled. Reads the
  // finish page's options as the user left them, the held-back shortcut entries, the
  // installation folder and settings 9 to 12 as the install step left them; adds its lines to
  // the install log; saves the removal list beside "Uninstall.exe" (a copy of programFile), after
  // a cancel only when something could not be taken away, and records the list's digest in the
  // installation's entry; asks the program to end without the exit question.
  void finishInstallation();

 private:
  // Makes each held-back shortcut, each adding its line to the log.
  void makeShortcuts(const std::vector<std::string>& entries);
  bool anythingLeftAfterCancel() const;
  // Places the uninstaller, its pictures, shortcut and entry and writes the removal list; false
  // after the first of them that failed, with `failure_` saying what.
  bool placeUninstaller();
  // Enters the installation in the system's list of installed programs (apps_entry.h); false when
  // it could not be written.
  bool registerInstallation(const std::string& uninstaller);
  // Copies a picture of the package (its checked copy) next to the uninstaller; true when it was
  // copied.
  bool copyPicture(const std::string& uninstallFolder, const char* name);
  // The removal list as it stands: this installation's items, what it took over of an earlier
  // installation of the product, and what it keeps of the user's.
  std::optional<RemovalList> listContent();
  // Writes the list and records its digest in the entry: when placing the uninstaller, or anew
  // once the installation is complete.
  bool writeList(bool placing);
  // The installation is complete: what it replaced goes or is kept, an earlier installation in
  // another folder goes.
  void completeInstallation();
  // Whether an earlier installation in another folder goes once this one is complete.
  bool retiresEarlierInstallation() const;
  void retireEarlierInstallation();
  // The items of this installation, in folded letter case.
  std::set<std::string> currentItems() const;
  // What the earlier installation kept of the user's where this one wrote again: moved into this
  // one's keeping folder and listed from the first list on, so that nothing of the user's is ever
  // unlisted.
  void carryKeptOfEarlierInstallation();
  // Moves a file kept by an earlier installation into this one's keeping folder; its new place,
  // or the old one when it could not be moved.
  std::string moveIntoKeptFilesFolder(const std::string& kept);
  // Rolls everything back after `failure_`, says so and ends.
  void rollBackAfterFailure();
  void addLog(const std::string& line);
  void addOwnItem(const std::string& line);

  platform::System& system_;
  SetupUi& ui_;
  SetupState& state_;
  ItemKeeper keeper_;
  // The uninstaller's own lines of the log.
  std::vector<std::string> ownItems_;
  // What the finish step could not place, in words; and what the list then says.
  std::optional<std::string> failure_;
  std::string removalListPath_;
  // Lines of an earlier installation that stay and are listed with this one's.
  std::vector<std::string> takenOver_;
  std::vector<KeptFile> keptTakenOver_;
  std::vector<KeptValue> keptValuesTakenOver_;
  std::vector<std::string> foldersTakenOver_;
  std::vector<std::string> keysTakenOver_;
  bool carried_ = false;
  // The kept files moved into this installation's keeping folder: from, to.
  std::vector<std::pair<std::string, std::string>> movedKept_;
  Sha256Digest writtenDigest_{};
};

}  // namespace qm::setup
