// Feeds arbitrary bytes to Decompress file, as a zlib stream or as the xz stream of "Ультра",
// and cuts files out of what it gives, with a small output cap. The first bytes choose the
// codec and the files: a count, which of them cannot be written, and their sizes; the rest is the
// data file. zlib's one-call inflate, or liblzma's one-call decoder, is the judge of whether the
// rest is one complete stream. The rest is also compressed at a level chosen by the input and
// must come back unchanged. Any crash, sanitizer report, uncaught exception, wrong verdict or
// wrong file content is a finding.
//
// Run the xz side alone for ten minutes, as for a change of the decoder:
//   build/native/fuzz/decompress_fuzz -max_total_time=600 -rss_limit_mb=4096 build/corpus

#include <lzma.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "package/compression.h"
#include "package/data_file.h"

namespace {

using namespace qm::package;

constexpr std::size_t kOutputCap = 1 << 20;

void check(bool condition) {
  if (!condition) std::abort();
}

class QuietProgress : public StreamProgress {
 public:
  void showStep(std::string_view) override {}
  void showProgress(std::uint64_t position, std::uint64_t maximum) override {
    check(position <= maximum || maximum <= 1);
  }
  void processPendingMessages() override {}
};

// Keeps at most a cap of bytes; a write past it fails as a full disk would.
class CappedWriter : public qm::ByteWriter {
 public:
  CappedWriter(std::string& bytes, std::size_t cap) : bytes_(bytes), cap_(cap) {}
  void write(const char* data, std::size_t size) override {
    if (size > cap_ - bytes_.size()) throw std::runtime_error("cap reached");
    bytes_.append(data, size);
  }
  void close() override {}

 private:
  std::string& bytes_;
  std::size_t cap_;
};

struct Result {
  bool succeeded = false;
  std::string message;
  std::string output;
  bool discarded = false;
};

Result decompressed(std::string_view stream, std::optional<std::uint64_t> expectedSize, DataCodec codec) {
  Result result;
  StreamFiles files;
  files.inputSize = stream.size();
  files.openInput = [stream] { return std::make_unique<qm::StringReader>(std::string(stream)); };
  files.openOutput = [&result] { return std::make_unique<CappedWriter>(result.output, kOutputCap); };
  files.discardOutput = [&result] {
    result.discarded = true;
    result.output.clear();
  };
  QuietProgress progress;
  const StreamResult outcome = decompressFile(files, expectedSize, progress, codec);
  result.succeeded = outcome.succeeded;
  result.message = outcome.message;
  return result;
}

// zlib's own verdict: the whole input is one complete stream that inflates to at most the cap.
std::optional<std::string> referenceInflate(std::string_view stream) {
  z_stream zlib{};
  if (inflateInit2(&zlib, 15) != Z_OK) std::abort();
  static const std::unique_ptr<char[]> out = std::make_unique<char[]>(kOutputCap + 1);
  zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  zlib.avail_in = static_cast<uInt>(stream.size());
  zlib.next_out = reinterpret_cast<Bytef*>(out.get());
  zlib.avail_out = static_cast<uInt>(kOutputCap + 1);
  const int code = inflate(&zlib, Z_FINISH);
  const bool complete = code == Z_STREAM_END && zlib.avail_in == 0;
  const std::size_t produced = zlib.total_out;
  inflateEnd(&zlib);
  if (!complete || produced > kOutputCap) return std::nullopt;
  return std::string(out.get(), produced);
}

// liblzma's verdict in one call, within a memory limit: the whole input is one complete xz
// stream that decodes to at most the cap; with it, the stream's check.
struct XzReference {
  std::optional<std::string> content;
  unsigned check = 0;  // the check's id of the stream header
};

XzReference referenceXz(std::string_view stream, std::uint64_t memoryLimit) {
  static const std::unique_ptr<std::uint8_t[]> out = std::make_unique<std::uint8_t[]>(kOutputCap + 1);
  XzReference reference;
  if (stream.size() >= 8) reference.check = static_cast<unsigned char>(stream[7]);
  std::uint64_t limit = memoryLimit;
  std::size_t inPosition = 0;
  std::size_t outPosition = 0;
  const lzma_ret result =
      lzma_stream_buffer_decode(&limit, 0, nullptr, reinterpret_cast<const std::uint8_t*>(stream.data()),
                                &inPosition, stream.size(), out.get(), &outPosition, kOutputCap + 1);
  if (result == LZMA_OK && inPosition == stream.size() && outPosition <= kOutputCap) {
    reference.content = std::string(reinterpret_cast<const char*>(out.get()), outPosition);
  }
  return reference;
}

// Files that cannot be written refuse their first write.
class RefusingWriter : public qm::ByteWriter {
 public:
  void write(const char*, std::size_t size) override {
    if (size > 0) throw std::runtime_error("access denied");
  }
  void close() override {}
};

void cutOut(const std::string& data, const std::vector<std::uint64_t>& sizes, unsigned refusedMask) {
  qm::StringReader reader(data);
  DataFileCutter cutter(reader);
  std::uint64_t offset = 0;
  for (std::size_t index = 0; index < sizes.size(); ++index) {
    const std::uint64_t size = sizes[index];
    const std::uint64_t available = offset < data.size() ? data.size() - offset : 0;
    const std::uint64_t expected = size < available ? size : available;
    CutResult result;
    if (refusedMask & (1u << index)) {
      RefusingWriter target;
      result = cutter.copyNext(size, target);
      check(result.bytes == 0);
      check(result.status == (expected == 0 && size > 0 ? CutStatus::dataEndedEarly
                              : expected == 0         ? CutStatus::complete
                                                      : CutStatus::writeFailed));
    } else {
      qm::StringWriter target;
      result = cutter.copyNext(size, target);
      check(result.bytes == expected);
      const std::string_view expectedBytes =
          expected == 0 ? std::string_view() : std::string_view(data).substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(expected));
      check(target.bytes() == expectedBytes);
      check(result.succeeded() == (expected == size));
    }
    offset += size;
    check(cutter.position() == (offset < data.size() ? offset : data.size()));
  }
}

