/*
 * Wraps the streams that a System opens in two adapters, one for reading and one for writing. An
 * open that gives no stream returns nullptr; after that, a failed read, seek, size query or write
 * throws std::runtime_error with the path in its text. Each adapter owns its system stream, and a
 * closed writer holds none, which is how write knows to refuse.
 */
#include "platform/file_streams.h"

#include <stdexcept>

namespace qm::platform {
namespace {

class FileReader : public qm::SeekableReader {
 public:
  FileReader(std::unique_ptr<platform::ByteReader> file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}

  std::size_t read(char* buffer, std::size_t size) override {
    const std::int64_t count = file_->read(buffer, static_cast<std::int64_t>(size));
    // Only a negative count is a failure. A short count goes back as it is, so callers must use
    // the returned number.
    if (count < 0) throw std::runtime_error("Не удалось прочитать файл «" + path_ + "»");
    return static_cast<std::size_t>(count);
  }
  void seek(std::uint64_t position) override {
    if (!file_->seek(static_cast<std::int64_t>(position))) {
      throw std::runtime_error("Не удалось прочитать файл «" + path_ + "»");
    }
  }
  std::uint64_t size() const override {
    const std::int64_t size = file_->size();
    if (size < 0) throw std::runtime_error("Не удалось прочитать файл «" + path_ + "»");
    return static_cast<std::uint64_t>(size);
  }

 private:
  std::unique_ptr<platform::ByteReader> file_;
  std::string path_;
};

class FileWriter : public qm::ByteWriter {
 public:
  FileWriter(std::unique_ptr<platform::ByteWriter> file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}

  void write(const char* data, std::size_t size) override {
    if (!file_) throw std::runtime_error("Файл «" + path_ + "» уже закрыт");
    const std::int64_t written = file_->write(data, static_cast<std::int64_t>(size));
    // A partial write is a failure too: 4 of 10 bytes taken throws, although those 4 are already
    // handed over.
    if (written != static_cast<std::int64_t>(size)) {
      throw std::runtime_error("Не удалось записать файл «" + path_ + "»");
    }
  }
  // The system's writer flushes and closes when it is destroyed.
  void close() override { file_.reset(); }

 private:
  std::unique_ptr<platform::ByteWriter> file_;
  std::string path_;
};

}  // namespace

std::unique_ptr<qm::SeekableReader> openFileReader(System& system, const std::string& path) {
  auto file = system.openForReading(path);
  if (!file) return nullptr;
  return std::make_unique<FileReader>(std::move(file), path);
}

std::unique_ptr<qm::ByteWriter> openFileWriter(System& system, const std::string& path) {
  auto file = system.openForWriting(path);
  if (!file) return nullptr;
  return std::make_unique<FileWriter>(std::move(file), path);
}

}  // namespace qm::platform
