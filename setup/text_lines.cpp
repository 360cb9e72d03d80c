#include "setup/text_lines.h"

#include <array>
#include <memory>

#include "base/text.h"

namespace qm::setup {
namespace {

constexpr std::string_view kReplacementSuffix = ".qm-new";

TextFileError readFailure(const std::string& path) {
  return TextFileError("Не удалось прочитать файл «" + path + "»");
}

// Ends a physical line: drops the CR of a CR LF and keeps the line as UTF-8.
void endLine(std::string& bytes, std::vector<std::string>& lines) {
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  lines.push_back(text::fromCp1251(bytes));
  bytes.clear();
}

}  // namespace

std::vector<std::string> readTextLines(platform::System& system, const std::string& path) {
  const std::unique_ptr<platform::ByteReader> file = system.openForReading(path);
  if (!file) throw TextFileError("Не удалось открыть файл «" + path + "»");
  std::vector<std::string> lines;
  std::string current;
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const std::int64_t count = file->read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    if (count < 0) throw readFailure(path);
    if (count == 0) break;
    for (std::int64_t index = 0; index < count; ++index) {
      const char byte = buffer[static_cast<std::size_t>(index)];
      if (byte == '\n') {
        endLine(current, lines);
        continue;
      }
      if (current.size() == kMaximumTextLineBytes) {
        throw TextFileError("Файл «" + path + "» поврежден: слишком длинная строка " +
                            std::to_string(lines.size() + 1));
      }
      current += byte;
    }
  }
  if (!current.empty()) endLine(current, lines);
  return lines;
}

void writeTextLines(platform::System& system, const std::string& path,
                    const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += text::toCp1251(line);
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
