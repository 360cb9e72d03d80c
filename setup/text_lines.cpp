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

std::vector<std::string> linesOfText(std::string_view bytes, const std::string& path) {
  Encoding encoding = Encoding::cp1251;
  if (bytes.starts_with(kUtf8ByteOrderMark)) {
    encoding = Encoding::utf8;
    bytes.remove_prefix(kUtf8ByteOrderMark.size());
  }
  std::vector<std::string> lines;
  std::string current;
  for (const char byte : bytes) {
    if (byte == '\n') {
      endLine(current, encoding, lines);
      continue;
    }
    if (current.size() == kMaximumTextLineBytes) {
      throw TextFileError("Файл «" + path + "» поврежден: слишком длинная строка " +
                          std::to_string(lines.size() + 1));
    }
    current += byte;
  }
  if (!current.empty()) endLine(current, encoding, lines);
  return lines;
}

std::string textOfLines(const std::vector<std::string>& lines) {
  const Encoding encoding = encodingFor(lines);
  std::string bytes;
  if (encoding == Encoding::utf8) bytes = kUtf8ByteOrderMark;
  for (const std::string& line : lines) {
    bytes += encoding == Encoding::utf8 ? line : text::toCp1251(line);
    bytes += "\r\n";
  }
  return bytes;
}

std::string readTextFile(platform::System& system, const std::string& path) {
  const std::unique_ptr<platform::ByteReader> file = system.openForReading(path);
  if (!file) throw TextFileError("Не удалось открыть файл «" + path + "»");
  std::string bytes;
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const std::int64_t count = file->read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    if (count < 0) throw readFailure(path);
    if (count == 0) return bytes;
    if (bytes.size() + static_cast<std::size_t>(count) > kMaximumTextFileBytes) {
      throw TextFileError("Файл «" + path + "» поврежден: слишком большой");
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

std::vector<std::string> readTextLines(platform::System& system, const std::string& path) {
  return linesOfText(readTextFile(system, path), path);
}

void replaceFile(platform::System& system, const std::string& path, const std::string& bytes) {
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

void writeTextLines(platform::System& system, const std::string& path,
                    const std::vector<std::string>& lines) {
  replaceFile(system, path, textOfLines(lines));
}

}  // namespace qm::setup
