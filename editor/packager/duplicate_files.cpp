/*
 * Narrows a list of paths down to proven repeats in three steps: group by size, compare digests
 * within a group, then compare bytes. Results are kept per position in the source list, so callers
 * ask with the same index they passed in. A file that fails any step simply stays without an
 * original, and read errors end here instead of reaching the caller.
 */
#include "editor/packager/duplicate_files.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/file_streams.h"

namespace qm::editor::packager {
namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;

// The size of a file that can be opened; nothing for any other.
std::optional<std::uint64_t> fileSizeOf(platform::System& system, const std::string& path) {
  const std::unique_ptr<platform::ByteReader> file = system.openForReading(path);
  if (!file) return std::nullopt;
  const std::int64_t size = file->size();
  // Checked before the cast, which would turn a negative size into a huge one.
  if (size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

// The SHA-256 of a file of the given size; nothing when it cannot be read whole or has another
// size by now.
std::optional<Sha256Digest> fileDigestOf(platform::System& system, const std::string& path, std::uint64_t size,
                                     std::vector<char>& buffer) {
  try {
    const std::unique_ptr<SeekableReader> file = platform::openFileReader(system, path);
    if (!file) return std::nullopt;
    Sha256 hash;
    std::uint64_t read = 0;
    while (const std::size_t count = file->read(buffer.data(), buffer.size())) {
      hash.update(buffer.data(), count);
      read += count;
    }
    // The group was formed from a size read earlier; a file that has grown or shrunk since no
    // longer belongs to it.
    if (read != size) return std::nullopt;
    return hash.finish();
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// Whether two files hold the same bytes, read side by side.
bool sameBytes(platform::System& system, const std::string& first, const std::string& second,
               std::vector<char>& firstBuffer, std::vector<char>& secondBuffer) {
  try {
    const std::unique_ptr<SeekableReader> a = platform::openFileReader(system, first);
    const std::unique_ptr<SeekableReader> b = platform::openFileReader(system, second);
    if (!a || !b) return false;
    for (;;) {
      std::size_t countA = 0;
      // A read may return fewer bytes than asked, so each buffer is filled until it is full or the
      // file ends. Otherwise equal files delivered in different portions would give different
      // counts. Both buffers must have the same size for the same reason.
      while (countA < firstBuffer.size()) {
        const std::size_t count = a->read(firstBuffer.data() + countA, firstBuffer.size() - countA);
        if (count == 0) break;
        countA += count;
      }
      std::size_t countB = 0;
      while (countB < secondBuffer.size()) {
        const std::size_t count = b->read(secondBuffer.data() + countB, secondBuffer.size() - countB);
        if (count == 0) break;
        countB += count;
      }
      if (countA != countB || !std::equal(firstBuffer.begin(), firstBuffer.begin() + static_cast<std::ptrdiff_t>(countA),
                                          secondBuffer.begin())) {
        return false;
      }
      // A block that is not full means both files ended together. A 600 KiB pair ends on its third
      // block of 88 KiB; a 512 KiB pair needs a third round that reads 0 bytes.
      if (countA < firstBuffer.size()) return true;
    }
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

DuplicateFiles DuplicateFiles::find(platform::System& system, const std::vector<std::string>& sources,
                                    const std::function<void()>& pump) {
  DuplicateFiles found;
  // One entry per source, including skipped ones, so that indices match the caller's list.
  found.files_.resize(sources.size());
  // Only a size that several files have can hide a duplicate; most files are never read here.
  std::map<std::uint64_t, std::vector<std::size_t>> bySize;
  for (std::size_t index = 0; index < sources.size(); ++index) {
    const std::optional<std::uint64_t> size = fileSizeOf(system, sources[index]);
    if (!size || *size == 0) continue;
    found.files_[index].size = *size;
    // Indices are added in ascending order, so the first of a group is also the first to be
    // packed.
    bySize[*size].push_back(index);
  }
  std::vector<char> buffer(kBlockBytes);
  std::vector<char> other(kBlockBytes);
  for (const auto& [size, indices] : bySize) {
    if (indices.size() < 2) continue;
    // The first file of each content, by digest, in packing order.
    std::map<Sha256Digest, std::size_t> firstWithDigest;
    for (const std::size_t index : indices) {
      const std::optional<Sha256Digest> digest = fileDigestOf(system, sources[index], size, buffer);
      if (pump) pump();
      if (!digest) continue;
      File& file = found.files_[index];
      file.digest = *digest;
      // emplace leaves an existing entry alone, so if files 2, 5 and 9 are equal, both 5 and 9
      // point to 2 and no original is itself a repeat.
      const auto [first, isFirst] = firstWithDigest.emplace(*digest, index);
      if (isFirst) continue;
      if (!sameBytes(system, sources[first->second], sources[index], buffer, other)) continue;
      if (pump) pump();
      file.original = first->second;
      found.files_[first->second].repeated = true;
      ++found.duplicateCount_;
    }
  }
  return found;
}

std::optional<std::size_t> DuplicateFiles::originalOf(std::size_t index) const {
  // An index past the end gives nothing here, whereas sizeOf and digestOf throw for it.
  if (index >= files_.size()) return std::nullopt;
  return files_[index].original;
}

bool DuplicateFiles::isRepeated(std::size_t index) const {
  return index < files_.size() && files_[index].repeated;
}

}  // namespace qm::editor::packager
