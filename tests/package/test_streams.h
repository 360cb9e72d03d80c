#pragma once
// Byte streams for the package tests: generated data of any length, streams that fail on
// purpose, and writers that count instead of keeping.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/byte_stream.h"

namespace qm::package::test_streams {

// The byte at an offset of the generated data: a pattern that differs from block to block, so a
// file cut from the wrong offset shows.
inline char patternByte(std::uint64_t offset) {
  return static_cast<char>((offset * 7 + (offset >> 20) * 13) & 0xFF);
}

// size bytes made by a function of the offset, without holding them.
class GeneratedReader : public ByteReader {
 public:
  GeneratedReader(std::uint64_t size, std::function<char(std::uint64_t)> byteAt)
      : size_(size), byteAt_(std::move(byteAt)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - position_));
    for (std::size_t index = 0; index < count; ++index) buffer[index] = byteAt_(position_ + index);
    position_ += count;
    return count;
  }

 private:
  std::uint64_t size_;
  std::function<char(std::uint64_t)> byteAt_;
  std::uint64_t position_ = 0;
};

// zeroCount zero bytes, cheaply (for streams of several GiB), then the bytes of tail.
class ZeroReader : public ByteReader {
 public:
  explicit ZeroReader(std::uint64_t zeroCount, std::string tail = {})
      : zeroCount_(zeroCount), tail_(std::move(tail)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    if (position_ < zeroCount_) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, zeroCount_ - position_));
      std::memset(buffer, 0, count);
      position_ += count;
      return count;
    }
    const std::size_t offset = static_cast<std::size_t>(position_ - zeroCount_);
    const std::size_t count = tail_.copy(buffer, size, std::min(offset, tail_.size()));
    position_ += count;
    return count;
  }

 private:
  std::uint64_t zeroCount_;
  std::string tail_;
  std::uint64_t position_ = 0;
};

// Counts the bytes written, and how many of them were not zero, into counts that outlive it.
struct ZeroCounts {
  std::uint64_t bytes = 0;
  std::uint64_t nonZero = 0;
};

class ZeroCountingWriter : public ByteWriter {
 public:
  explicit ZeroCountingWriter(ZeroCounts& counts) : counts_(counts) {}
  void write(const char* data, std::size_t size) override {
    static const std::string zeros(1 << 16, '\0');
    for (std::size_t done = 0; done < size;) {
      const std::size_t count = std::min(size - done, zeros.size());
      if (std::memcmp(data + done, zeros.data(), count) != 0) {
        counts_.nonZero += static_cast<std::uint64_t>(
            std::count_if(data + done, data + done + count, [](char byte) { return byte != 0; }));
      }
      done += count;
    }
    counts_.bytes += size;
  }
  void close() override {}

 private:
  ZeroCounts& counts_;
};

// Gives the bytes of a text and throws once failAfter bytes have been read.
class FailingReader : public ByteReader {
 public:
  FailingReader(std::string bytes, std::size_t failAfter) : bytes_(std::move(bytes)), failAfter_(failAfter) {}
  std::size_t read(char* buffer, std::size_t size) override {
    if (position_ >= failAfter_) throw std::runtime_error("read error at " + std::to_string(position_));
    const std::size_t count = std::min({size, bytes_.size() - position_, failAfter_ - position_});
    bytes_.copy(buffer, count, position_);
    position_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t failAfter_;
  std::size_t position_ = 0;
};

// Keeps what it is given, and throws once a write would take it past acceptBytes, or on close
// when failClose is set.
class FailingWriter : public ByteWriter {
 public:
  explicit FailingWriter(std::uint64_t acceptBytes, bool failClose = false)
      : acceptBytes_(acceptBytes), failClose_(failClose) {}
  void write(const char* data, std::size_t size) override {
    if (size > acceptBytes_ - bytes_.size()) throw std::runtime_error("disk full");
    bytes_.append(data, size);
  }
  void close() override {
    if (failClose_) throw std::runtime_error("close failed");
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::uint64_t acceptBytes_;
  bool failClose_;
  std::string bytes_;
};

// Counts the bytes and checks each against the expected byte of its offset.
class CheckingWriter : public ByteWriter {
 public:
  explicit CheckingWriter(std::function<char(std::uint64_t)> byteAt) : byteAt_(std::move(byteAt)) {}
  void write(const char* data, std::size_t size) override {
    for (std::size_t index = 0; index < size; ++index) {
      if (data[index] != byteAt_(count_ + index)) {
        if (mismatches_++ == 0) firstMismatch_ = count_ + index;
      }
    }
    count_ += size;
  }
  void close() override { closed_ = true; }
  std::uint64_t count() const { return count_; }
  std::uint64_t mismatches() const { return mismatches_; }
  std::uint64_t firstMismatch() const { return firstMismatch_; }
  bool closed() const { return closed_; }

 private:
  std::function<char(std::uint64_t)> byteAt_;
  std::uint64_t count_ = 0;
  std::uint64_t mismatches_ = 0;
  std::uint64_t firstMismatch_ = 0;
  bool closed_ = false;
};

}  // namespace qm::package::test_streams
