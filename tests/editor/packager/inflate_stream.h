#pragma once
// Reads a compressed data file back with zlib or liblzma itself, apart from the package code
// under test.

#include <lzma.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qm::editor::packager {

// The content of exactly one complete zlib stream; nothing for anything else (damaged, cut
// short, or followed by more bytes).
inline std::optional<std::string> inflateStream(const std::string& bytes) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string content;
  char buffer[16 * 1024];
  int code = Z_OK;
  while (code != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    code = inflate(&stream, Z_NO_FLUSH);
    if (code != Z_OK && code != Z_STREAM_END) break;
    content.append(buffer, sizeof buffer - stream.avail_out);
  }
  const bool complete = code == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!complete) return std::nullopt;
  return content;
}

// The content of exactly one complete xz stream, decoded by liblzma in one call; nothing for
// anything else.
inline std::optional<std::string> decodeXz(const std::string& bytes, std::size_t mostBytes = 64u << 20) {
  std::string content(mostBytes, '\0');
  std::uint64_t memoryLimit = UINT64_MAX;
  std::size_t inputPosition = 0;
  std::size_t outputPosition = 0;
  const lzma_ret result = lzma_stream_buffer_decode(
      &memoryLimit, 0, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()), &inputPosition, bytes.size(),
      reinterpret_cast<std::uint8_t*>(content.data()), &outputPosition, content.size());
  if (result != LZMA_OK || inputPosition != bytes.size()) return std::nullopt;
  content.resize(outputPosition);
  return content;
}

}  // namespace qm::editor::packager
