#pragma once
// Reads a compressed data file back with zlib itself, apart from the package code under test.

#include <zlib.h>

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

}  // namespace qm::editor::packager
