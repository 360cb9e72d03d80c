/*
 * Hashes bytes on the calling thread or on a worker, and converts digests to and from hexadecimal
 * text. In the background case update() copies into `filling`, full blocks queue for hashBlocks(),
 * and emptied blocks come back for reuse. One mutex guards both queues and `ending`, and one
 * condition variable wakes either side. finish() hands over the remainder, joins the worker and
 * only then uses the hash from the caller's thread.
 */
#include "base/sha256.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {
namespace {

// Blocks large enough that handing them over costs nothing next to hashing them, few enough that
// memory stays small.
constexpr std::size_t kBlockBytes = 1024 * 1024;
constexpr std::size_t kBlockCount = 4;

}  // namespace

// Full blocks travel from the caller to the hashing thread and, hashed, back.
struct BackgroundSha256::Shared {
  Sha256 hash;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<char>> full;
  std::vector<std::vector<char>> empty;
  // Belongs to the calling thread, so update() fills it without the lock.
  std::vector<char> filling;
  bool ending = false;
  // Written only by the worker, which may therefore check it without the lock; the caller reads it
  // under the lock or after the join.
  std::exception_ptr failure;
  std::thread worker;

  void hashBlocks() {
    for (;;) {
      std::vector<char> block;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !full.empty() || ending; });
        // The queue is empty here only when `ending` is set, so blocks still waiting are hashed
        // before the thread leaves.
        if (full.empty()) return;
        block = std::move(full.front());
        full.pop_front();
      }
      try {
        // After a failure blocks are still taken and returned, unhashed; otherwise handOver()
        // could wait forever for an empty one.
        if (!failure) hash.update(block.data(), block.size());
      } catch (...) {
        std::lock_guard lock(mutex);
        failure = std::current_exception();
      }
      // clear() keeps the capacity, so the block is refilled without a new allocation.
      block.clear();
      {
        std::lock_guard lock(mutex);
        empty.push_back(std::move(block));
      }
      changed.notify_all();
    }
  }

  // Hands the filled block over, waiting for an empty one.
  void handOver() {
    std::unique_lock lock(mutex);
    full.push_back(std::move(filling));
    changed.notify_all();
    changed.wait(lock, [this] { return !empty.empty(); });
    filling = std::move(empty.back());
    empty.pop_back();
    // Thrown once `filling` is a usable block again. The failure stays set, so a later handover
    // throws it too.
    if (failure) std::rethrow_exception(failure);
  }
};

BackgroundSha256::BackgroundSha256() : shared_(std::make_unique<Shared>()) {
  // Three blocks wait in `empty` and the fourth is `filling`.
  for (std::size_t i = 0; i + 1 < kBlockCount; ++i) shared_->empty.emplace_back().reserve(kBlockBytes);
  shared_->filling.reserve(kBlockBytes);
  // Started last, when the buffers are ready. The raw pointer stays valid because the destructor
  // joins the thread before Shared is freed.
  shared_->worker = std::thread([shared = shared_.get()] { shared->hashBlocks(); });
}

BackgroundSha256::~BackgroundSha256() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->ending = true;
  }
  shared_->changed.notify_all();
  // Already joined after finish(); destroying a joinable std::thread would terminate the program.
  if (shared_->worker.joinable()) shared_->worker.join();
}

void BackgroundSha256::update(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const std::size_t room = kBlockBytes - shared_->filling.size();
    const std::size_t count = std::min(room, size);
    shared_->filling.insert(shared_->filling.end(), bytes, bytes + count);
    bytes += count;
    size -= count;
    // Starting empty, 2.5 MiB hands over two blocks and leaves 512 KiB for the next call or
    // finish().
    if (shared_->filling.size() == kBlockBytes) shared_->handOver();
  }
}

Sha256Digest BackgroundSha256::finish() {
  if (!shared_->filling.empty()) shared_->handOver();
  {
    std::unique_lock lock(shared_->mutex);
    shared_->ending = true;
    shared_->changed.notify_all();
  }
  if (shared_->worker.joinable()) shared_->worker.join();
  if (shared_->failure) std::rethrow_exception(shared_->failure);
  return shared_->hash.finish();
}

Sha256Digest sha256Of(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.finish();
}

std::string hexText(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const unsigned char byte : digest) {
    // High half first: 0xA7 becomes "a7".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::optional<Sha256Digest> digestFromHex(std::string_view text) {
  Sha256Digest digest{};
  if (text.size() != digest.size() * 2) return std::nullopt;
  const auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = nibble(text[2 * i]);
    const int low = nibble(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "a7" this is 10 << 4 | 7 = 167, the byte hexText() started from.
    digest[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return digest;
}

}  // namespace qm
