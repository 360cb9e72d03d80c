/*
 * Reads whole files and replaces them, and turns failures into FileError with a Russian reason.
 * Stream failures take the reason from errno, which is cleared before the stream opens and read as
 * soon as a check fails; std::filesystem failures bring their own error_code. Both paths lead to
 * systemErrorText() when the code has a C error number, and fail() joins operation, path and
 * reason.
 */
#include "base/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qm::files {
namespace {

// The char8_t string makes the path constructor read the bytes as UTF-8; a plain std::string would
// be taken in the platform's native narrow encoding.
std::filesystem::path toPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

[[noreturn]] void fail(const char* operation, const std::string& path, const std::string& reason) {
  throw FileError(std::string(operation) + " «" + path + "»: " + reason);
}

std::string lastSystemError() {
  const int code = errno;
  // Zero means the stream failed without leaving a reason. This works because callers clear errno
  // first; otherwise an older, unrelated error could be named.
  if (code == 0) return "ошибка ввода-вывода";
  return systemErrorText(code);
}

// The reason behind a failed std::filesystem call.
std::string errorText(const std::error_code& error) {
  // A Windows error code is not an errno value, so it is first mapped to the portable condition,
  // where one exists.
  const std::error_condition condition = error.default_error_condition();
  if (condition.category() == std::generic_category()) return systemErrorText(condition.value());
  return "ошибка ввода-вывода (код " + std::to_string(error.value()) + ")";
}

}  // namespace

// The system's own texts are English whatever the author's language, so the reasons an author
// can act on are said here.
std::string systemErrorText(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "файл или папка не найдены";
    case EACCES:
    case EPERM:
      return "нет прав доступа";
    case ENOSPC:
      return "на диске нет места";
    case EROFS:
      return "диск доступен только для чтения";
    case EISDIR:
      return "на этом месте находится папка";
    case ENOTDIR:
      return "часть пути не является папкой";
    case EBUSY:
      return "файл занят другой программой";
    case ENAMETOOLONG:
      return "слишком длинное имя";
    case EEXIST:
      return "файл уже существует";
    case EINVAL:
      return "недопустимое имя";
    case EMFILE:
    case ENFILE:
      return "открыто слишком много файлов";
    default:
      return "ошибка ввода-вывода (код " + std::to_string(errorNumber) + ")";
  }
}

bool fileExists(const std::string& path) {
  std::error_code error;
  // The error_code overload gives false for a failed lookup instead of throwing.
  return std::filesystem::is_regular_file(toPath(path), error);
}

std::string readFile(const std::string& path) {
  errno = 0;
  std::ifstream in(toPath(path), std::ios::binary);
  if (!in) fail("Не удалось открыть файл", path, lastSystemError());
  std::string content;
  char buffer[64 * 1024];
  // A short last read sets the stream's fail state, so gcount() keeps its bytes: 100 KiB arrives
  // as 65536 and then 36864 bytes.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    content.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) fail("Не удалось прочитать файл", path, lastSystemError());
  return content;
}

void writeFileReplacing(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target = toPath(path);
  std::filesystem::path temporary = target;
  // Same folder as the target, so the rename does not have to cross volumes.
  temporary += ".qm-new";
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) fail("Не удалось создать файл", path, lastSystemError());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes can fail as late as this, so flushing before the check reveals a full disk
    // while the old file is still in place.
    out.flush();
    if (!out) {
      // Saved first, because close() and remove() may change errno.
      const std::string reason = lastSystemError();
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      fail("Не удалось записать файл", path, reason);
    }
  }
  // The block above has closed the stream, since Windows normally refuses to rename an open file.
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    fail("Не удалось записать файл", path, errorText(error));
  }
}

}  // namespace qm::files
