#pragma once
// One zlib stream made of independently deflated blocks, so that blocks can be compressed on
// several threads and still give the same bytes whatever the number of threads.
//
// Every block is raw deflate data that starts with the 32 KiB of data before it as its
// dictionary and ends on a byte boundary (a sync flush), except the last block, which ends the
// deflate stream. Written one after the other between the zlib header and the Adler-32 of the
// whole data, they form one ordinary zlib stream that any inflater reads. A stream of a single
// block is exactly the stream zlib makes of the same data in one call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::package {

// The data before a block that its matches may refer to: deflate's whole window.
inline constexpr std::size_t kDeflateDictionaryBytes = 32 * 1024;

// The two header bytes of a zlib stream made at a zlib level (0..9, or -1 for the default),
// with the window bits and memory level of the package format.
std::string zlibHeader(int level);

// The four trailer bytes: the Adler-32 of all the data, most significant byte first.
std::string zlibTrailer(std::uint32_t adler);

// The Adler-32 of the data of two adjacent pieces, from each piece's own.
std::uint32_t combineAdler(std::uint32_t first, std::uint32_t second, std::uint64_t secondSize);

struct DeflatedBlock {
  std::vector<char> bytes;     // the raw deflate data of the block
  std::uint32_t adler = 1;     // the Adler-32 of the block's own data
};

// Deflates blocks at one level; one per thread, reused for every block it is given.
class BlockDeflater {
 public:
  BlockDeflater() = default;
  ~BlockDeflater();
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // The zlib result of setting up the state: Z_OK when the deflater can be used.
  int initialise(int level);

  // Deflates `data` with `dictionary` (the up to 32 KiB just before it) into `block`, ending it
  // on a byte boundary or, when `last`, ending the deflate stream. Answers false with `reason`
  // set when zlib fails.
  bool deflateBlock(std::string_view dictionary, std::string_view data, bool last,
                    DeflatedBlock& block, std::string& reason);

 private:
  struct State;
  State* state_ = nullptr;
};

}  // namespace qm::package