void roundTrip(std::string_view bytes, CompressionLevel level) {
  const DataCodec codec = dataCodecOf(level) == DataCodec::stored ? DataCodec::zlib : dataCodecOf(level);
  std::string stream;
  StreamFiles files;
  files.inputSize = bytes.size();
  files.openInput = [bytes] { return std::make_unique<qm::StringReader>(std::string(bytes)); };
  files.openOutput = [&stream] { return std::make_unique<CappedWriter>(stream, 2 * kOutputCap); };
  QuietProgress progress;
  // On the caller's thread: the bytes are the same on any number, and starting threads for every
  // input would slow the search.
  check(compressFile(files, level, progress, 1).succeeded);
  const Result back = decompressed(stream, bytes.size(), codec);
  check(back.succeeded && back.output == bytes);
}

}  // namespace

// Input: one byte of options (bits 0-2 the file count, bit 3: no expected size, bits 4-5 the
// level of the round trip, bit 6: the data is read as "Ультра"'s xz stream), one byte of refused
// files, two bytes per file size, then the data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned options = data[0];
  const unsigned refusedMask = data[1];
  const std::size_t fileCount = options & 7;
  if (size < 2 + 2 * fileCount) return 0;
  std::vector<std::uint64_t> sizes;
  std::uint64_t total = 0;
  for (std::size_t index = 0; index < fileCount; ++index) {
    sizes.push_back(data[2 + 2 * index] | (data[3 + 2 * index] << 8));
    total += sizes.back();
  }
  const std::string_view stream(reinterpret_cast<const char*>(data) + 2 + 2 * fileCount, size - 2 - 2 * fileCount);
  const std::optional<std::uint64_t> expectedSize = (options & 8) ? std::nullopt : std::optional<std::uint64_t>(total);

  const bool xz = (options & 0x40) != 0;
  const Result result = decompressed(stream, expectedSize, xz ? DataCodec::lzma2 : DataCodec::zlib);
  std::optional<std::string> reference;
  if (xz) {
    // What the decoder must take: an intact stream with a check it can verify, whose blocks need
    // well under its memory limit; what it takes must be what liblzma alone makes of it, within
    // any memory at all that the limit could be near.
    const XzReference within = referenceXz(stream, kLzma2DecoderMemoryLimit / 2);
    const bool verifiable = within.check == LZMA_CHECK_CRC32 || within.check == LZMA_CHECK_CRC64 ||
                            within.check == LZMA_CHECK_SHA256;
    if (within.content && verifiable && (!expectedSize || within.content->size() == *expectedSize)) {
      check(result.succeeded);
    }
    if (result.succeeded) {
      reference = referenceXz(stream, 4 * kLzma2DecoderMemoryLimit).content;
      check(reference.has_value());
    }
  } else {
    reference = referenceInflate(stream);
    const bool shouldSucceed = reference && (!expectedSize || reference->size() == *expectedSize);
    check(result.succeeded == shouldSucceed);
  }
  if (result.succeeded) {
    check(!expectedSize || result.output.size() == *expectedSize);
    check(result.output == *reference);
    check(!result.discarded);
    cutOut(result.output, sizes, refusedMask);
  } else {
    check(result.output.empty());
    check(result.message == "Ошибка при извлечение потока" || result.message == "Ошибка при сохранении потока в файл");
    // The data file as it is, for the stored form.
    cutOut(std::string(stream), sizes, refusedMask);
  }
  // At the zlib levels only: an LZMA2 encoder per input would slow the search a hundredfold, and
  // its round trips are the unit tests' business.
  roundTrip(stream, static_cast<CompressionLevel>((options >> 4) & 3));
  return 0;
}
