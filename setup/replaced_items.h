#pragma once
// What an installation replaces. Before a file is written where one already is, that file is
// moved into the keeping folder (on the same volume wherever it can be, so the move is a rename
// that keeps its contents and marks); before a value is written where one already is, that value
// is read in its stored form. A file that then cannot be written in full is taken away and the
// kept one comes back at once, so every item is at any moment either as it was or complete in
// its new version. A cancel or a failure puts everything back (rollback.h); a completed
// installation lets go of what an earlier installation of the product made and keeps, with its
// removal list, what was the user's (finish_step.h).

#include <set>
#include <string>

#include "platform/system.h"
#include "setup/setup_helpers.h"
#include "setup/setup_state.h"

namespace qm::setup {

// The keeping folder's name: beside the uninstaller, or in the installation folder for the time
// of the run when the package leaves no uninstaller.
inline constexpr std::string_view kKeptFilesFolderName = "Uninstall.backup";

// Whether the package leaves an uninstaller (the removal flag and an uninstall folder).
bool leavesUninstaller(const SetupState& state);
// The uninstall folder as the finish step places it, ending with "\": setting 11 behind the
// installation folder unless it names a drive.
std::string uninstallFolderOf(const SetupState& state);
// Where this run keeps the files it replaces, ending with "\".
std::string keptFilesFolderOf(const SetupState& state);

class ItemKeeper final : public WriteGuard {
 public:
  ItemKeeper(platform::System& system, SetupState& state);

  // Before the file is written: a file there that this run did not write is moved into the
  // keeping folder (made when first needed, and noted as made). False when one is there and
  // could not be moved: it must not be written over.
  bool beforeWriting(const std::string& path) override;
  // After the file was written, or not: one not written in full is deleted and the kept one comes
  // back. Answers whether the path is now as it should be (the new file, or the old one back).
  bool afterWriting(const std::string& path, bool written) override;

  // Before the value is written: one that is there is kept in its stored form. False when it is
  // there but cannot be read: it must not be written over.
  bool beforeWritingValue(platform::RegistryRoot root, const std::string& subkey,
                          const std::string& valueName, const std::string& item);
  // The value could not be written as it should: the kept one is written back, or the value
  // deleted when there was none.
  void valueNotWritten(platform::RegistryRoot root, const std::string& subkey,
                       const std::string& valueName, const std::string& item);

 private:
  bool madeByEarlierInstallation(const std::string& item);

  platform::System& system_;
  SetupState& state_;
  std::optional<std::set<std::string>> earlierItems_;
};

// The kept value of a registry item; nullptr when the run replaced none there.
const ReplacedValue* replacedValueOf(const SetupState& state, const std::string& item);

// Puts every replaced file whose place is free again back, and forgets it; what stays is what
// could not be put back. Answers whether all are back.
bool putBackReplacedFiles(platform::System& system, SetupState& state);

}  // namespace qm::setup
