#include "package/lzma2_stream.h"

#include <lzma.h>

#include <memory>
#include <new>
#include <string>

#include "package/compression.h"

// liblzma's multi-threaded encoder cuts the data into blocks of a fixed size and compresses each
// on its own, so its bytes are the same whatever the number of threads; the multi-threaded
// decoder gives each block to a thread of its own. Both work behind lzma_code: a call returns
// after at most kWaitMilliseconds when the threads are busy, so that the caller's window keeps
// processing its messages.

namespace qm::package {
namespace {

// LZMA2 with the 8 MiB dictionary of xz's level 6, the balance of size, speed and memory the
// packer's and setup program's limits allow (README, "Benchmarks").
constexpr std::uint32_t kPreset = 6;
constexpr lzma_check kCheck = LZMA_CHECK_CRC32;
constexpr std::uint32_t kWaitMilliseconds = 50;
constexpr std::size_t kOutputChunkBytes = 256 * 1024;

std::string resultText(lzma_ret result) {
  switch (result) {
    case LZMA_MEM_ERROR:
      return "out of memory";
    case LZMA_MEMLIMIT_ERROR:
      return "the stream needs more memory than allowed";
    case LZMA_FORMAT_ERROR:
      return "not an xz stream";
    case LZMA_OPTIONS_ERROR:
      return "unsupported options";
    case LZMA_DATA_ERROR:
      return "damaged data";
    case LZMA_BUF_ERROR:
      return "the stream ends before its end";
    case LZMA_UNSUPPORTED_CHECK:
      return "unsupported check";
    case LZMA_PROG_ERROR:
      return "liblzma programming error";
    default:
      return "liblzma result " + std::to_string(static_cast<int>(result));
  }
}

lzma_mt encoderOptions(std::size_t threads, std::size_t blockBytes) {
  lzma_mt options{};
  options.flags = 0;
  options.threads = static_cast<std::uint32_t>(threads);
  options.block_size = blockBytes;
  options.timeout = kWaitMilliseconds;
  options.preset = kPreset;
  options.check = kCheck;
  return options;
}

}  // namespace

struct Lzma2Encoder::State {
  lzma_stream stream = LZMA_STREAM_INIT;
  std::unique_ptr<char[]> output = std::make_unique_for_overwrite<char[]>(kOutputChunkBytes);
  ~State() { lzma_end(&stream); }
};

Lzma2Encoder::Lzma2Encoder(std::size_t threads, std::size_t blockBytes) : state_(nullptr) {
  try {
    state_ = new State;
  } catch (const std::bad_alloc&) {
    throw CodecFailure("out of memory for the encoder");
  }
  const lzma_mt options = encoderOptions(threads, blockBytes);
  const lzma_ret result = lzma_stream_encoder_mt(&state_->stream, &options);
  if (result != LZMA_OK) {
    delete state_;
    throw CodecFailure("lzma_stream_encoder_mt: " + resultText(result));
  }
}

Lzma2Encoder::~Lzma2Encoder() { delete state_; }

std::uint64_t Lzma2Encoder::memoryUsage(std::size_t threads, std::size_t blockBytes) {
  const lzma_mt options = encoderOptions(threads, blockBytes);
  return lzma_stream_encoder_mt_memusage(&options);
}

void Lzma2Encoder::write(std::string_view input, const Lzma2Io& io) { run(input, false, io); }

void Lzma2Encoder::finish(const Lzma2Io& io) { run({}, true, io); }

void Lzma2Encoder::run(std::string_view input, bool finishing, const Lzma2Io& io) {
  lzma_stream& stream = state_->stream;
  stream.next_in = reinterpret_cast<const std::uint8_t*>(input.data());
  stream.avail_in = input.size();
  for (;;) {
    if (!finishing && stream.avail_in == 0) return;
    stream.next_out = reinterpret_cast<std::uint8_t*>(state_->output.get());
    stream.avail_out = kOutputChunkBytes;
    const std::size_t inputBefore = stream.avail_in;
    const lzma_ret result = lzma_code(&stream, finishing ? LZMA_FINISH : LZMA_RUN);
    const std::size_t produced = kOutputChunkBytes - stream.avail_out;
    if (produced > 0) io.emit(state_->output.get(), produced);
    if (result == LZMA_STREAM_END) return;
    if (result != LZMA_OK) throw CodecFailure("lzma_code: " + resultText(result));
    // Nothing moved: the threads are busy with what they have.
    if (produced == 0 && stream.avail_in == inputBefore && io.whileWaiting) io.whileWaiting();
  }
}

std::uint64_t Lzma2Encoder::bytesTakenIn() const {
  std::uint64_t in = 0;
  std::uint64_t out = 0;
  lzma_get_progress(&state_->stream, &in, &out);
  return in;
}

struct Lzma2Decoder::State {
  lzma_stream stream = LZMA_STREAM_INIT;
  ~State() { lzma_end(&stream); }
};

Lzma2Decoder::Lzma2Decoder(std::size_t threads, std::uint64_t memoryLimit) : state_(nullptr) {
  try {
    state_ = new State;
  } catch (const std::bad_alloc&) {
    throw CodecFailure("out of memory for the decoder");
  }
  lzma_mt options{};
  // One stream only: whatever follows it is no part of the package. A stream without a check
  // or with one this library cannot verify is refused, so every block is checked.
  options.flags = LZMA_TELL_NO_CHECK | LZMA_TELL_UNSUPPORTED_CHECK;
  options.threads = static_cast<std::uint32_t>(threads);
  options.timeout = kWaitMilliseconds;
  // Past the first limit the decoder goes on in one thread; past the second it stops.
  options.memlimit_threading = memoryLimit;
  options.memlimit_stop = memoryLimit;
  const lzma_ret result = lzma_stream_decoder_mt(&state_->stream, &options);
  if (result != LZMA_OK) {
    delete state_;
    throw CodecFailure("lzma_stream_decoder_mt: " + resultText(result));
  }
}

Lzma2Decoder::~Lzma2Decoder() { delete state_; }

Lzma2Step Lzma2Decoder::decode(std::string_view& input, bool inputEnded, char* output,
                               std::size_t outputSize, std::size_t& produced, std::string& reason) {
  lzma_stream& stream = state_->stream;
  stream.next_in = reinterpret_cast<const std::uint8_t*>(input.data());
  stream.avail_in = input.size();
  stream.next_out = reinterpret_cast<std::uint8_t*>(output);
  stream.avail_out = outputSize;
  const lzma_ret result = lzma_code(&stream, inputEnded ? LZMA_FINISH : LZMA_RUN);
  input.remove_prefix(input.size() - stream.avail_in);
  produced = outputSize - stream.avail_out;
  switch (result) {
    case LZMA_OK:
      return Lzma2Step::more;
    case LZMA_STREAM_END:
      return Lzma2Step::ended;
    case LZMA_NO_CHECK:
      reason = "the stream has no check";
      return Lzma2Step::damaged;
    case LZMA_UNSUPPORTED_CHECK:
      reason = "the stream's check is not supported";
      return Lzma2Step::damaged;
    default:
      reason = "lzma_code: " + resultText(result);
      return Lzma2Step::damaged;
  }
}

}  // namespace qm::package
