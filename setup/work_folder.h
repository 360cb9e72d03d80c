#pragma once
// The run's private working folder: everything the setup program copies or unpacks of its package
// goes there, never beside the package (which may lie on read-only media, or in a downloads
// folder that anything the user ran can write). The folder is new for every run, has a random
// name in the user's temporary folder and is open only to the user, the system and the
// administrators (System::createPrivateFolder); it goes with everything in it when the run ends,
// after a cancel or a failure too.

#include <string>

#include "platform/system.h"

namespace qm::setup {

class WorkFolder {
 public:
  // Makes the folder; path() is empty when that failed.
  explicit WorkFolder(platform::System& system);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  platform::System& system_;
  std::string path_;
};

}  // namespace qm::setup
