#include "setup/text_lines.h"

#include <array>
#include <memory>

#include "base/text.h"

namespace qm::setup {
namespace {

constexpr std::string_view kReplacementSuffix = ".qm-new";
// Marks a file written as UTF-8; a line of code page 1251 never starts with these bytes ("п»ї").
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

enum class Encoding { cp1251, utf8 };

// Code page 1251 whenever every line fits, so that what it can hold is written byte for byte as
// always; UTF-8 otherwise, rather than losing a path that another language's letters name. A
// first line that begins with "п»ї" would read back as the mark: such a file is UTF-8 too.
Encoding encodingFor(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (text::firstUnencodable(line)) return Encoding::utf8;
  }
  if (!lines.empty() && text::toCp1251(lines.front()).starts_with(kUtf8ByteOrderMark)) {
    return Encoding::utf8;
  }
  return Encoding::cp1251;
}

// UTF-8 from a file: a malformed sequence becomes U+FFFD, so that nothing broken goes further.
std::string validUtf8(std::string_view bytes) {
  std::string valid;
  valid.reserve(bytes.size());
  while (!bytes.empty()) text::appendUtf8(valid, text::takeCodePoint(bytes));
  return valid;
}

TextFileError readFailure(const std::string& path) {
  return TextFileError("Не удалось прочитать файл «" + path + "»");
}

// Ends a physical line: drops the CR of a CR LF and keeps the line as UTF-8.
void endLine(std::string& bytes, Encoding encoding, std::vector<std::string>& lines) {
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  lines.push_back(encoding == Encoding::utf8 ? validUtf8(bytes) : text::fromCp1251(bytes));
  bytes.clear();
}

}  // namespace

std::vector<std::string> readTextLines(platform::System& system, const std::string& path) {
  const std::unique_ptr<platform::ByteReader> file = system.openForReading(path);
  if (!file) throw TextFileError("Не удалось открыть файл «" + path + "»");
  std::vector<std::string> lines;
  std::string current;
  std::array<char, 64 * 1024> buffer;
  bool atStart = true;
  Encoding encoding = Encoding::cp1251;
  for (;;) {
    const std::int64_t count = file->read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    if (count < 0) throw readFailure(path);
    if (count == 0) break;
    for (std::int64_t index = 0; index < count; ++index) {
      const char byte = buffer[static_cast<std::size_t>(index)];
      if (byte == '\n') {
        endLine(current, encoding, lines);
        atStart = false;
        continue;
      }
      if (current.size() == kMaximumTextLineBytes) {
        throw TextFileError("Файл «" + path + "» поврежден: слишком длинная строка " +
                            std::to_string(lines.size() + 1));
      }
      current += byte;
      if (atStart && current.size() == kUtf8ByteOrderMark.size()) {
        atStart = false;
        if (current == kUtf8ByteOrderMark) {
          encoding = Encoding::utf8;
          current.clear();
        }
      }
    }
  }
  if (!current.empty()) endLine(current, encoding, lines);
  return lines;
}

void writeTextLines(platform::System& system, const std::string& path,
                    const std::vector<std::string>& lines) {
  const Encoding encoding = encodingFor(lines);
  std::string bytes;
  if (encoding == Encoding::utf8) bytes = kUtf8ByteOrderMark;
  for (const std::string& line : lines) {
    bytes += encoding == Encoding::utf8 ? line : text::toCp1251(line);
    bytes += "\r\n";
  }
  const std::string replacement = path + std::string(kReplacementSuffix);
  if (!platform::writeWholeFile(system, replacement, bytes)) {
    system.deleteFile(replacement);
    throw TextFileError("Не удалось записать файл «" + path + "»");
  }
  if (!system.moveFile(replacement, path)) {
    system.deleteFile(replacement);
    throw TextFileError("Не удалось заменить файл «" + path + "»");
  }
}

}  // namespace qm::setup
