// SHA-256 natively, through OpenSSL's EVP interface.

#include <openssl/evp.h>

#include <stdexcept>

#include "base/sha256.h"

namespace qm {

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  // The destructor does not run when a constructor throws, so the context is freed here;
  // EVP_MD_CTX_free accepts null, which covers a failed allocation.
  if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(state_->context);
    throw std::runtime_error("SHA-256 недоступен");
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(state_->context); }

void Sha256::update(const void* data, std::size_t size) {
  // Empty input may come with a null pointer, so it is not passed on.
  if (size != 0 && EVP_DigestUpdate(state_->context, data, size) != 1) {
    throw std::runtime_error("Ошибка вычисления SHA-256");
  }
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  // Finalising uses the context up: no update() or second finish() may follow.
  if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("Ошибка вычисления SHA-256");
  }
  return digest;
}

}  // namespace qm
