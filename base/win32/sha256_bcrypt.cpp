// SHA-256 in the Windows programs, through the system's Cryptography API: Next Generation.
// https://learn.microsoft.com/windows/win32/seccng/creating-a-hash-with-cng

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

#include "base/sha256.h"

namespace qm {
namespace {

bool succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  // Without a hash object buffer of our own the system allocates one (Windows 7 and later).
  if (!succeeded(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !succeeded(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0))) {
    if (state_->algorithm) BCryptCloseAlgorithmProvider(state_->algorithm, 0);
    throw std::runtime_error("SHA-256 недоступен");
  }
}

Sha256::~Sha256() {
  if (state_->hash) BCryptDestroyHash(state_->hash);
  if (state_->algorithm) BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

void Sha256::update(const void* data, std::size_t size) {
  auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  // The length is a ULONG: larger blocks go in pieces.
  while (size > 0) {
    const ULONG piece = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
    if (!succeeded(BCryptHashData(state_->hash, bytes, piece, 0))) {
      throw std::runtime_error("Ошибка вычисления SHA-256");
    }
    bytes += piece;
    size -= piece;
  }
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  if (!succeeded(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0))) {
    throw std::runtime_error("Ошибка вычисления SHA-256");
  }
  return digest;
}

}  // namespace qm
