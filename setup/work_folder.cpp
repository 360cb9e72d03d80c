/*
 * Ties the folder's life to the object; an empty path_ marks failed creation, leaving nothing to
 * remove.
 */
#include "setup/work_folder.h"

namespace qm::setup {

WorkFolder::WorkFolder(platform::System& system)
    : system_(system), path_(system.createPrivateFolder().value_or(std::string())) {}

WorkFolder::~WorkFolder() {
  if (!path_.empty()) platform::removeFolderTree(system_, path_);
}

}  // namespace qm::setup
