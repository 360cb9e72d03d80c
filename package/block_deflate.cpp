#include "package/block_deflate.h"

#include <zlib.h>

#include <limits>
#include <new>

namespace qm::package {
namespace {

constexpr int kRawWindowBits = -15;  // a 32 KiB window, no header or trailer of its own
constexpr int kMemoryLevel = 8;

}  // namespace

struct BlockDeflater::State {
  z_stream stream{};
};

std::string zlibHeader(int level) {
  // The compression method byte: deflate with a 32 KiB window. The level byte says which of
  // zlib's four speeds made the stream, as deflate itself writes it, and makes the pair a
  // multiple of 31.
  constexpr unsigned kMethod = 0x78;
  const unsigned speed = level == Z_DEFAULT_COMPRESSION ? 2 : level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (kMethod << 8) | (speed << 6);
  header += 31 - header % 31;
  return {static_cast<char>(header >> 8), static_cast<char>(header & 0xFF)};
}

std::string zlibTrailer(std::uint32_t adler) {
  return {static_cast<char>(adler >> 24), static_cast<char>(adler >> 16), static_cast<char>(adler >> 8),
          static_cast<char>(adler)};
}

std::uint32_t combineAdler(std::uint32_t first, std::uint32_t second, std::uint64_t secondSize) {
  // The combination depends on the length only modulo Adler-32's base, and z_off_t is 32 bits
  // on Windows: hand zlib the remainder, which it holds whatever the size.
  constexpr std::uint64_t kAdlerBase = 65521;
  return static_cast<std::uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(secondSize % kAdlerBase)));
}

BlockDeflater::~BlockDeflater() {
  if (!state_) return;
  deflateEnd(&state_->stream);
  delete state_;
}

int BlockDeflater::initialise(int level) {
  state_ = new (std::nothrow) State;
  if (!state_) return Z_MEM_ERROR;
  const int code = deflateInit2(&state_->stream, level, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
  if (code != Z_OK) {
    delete state_;
    state_ = nullptr;
  }
  return code;
}

bool BlockDeflater::deflateBlock(std::string_view dictionary, std::string_view data, bool last,
                                 DeflatedBlock& block, std::string& reason) {
  z_stream& stream = state_->stream;
  const auto failed = [&](std::string_view operation, int code) {
    reason = std::string(operation) + " returned " + std::to_string(code);
    if (stream.msg) reason += std::string(" (") + stream.msg + ")";
    return false;
  };
  static_assert(sizeof(uInt) >= 4);
  if (data.size() > std::numeric_limits<uInt>::max() / 2) return failed("a block too large", Z_BUF_ERROR);

  if (const int code = deflateReset(&stream); code != Z_OK) return failed("deflateReset", code);
  if (!dictionary.empty()) {
    const int code = deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                          static_cast<uInt>(dictionary.size()));
    if (code != Z_OK) return failed("deflateSetDictionary", code);
  }
  block.adler = static_cast<std::uint32_t>(
      adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));

  // Room for all of it at once: the bound of one call, plus the empty stored block of a flush.
  block.bytes.resize(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::size_t produced = 0;
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(block.bytes.data() + produced);
    stream.avail_out = static_cast<uInt>(block.bytes.size() - produced);
    const int code = deflate(&stream, flush);
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) return failed("deflate", code);
    produced = block.bytes.size() - stream.avail_out;
    const bool complete = last ? code == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0;
    if (complete) break;
    block.bytes.resize(block.bytes.size() * 2);
  }
  block.bytes.resize(produced);
  return true;
}

}  // namespace qm::package
