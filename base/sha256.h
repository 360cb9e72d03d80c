#pragma once
// SHA-256, from a well-kept library rather than our own hands: the system's (BCrypt) in the
// Windows programs, OpenSSL's libcrypto natively. Used to tie a package's files to the setup
// program that the packer put beside them, and an installation's removal list to its entry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_stream.h"

namespace qm {

using Sha256Digest = std::array<unsigned char, 32>;

// An incremental SHA-256: update() with the bytes in order, then finish() once. Throws
// std::runtime_error when the system's implementation is missing or fails.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  Sha256Digest finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Sha256Digest sha256Of(std::string_view bytes);

// The same digest, taken on a thread of its own, so that hashing overlaps with whatever the
// caller does with the bytes meanwhile (inflating them, writing them): on two cores the check
// then costs next to no time. update() copies the bytes into one of a few fixed buffers and
// waits only while all of them are full, so memory stays flat. A failure of the hash comes out
// of the next update() or finish().
class BackgroundSha256 {
 public:
  BackgroundSha256();
  ~BackgroundSha256();
  BackgroundSha256(const BackgroundSha256&) = delete;
  BackgroundSha256& operator=(const BackgroundSha256&) = delete;

  void update(const void* data, std::size_t size);
  Sha256Digest finish();

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

// Hashes what passes through it on its way to the writer it owns; the hash and the count are the
// caller's, so that they outlive a writer that someone else destroys.
class DigestingWriter final : public ByteWriter {
 public:
  DigestingWriter(std::unique_ptr<ByteWriter> target, Sha256& hash, std::uint64_t& bytes)
      : target_(std::move(target)), hash_(hash), bytes_(bytes) {}
  void write(const char* data, std::size_t size) override {
    target_->write(data, size);
    hash_.update(data, size);
    bytes_ += size;
  }
  void close() override { target_->close(); }

 private:
  std::unique_ptr<ByteWriter> target_;
  Sha256& hash_;
  std::uint64_t& bytes_;
};

// Sixty-four lower-case hexadecimal digits.
std::string hexText(const Sha256Digest& digest);
// The digest of sixty-four hexadecimal digits in either case; nothing for any other text.
std::optional<Sha256Digest> digestFromHex(std::string_view text);

}  // namespace qm
