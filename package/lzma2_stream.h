#pragma once
// The xz stream of "Ультра" on liblzma: LZMA2 blocks compressed and decompressed on several
// threads. Private to package/compression.cpp, which turns these results into its steps and
// messages; nothing else includes this file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qm::package {

// What the codec asks of the stream it works on: where its output goes, and what to do while
// it waits for its threads.
struct Lzma2Io {
  std::function<void(const char* data, std::size_t size)> emit;
  std::function<void()> whileWaiting;
};

// One xz stream being written. Throws CodecFailure (package/compression.h) with liblzma's result
// when it cannot be created or fails.
class Lzma2Encoder {
 public:
  Lzma2Encoder(std::size_t threads, std::size_t blockBytes);
  ~Lzma2Encoder();
  Lzma2Encoder(const Lzma2Encoder&) = delete;
  Lzma2Encoder& operator=(const Lzma2Encoder&) = delete;

  // Takes in all of `input`, emitting what is ready meanwhile.
  void write(std::string_view input, const Lzma2Io& io);
  // Ends the stream and emits the rest.
  void finish(const Lzma2Io& io);
  // Uncompressed bytes taken in by the threads so far.
  std::uint64_t bytesTakenIn() const;
  // The memory the encoder's threads take together, as liblzma counts it.
  static std::uint64_t memoryUsage(std::size_t threads, std::size_t blockBytes);

 private:
  void run(std::string_view input, bool finishing, const Lzma2Io& io);
  struct State;
  State* state_;
};

enum class Lzma2Step {
  more,     // give more input (or the end of it) and call again
  ended,    // the stream is complete; input after it is left unread
  damaged,  // not a complete, intact stream; the reason says why
};

// One xz stream being read, on up to `threads` threads within a memory limit.
class Lzma2Decoder {
 public:
  // Throws CodecFailure when it cannot be created.
  Lzma2Decoder(std::size_t threads, std::uint64_t memoryLimit);
  ~Lzma2Decoder();
  Lzma2Decoder(const Lzma2Decoder&) = delete;
  Lzma2Decoder& operator=(const Lzma2Decoder&) = delete;

  // Decodes from `input` (whose unused part stays in it) into `output` (whose used size is
  // returned in `produced`). inputEnded: no more input will come after this.
  Lzma2Step decode(std::string_view& input, bool inputEnded, char* output, std::size_t outputSize,
                   std::size_t& produced, std::string& reason);

 private:
  struct State;
  State* state_;
};

}  // namespace qm::package
