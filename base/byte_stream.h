#pragma once
// Byte streams with 64-bit sizes, the way engines read and write file contents. The platform
// layer opens them on real files (or on the in-memory machine's files); formats and zlib
// wrappers work on them through fixed buffers, so memory stays flat whatever the size.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <string>

namespace qm {

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to size bytes into buffer; returns how many were read, 0 at the end of the stream.
  // Throws std::runtime_error (with the operation, path and system reason) on a read error.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// A stream that can also move to a position: a program's own file, read where its headers say.
class SeekableReader : public ByteReader {
 public:
  // Moves to an absolute position; a position past the end makes the next read return 0.
  // Throws std::runtime_error on failure.
  virtual void seek(std::uint64_t position) = 0;
  // The size of the whole stream; throws std::runtime_error when it cannot be told.
  virtual std::uint64_t size() const = 0;
};

class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  // Writes all size bytes. Throws std::runtime_error on a write error (a full disk included).
  virtual void write(const char* data, std::size_t size) = 0;
  // Flushes and closes; throws on failure. Destroying a writer without close() discards nothing
  // already written but reports no error.
  virtual void close() = 0;
};

// A range of another stream, read as a stream of its own: a file carried inside a program's file.
// Reads never go past the range's end, whatever follows it.
class SliceReader final : public SeekableReader {
 public:
  SliceReader(std::unique_ptr<SeekableReader> whole, std::uint64_t offset, std::uint64_t size)
      : whole_(std::move(whole)), offset_(offset), size_(size) {
    whole_->seek(offset_);
  }
  std::size_t read(char* buffer, std::size_t size) override {
    if (position_ >= size_) return 0;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - position_));
    const std::size_t count = whole_->read(buffer, wanted);
    position_ += count;
    return count;
  }
  void seek(std::uint64_t position) override {
    position_ = std::min(position, size_);
    whole_->seek(offset_ + position_);
  }
  std::uint64_t size() const override { return size_; }

 private:
  std::unique_ptr<SeekableReader> whole_;
  std::uint64_t offset_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

// Reads through a reader that someone else owns and keeps: a stream handed to an engine that
// takes ownership, while its owner looks at it afterwards (the digest of the bytes read, say).
class BorrowedReader final : public ByteReader {
 public:
  explicit BorrowedReader(ByteReader& reader) : reader_(reader) {}
  std::size_t read(char* buffer, std::size_t size) override { return reader_.read(buffer, size); }

 private:
  ByteReader& reader_;
};

// In-memory streams, for tests and small texts.
class StringReader : public SeekableReader {
 public:
  explicit StringReader(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    if (position_ >= bytes_.size()) return 0;
    const std::size_t count = std::min(size, bytes_.size() - position_);
    bytes_.copy(buffer, count, position_);
    position_ += count;
    return count;
  }
  void seek(std::uint64_t position) override {
    position_ = static_cast<std::size_t>(std::min<std::uint64_t>(position, bytes_.size()));
  }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

class StringWriter : public ByteWriter {
 public:
  void write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  void close() override {}
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace qm
