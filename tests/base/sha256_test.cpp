#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// The test vectors of FIPS 180-2, and a message fed in uneven pieces, give the published digests,
// from the system's implementation under Wine as from OpenSSL natively.
TEST(Sha256, GivesThePublishedDigests) {
  EXPECT_EQ(hexText(sha256Of("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hexText(sha256Of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(hexText(sha256Of(message)), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  Sha256 pieces;
  for (std::size_t at = 0; at < message.size(); at += 7) pieces.update(std::string_view(message).substr(at, 7));
  EXPECT_EQ(pieces.finish(), sha256Of(message));
}

TEST(Sha256, HexadecimalTextReadsBack) {
  const Sha256Digest digest = sha256Of("abc");
  EXPECT_EQ(digestFromHex(hexText(digest)), digest);
  EXPECT_EQ(digestFromHex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"), digest);
  for (const char* text : {"", "ba78", "zz7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                           "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad00"}) {
    EXPECT_EQ(digestFromHex(text), std::nullopt) << text;
  }
}

}  // namespace
// Hashed on its own thread, in pieces of every size around its blocks, the digest is the one of
// the bytes in one piece.
TEST(BackgroundSha256, GivesTheDigestOfTheBytesWhateverThePieces) {
  constexpr std::size_t kMiB = 1024 * 1024;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, kMiB + 1, 5 * kMiB + 3}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 7);
    for (const std::size_t piece : {std::size_t{1000}, kMiB / 3, 3 * kMiB}) {
      if (size > 100000 && piece == 1000) continue;
      BackgroundSha256 hash;
      for (std::size_t at = 0; at < size; at += piece) hash.update(bytes.data() + at, std::min(piece, size - at));
      EXPECT_EQ(hash.finish(), sha256Of(bytes)) << "pieces of " << piece;
    }
  }
  // Left without finish(), it ends its thread.
  BackgroundSha256 abandoned;
  abandoned.update("abc", 3);
}

}  // namespace qm
