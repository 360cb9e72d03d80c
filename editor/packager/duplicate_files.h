#pragma once
// Files of a package whose content equals an earlier file's: each is stored once in "setup.pak",
// and the later ones install from the data of the first (package/setup_info.h, duplicate
// records). Found before anything is written, so that "setup.info" can say from its first line
// whether it holds such records: only files of equal size are read, equal content is found by
// SHA-256 and confirmed byte for byte.
//
// Empty files are never duplicates: they take no bytes of the data file, so there is nothing to
// store once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "platform/system.h"

namespace qm::editor::packager {

class DuplicateFiles {
 public:
  // sources: the full paths of the package's files in the order they are packed. A file that is
  // missing or cannot be read is nobody's duplicate (packing asks about it when it comes to it).
  // pump is called after every file read, so that the windows keep repainting.
  static DuplicateFiles find(platform::System& system, const std::vector<std::string>& sources,
                             const std::function<void()>& pump);

  bool empty() const { return duplicateCount_ == 0; }
  // The index of the earlier file whose content the file of `index` repeats; nothing for a file
  // that repeats none.
  std::optional<std::size_t> originalOf(std::size_t index) const;
  // Whether later files repeat the file of `index`.
  bool isRepeated(std::size_t index) const;
  // The content a repeated file had when it was found: its size and SHA-256. Packing stores a
  // later file as a repeat only when the first was packed with exactly this content.
  std::uint64_t sizeOf(std::size_t index) const { return files_.at(index).size; }
  const Sha256Digest& digestOf(std::size_t index) const { return files_.at(index).digest; }

 private:
  struct File {
    std::uint64_t size = 0;
    Sha256Digest digest{};
    std::optional<std::size_t> original;
    bool repeated = false;
  };

  std::vector<File> files_;
  std::size_t duplicateCount_ = 0;
};

}  // namespace qm::editor::packager
