#include "base/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qm::files {
namespace {

std::filesystem::path toPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

[[noreturn]] void fail(const char* operation, const std::string& path, const std::string& reason) {
  throw FileError(std::string(operation) + " «" + path + "»: " + reason);
}

std::string lastSystemError() {
  const int code = errno;
  if (code == 0) return "ошибка ввода-вывода";
  return std::generic_category().message(code) + " (" + std::to_string(code) + ")";
}

}  // namespace

bool fileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(toPath(path), error);
}

std::string readFile(const std::string& path) {
  errno = 0;
  std::ifstream in(toPath(path), std::ios::binary);
  if (!in) fail("Не удалось открыть файл", path, lastSystemError());
  std::string content;
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    content.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) fail("Не удалось прочитать файл", path, lastSystemError());
  return content;
}

void writeFileReplacing(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target = toPath(path);
  std::filesystem::path temporary = target;
  temporary += ".qm-new";
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) fail("Не удалось создать файл", path, lastSystemError());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      const std::string reason = lastSystemError();
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      fail("Не удалось записать файл", path, reason);
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    fail("Не удалось записать файл", path, error.message());
  }
}

}  // namespace qm::files
