/*
 * Runs compression and decompression over strings in memory and checks the bytes, messages, step
 * texts and progress that come out. MemoryFiles plays the files of one operation: it supplies the
 * openers, counts their use and keeps what was written. The helpers compressed and decompressed go
 * through the file functions, while pushed drives DataCompressor directly, so the same data can
 * take both paths and be compared. Results are also held against zlib called on its own. A
 * MemoryFiles serves one run, since a reader or writer placed in it is moved out when opened.
 */
#include "package/compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/package/test_streams.h"

namespace qm::package {
namespace {

// Records what the window would show.
class RecordingProgress : public StreamProgress {
 public:
  // The view is copied into an owned string, so a recorded step stays valid after the caller's
  // text is gone.
  void showStep(std::string_view stepText) override { steps.emplace_back(stepText); }
  // Position and maximum are appended together, so the same index in both vectors belongs to the
  // same call.
  void showProgress(std::uint64_t position, std::uint64_t maximum) override {
    // A maximum of 0 is what an empty input reports, so it is left out of the count: 5 of 4 counts
    // as past the end, 5 of 0 does not.
    if (position > maximum && maximum != 0) ++positionsPastMaximum;
    positions.push_back(position);
    maxima.push_back(maximum);
  }
  void processPendingMessages() override { ++pumps; }

  std::vector<std::string> steps;
  std::vector<std::uint64_t> positions;
  std::vector<std::uint64_t> maxima;
  int positionsPastMaximum = 0;
  int pumps = 0;
};

// Files of one operation over strings; records whether the output was opened and discarded.
struct MemoryFiles {
  // Unless inputReader is set, this gives both the content and the reported input size, so it has
  // to be filled before streamFiles() is called.
  std::string input;
  std::unique_ptr<ByteReader> inputReader;  // used instead of input when set
  bool inputMissing = false;
  // Makes the output opener return null: outputOpened rises, outputCreated does not.
  bool outputMissing = false;
  std::unique_ptr<ByteWriter> outputWriter;  // used instead of keeping it in keptOutput when set
  int outputOpened = 0;   // the opener was called
  int outputCreated = 0;  // and gave a writer
  // The failure tests compare this with outputCreated: one discard for an output that was created,
  // none when the opener gave nothing.
  int outputDiscarded = 0;

  // The openers capture `this`, so the object must be neither moved nor destroyed while the
  // returned StreamFiles is in use. Nothing is opened here; the counters change when the operation
  // calls the openers.
  StreamFiles streamFiles() {
    StreamFiles files;
    // The length of a reader supplied by a test is not known here, so 0 is reported. A test that
    // checks progress against the size sets inputSize itself, as the one beyond 4 GiB does.
    files.inputSize = inputReader ? 0 : input.size();
    files.openInput = [this]() -> std::unique_ptr<ByteReader> {
      if (inputMissing) return nullptr;
      // The move leaves inputReader null, so a second open would fall through to `input`.
      if (inputReader) return std::move(inputReader);
      return std::make_unique<StringReader>(input);
    };
    files.openOutput = [this]() -> std::unique_ptr<ByteWriter> {
      // Counted before the check for a missing output, so an attempt that yields no writer still
      // shows.
      ++outputOpened;
      if (outputMissing) return nullptr;
      ++outputCreated;
      if (outputWriter) return std::move(outputWriter);
      return std::make_unique<ForwardingWriter>(keptOutput);
    };
    // Clearing keptOutput lets a test see that nothing half written remains. Bytes that went to a
    // test's own outputWriter are not taken back; for those the counter is the evidence.
    files.discardOutput = [this] {
      ++outputDiscarded;
      keptOutput.clear();
    };
    return files;
  }

  // What the output writer had received, kept beyond the writer's life.
  std::string keptOutput;

  // The operation destroys its writer, and a string held inside would go with it. This writer only
  // refers to a string of the MemoryFiles, which therefore has to outlive it.
  class ForwardingWriter : public ByteWriter {
   public:
    explicit ForwardingWriter(std::string& target) : target_(target) {}
    void write(const char* data, std::size_t size) override { target_.append(data, size); }
    void close() override {}

   private:
    std::string& target_;
  };
};

// Mixed data: text, runs, and random bytes that do not compress.
std::string mixedData(std::size_t size) {
  // The seed is fixed and the standard fixes the generator's sequence, so equal sizes give equal
  // bytes in each call, and a shorter result is the beginning of a longer one.
  std::mt19937 random(1251);
  std::string data;
  data.reserve(size);
  while (data.size() < size) {
    // The kind of data follows the size reached so far: text from 0 to 4095, runs from 4096 to
    // 8191, random bytes from 8192 to 12287, then text again. A chunk may cross a boundary,
    // because the size is looked at only between chunks.
    switch (data.size() / 4096 % 3) {
      case 0:
        data += "Производится распаковка, этот процесс займет некоторое время. ";
        break;
      case 1:
        // Adding 512 leaves the low byte of the size unchanged, so the chunks of one stretch join
        // into a single long run of one byte value.
        data.append(512, static_cast<char>(data.size() & 0xFF));
        break;
      default:
        for (int index = 0; index < 256; ++index) data += static_cast<char>(random() & 0xFF);
    }
  }
  // The last chunk usually overshoots; this cuts the result to exactly the size asked for.
  data.resize(size);
  return data;
}

// The zlib stream of data made in one call with the parameters of the package format.
std::string referenceDeflate(const std::string& data, int level) {
  // Zeroed fields select zlib's default allocators. A window of 15 bits without an offset makes
  // zlib write its own header and checksum around the data, not raw deflate or gzip.
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound depends on the stream's parameters, so it is asked for after deflateInit2. With a
  // buffer that large, one call with Z_FINISH reaches Z_STREAM_END and no loop is needed.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  // zlib's counter is an unsigned int, so this helper is for data below 4 GiB.
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The data back from a zlib stream, inflated in one call by zlib itself.
std::string referenceInflate(const std::string& stream) {
  z_stream inflating{};
  EXPECT_EQ(inflateInit(&inflating), Z_OK);
  std::string out;
  char buffer[65536];
  inflating.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  inflating.avail_in = static_cast<uInt>(stream.size());
  int code = Z_OK;
  // inflate returns Z_OK while it makes progress. A cut stream ends the loop with Z_BUF_ERROR and
  // a damaged one with another error code, so bad input fails the check below and does not loop
  // forever.
  while (code == Z_OK) {
    inflating.next_out = reinterpret_cast<Bytef*>(buffer);
    inflating.avail_out = sizeof buffer;
    code = inflate(&inflating, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - inflating.avail_out);
  }
  EXPECT_EQ(code, Z_STREAM_END);
  // Input left over here would mean bytes behind the end of the stream, which inflate itself does
  // not report.
  EXPECT_EQ(inflating.avail_in, 0u);
  inflateEnd(&inflating);
  return out;
}

// A failed run is reported but does not stop the caller, which then gets whatever is left in
// keptOutput.
std::string compressed(const std::string& data, CompressionLevel level, std::size_t threads = 0) {
  MemoryFiles files;
  files.input = data;
  RecordingProgress progress;
  const StreamResult result = compressFile(files.streamFiles(), level, progress, threads);
  EXPECT_TRUE(result) << result.message << ": " << result.reason;
  return files.keptOutput;
}

// The files are returned beside the result so that tests can read the counters of opened, created
// and discarded outputs.
struct Decompressed {
  StreamResult result;
  std::string output;
  MemoryFiles files;
};

// A failure is handed back without a check, because the tests of damaged streams expect one. No
// expected size (nullopt) is different from an expected size of 0, which has to be met.
Decompressed decompressed(const std::string& stream, std::optional<std::uint64_t> expectedSize,
                          DataCodec codec = DataCodec::zlib) {
  Decompressed run;
  run.files.input = stream;
  RecordingProgress progress;
  run.result = decompressFile(run.files.streamFiles(), expectedSize, progress, codec);
  run.output = run.files.keptOutput;
  return run;
}

// The data written into a compressor in pieces of `piece` bytes (all at once for 0).
std::string pushed(const std::string& data, CompressionLevel level, std::size_t threads, std::size_t piece,
                   std::size_t lzma2BlockBytes = kLzma2BlockBytes) {
  // Declared before the compressor, so it is destroyed after it, and the compressor can write to
  // it for its whole life.
  StringWriter output;
  int waits = 0;
  const std::unique_ptr<DataCompressor> compressor =
      DataCompressor::create(level, output, [&waits] { ++waits; }, threads, lzma2BlockBytes);
  // One more than the size makes a single write of everything, and keeps the step above 0 for
  // empty data, for which the loop makes no write at all.
  if (piece == 0) piece = data.size() + 1;
  // Ten bytes in pieces of 4 become writes of 4, 4 and 2.
  for (std::size_t at = 0; at < data.size(); at += piece) {
    compressor->write(data.data() + at, std::min(piece, data.size() - at));
  }
  // The stream is complete only after this call, so the output and bytesDone() are read
  // afterwards.
  compressor->close();
  EXPECT_EQ(compressor->bytesDone(), data.size());
  return output.bytes();
}

// The literal is split because "\xFD7" would take the 7 as another hex digit. The explicit length
// keeps the final zero byte, at which a view made from the pointer alone would stop after 5 bytes.
constexpr std::string_view kXzMagic("\xFD" "7zXZ\0", 6);

// --- Levels and round trips ----------------------------------------------------------------------

TEST(Compression, EachLevelGivesOneZlibStreamWhateverTheThreads) {
  // Several blocks and a short last one, so blocks refer back to the ones before them.
  const std::string data = mixedData(5 * kCompressionBlockBytes + 12345);
  // One byte short of a full block, so there is no cut that could make the stream differ from
  // zlib's single call.
  const std::string oneBlock = data.substr(0, kCompressionBlockBytes - 1);
  // The second header byte carries zlib's two level bits and a check that makes both bytes, read
  // as one big-endian number, a multiple of 31: 0x789C is 30876, or 31 times 996.
  const struct {
    CompressionLevel level;
    int zlibLevel;
    unsigned char headerSecondByte;
  } levels[] = {{CompressionLevel::Minimum, 1, 0x01},
                {CompressionLevel::Medium, Z_DEFAULT_COMPRESSION, 0x9C},
                {CompressionLevel::Maximum, 9, 0xDA}};
  for (const auto& level : levels) {
    SCOPED_TRACE(compressionLevelName(level.level));
    // The stream made on one thread is the baseline for the other thread counts and for the
    // piecewise writes.
    const std::string stream = compressed(data, level.level, 1);
    // Stops the test before the two header bytes are indexed in a shorter stream.
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(stream[1]), level.headerSecondByte);
    // The streams are compared inside EXPECT_TRUE, so a mismatch prints the thread count and not
    // two large binary strings.
    for (const std::size_t threads : {2, 3, 8}) {
      EXPECT_TRUE(compressed(data, level.level, threads) == stream) << threads << " threads";
    }
    // Cutting into blocks costs little against zlib's one call.
    const std::string reference = referenceDeflate(data, level.zlibLevel);
    // The allowance is half a percent: a reference of 200000 bytes permits 201000.
    EXPECT_LE(stream.size(), reference.size() + reference.size() / 200);
    // Data of one block is exactly zlib's own stream.
    EXPECT_EQ(compressed(oneBlock, level.level, 2), referenceDeflate(oneBlock, level.zlibLevel));

    // Written in pieces of any size, it is the same stream.
    for (const std::size_t piece : {std::size_t{1000}, kCompressionBlockBytes, std::size_t{0}}) {
      EXPECT_TRUE(pushed(data, level.level, 2, piece) == stream) << "pieces of " << piece;
    }

    EXPECT_TRUE(referenceInflate(stream) == data);
    // Unpacked once with the exact size and once without any, since the expected size is a check
    // and must not alter the bytes.
    const Decompressed back = decompressed(stream, data.size());
    EXPECT_TRUE(back.result) << back.result.reason;
    EXPECT_TRUE(back.output == data);
    EXPECT_TRUE(decompressed(stream, std::nullopt).output == data);
  }
}

TEST(Compression, EmptyInputGivesACompleteStreamOfNothing) {
  MemoryFiles files;
  RecordingProgress progress;
  ASSERT_TRUE(compressFile(files.streamFiles(), CompressionLevel::Maximum, progress));
  // Nothing compressed is still a header, an empty final block and a checksum, so the output has
  // to match zlib's and is not zero bytes long.
  EXPECT_EQ(files.keptOutput, referenceDeflate("", 9));
  EXPECT_EQ(progress.maxima.front(), 0u);  // the bar's maximum while compressing

  const Decompressed back = decompressed(files.keptOutput, 0);
  EXPECT_TRUE(back.result);
  EXPECT_EQ(back.files.outputOpened, 1);  // the empty output is still created
  EXPECT_EQ(back.output, "");
}

TEST(Compression, StepsAndProgressAreReported) {
  // Two full buffers and one byte take three reads. With the report at the start, the one at
  // completion and the final 1 of 1, that makes the six positions checked below.
  const std::string data = mixedData(2 * kStreamBufferBytes + 1);
  MemoryFiles files;
  files.input = data;
  RecordingProgress progress;
  ASSERT_TRUE(compressFile(files.streamFiles(), CompressionLevel::Medium, progress));
  EXPECT_EQ(progress.steps, (std::vector<std::string>{"Создание потоков", "Загрузка потока из файла", "Сжатие потока",
                                                      "Сохранение сжатого потока в файл"}));
  // 0 of the size when loaded, then after each block read the bytes whose compressed form is
  // written (a full block waits for the next), never going back, all of them once the stream is
  // complete, then 1 of 1.
  ASSERT_EQ(progress.positions.size(), 6u);
  EXPECT_EQ(progress.positions.front(), 0u);
  // The last entry is left out because it is on another scale: it is 1 of 1 and would break the
  // order.
  EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end() - 1));
  EXPECT_EQ(progress.positions[4], data.size());
  EXPECT_EQ(progress.positions.back(), 1u);
  EXPECT_EQ(progress.maxima,
            (std::vector<std::uint64_t>{data.size(), data.size(), data.size(), data.size(), data.size(), 1}));
  EXPECT_GE(progress.pumps, 9);

  const std::string stream = files.keptOutput;
  MemoryFiles unpack;
  unpack.input = stream;
  RecordingProgress unpackProgress;
  ASSERT_TRUE(decompressFile(unpack.streamFiles(), data.size(), unpackProgress));
  EXPECT_EQ(unpackProgress.steps, (std::vector<std::string>{"Создание потоков", "Загрузка файла в поток",
                                                            "Извлечение потока", "Сохранение потока в файл"}));
  EXPECT_EQ(unpackProgress.positions.front(), 0u);
  EXPECT_EQ(unpackProgress.maxima.front(), stream.size());
  // The last block's position is all of the input consumed, then 1 of 1.
  EXPECT_EQ(unpackProgress.positions[unpackProgress.positions.size() - 2], stream.size());
  EXPECT_EQ(unpackProgress.positions.back(), 1u);
  EXPECT_EQ(unpackProgress.positionsPastMaximum, 0);
}

// --- Failures of Compress file -------------------------------------------------------------------

TEST(Compression, CompressFailuresGiveTheirStepsMessage) {
  const std::string data = mixedData(3 * kStreamBufferBytes);
  // `arrange` prepares a fresh MemoryFiles for each run. Ready-made readers and writers could not
  // be shared, as a run uses them up and each case runs once per thread count.
  struct Case {
    std::string_view what;
    std::function<void(MemoryFiles&)> arrange;
    CompressionLevel level;
    std::string_view message;
    int outputOpened;
  };
  constexpr CompressionLevel kMinimum = CompressionLevel::Minimum;
  // The number given to FailingReader is the offset where reading fails: at 0 no output is opened
  // yet, after two buffers it is. A FailingWriter limit of ~0ull is out of reach, so with the
  // second argument true only the close fails.
  const std::vector<Case> cases = {
      {"unknown level", [](MemoryFiles&) {}, static_cast<CompressionLevel>(5), "Ошибка при создании потоков", 0},
      {"input missing", [](MemoryFiles& files) { files.inputMissing = true; }, kMinimum, "Ошибка при загрузке потока из файла", 0},
      {"input read error before any output",
       [&](MemoryFiles& files) { files.inputReader = std::make_unique<test_streams::FailingReader>(data, 0); }, kMinimum,
       "Ошибка при загрузке потока из файла", 0},
      {"input read error midway",
       [&](MemoryFiles& files) { files.inputReader = std::make_unique<test_streams::FailingReader>(data, 2 * kStreamBufferBytes); },
       kMinimum, "Ошибка при загрузке потока из файла", 1},
      {"output cannot be created", [](MemoryFiles& files) { files.outputMissing = true; }, kMinimum,
       "Ошибка при сохранении сжатого потока в файл", 1},
      {"output full", [](MemoryFiles& files) { files.outputWriter = std::make_unique<test_streams::FailingWriter>(1000); }, CompressionLevel::Maximum,
       "Ошибка при сохранении сжатого потока в файл", 1},
      {"output close fails",
       [](MemoryFiles& files) { files.outputWriter = std::make_unique<test_streams::FailingWriter>(~0ull, true); }, CompressionLevel::Medium,
       "Ошибка при сохранении сжатого потока в файл", 1},
  };
  // On one thread each block is written as soon as it is read, so when the output opens is
  // fixed; on several it depends on the threads' pace.
  for (const std::size_t threads : {1, 4}) {
    for (const Case& test : cases) {
      MemoryFiles files;
      files.input = data;
      test.arrange(files);
      RecordingProgress progress;
      const StreamResult result = compressFile(files.streamFiles(), test.level, progress, threads);
      EXPECT_FALSE(result) << test.what;
      EXPECT_EQ(result.message, test.message) << test.what;
      // The message is the fixed text of the step that failed; the reason has to add the
      // particular cause.
      EXPECT_FALSE(result.reason.empty()) << test.what;
      if (threads == 1) {
        EXPECT_EQ(files.outputOpened, test.outputOpened) << test.what;
      }
      // An output that was opened never stays behind half written.
      EXPECT_EQ(files.outputDiscarded, files.outputCreated) << test.what;
    }
  }
}

// --- Failures of Decompress file -----------------------------------------------------------------

TEST(Compression, DamagedStreamsFailInTheExtractionStep) {
  const std::string data = mixedData(kStreamBufferBytes + 777);
  const std::string stream = compressed(data, CompressionLevel::Maximum);
  // XOR with a nonzero value is certain to change the byte, whatever it was.
  std::string flipped = stream;
  flipped[stream.size() / 2] = static_cast<char>(flipped[stream.size() / 2] ^ 0x55);
  // The last byte belongs to the stream's Adler-32, so the compressed data is intact and only the
  // final comparison can fail.
  std::string badChecksum = stream;
  badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
  // The raw deflate case drops the 2 header bytes and the 4 checksum bytes, hence a length of size
  // minus 6. In the cases with an expected size the stream is intact and the size alone is wrong,
  // by one byte in either direction or by nearly everything.
  const struct {
    std::string_view what;
    std::string input;
    std::optional<std::uint64_t> expectedSize;
  } cases[] = {
      {"not a zlib stream", "PK\x03\x04 this is no zlib stream", std::nullopt},
      {"empty file", "", std::nullopt},
      {"cut in the middle", stream.substr(0, stream.size() / 2), std::nullopt},
      {"checksum cut short", stream.substr(0, stream.size() - 1), std::nullopt},
      {"a byte changed", flipped, std::nullopt},
      {"checksum wrong", badChecksum, std::nullopt},
      {"bytes after the stream", stream + "x", std::nullopt},
      {"a second stream after the first", stream + stream, std::nullopt},
      {"more than expected", stream, data.size() - 1},
      {"much more than expected", stream, 10},
      {"less than expected", stream, data.size() + 1},
      {"a raw deflate stream", stream.substr(2, stream.size() - 6), std::nullopt},
  };
  for (const auto& test : cases) {
    Decompressed run = decompressed(test.input, test.expectedSize);
    EXPECT_FALSE(run.result) << test.what;
    EXPECT_EQ(run.result.message, "Ошибка при извлечение потока") << test.what;
    EXPECT_EQ(run.files.outputDiscarded, run.files.outputCreated) << test.what;
    // Some of these streams yield good data before the damage is met, so an empty result here
    // relies on the discard.
    EXPECT_EQ(run.output, "") << test.what;
  }
}

TEST(Compression, OutputNeverGrowsPastTheExpectedSize) {
  // A small stream that inflates to 64 MiB, against a total size of a little more than one
  // block. The writer refuses anything past that, which would turn the message into the saving
  // step's.
  constexpr std::uint64_t kExpected = kStreamBufferBytes + 1000;
  MemoryFiles files;
  // 64u << 20 is 67108864 bytes; a single repeated letter shrinks to a tiny fraction of that.
  files.input = referenceDeflate(std::string(64u << 20, 'z'), 9);
  // The limit equals the expected size, so the permitted bytes pass and the first one beyond them
  // would be refused.
  files.outputWriter = std::make_unique<test_streams::FailingWriter>(kExpected);
  RecordingProgress progress;
  const StreamResult result = decompressFile(files.streamFiles(), kExpected, progress);
  EXPECT_EQ(result.message, "Ошибка при извлечение потока");
  // One discard means the output already existed when the excess was found, and was removed.
  EXPECT_EQ(files.outputDiscarded, 1);
}

TEST(Compression, DecompressFailuresOfTheFiles) {
  const std::string stream = compressed(mixedData(3 * kStreamBufferBytes), CompressionLevel::Minimum);
  struct Case {
    std::string_view what;
    std::function<void(MemoryFiles&)> arrange;
    std::string_view message;
    int outputOpened;
  };
  // Half of the compressed input is enough to produce some output, so the read error midway comes
  // with the output open, while a missing input leaves it untouched.
  const std::vector<Case> cases = {
      {"input missing", [](MemoryFiles& files) { files.inputMissing = true; }, "Ошибка при загрузке потока из файла", 0},
      {"input read error midway",
       [&](MemoryFiles& files) { files.inputReader = std::make_unique<test_streams::FailingReader>(stream, stream.size() / 2); },
       "Ошибка при загрузке потока из файла", 1},
      {"output cannot be created", [](MemoryFiles& files) { files.outputMissing = true; },
       "Ошибка при сохранении потока в файл", 1},
      {"output full", [](MemoryFiles& files) { files.outputWriter = std::make_unique<test_streams::FailingWriter>(5000); },
       "Ошибка при сохранении потока в файл", 1},
      {"output close fails",
       [](MemoryFiles& files) { files.outputWriter = std::make_unique<test_streams::FailingWriter>(~0ull, true); },
       "Ошибка при сохранении потока в файл", 1},
  };
  for (const Case& test : cases) {
    MemoryFiles files;
    files.input = stream;
    test.arrange(files);
    RecordingProgress progress;
    // No expected size is given, so the failure can come only from the files and not from a size
    // check.
    const StreamResult result = decompressFile(files.streamFiles(), std::nullopt, progress);
    EXPECT_FALSE(result) << test.what;
    EXPECT_EQ(result.message, test.message) << test.what;
    EXPECT_EQ(files.outputOpened, test.outputOpened) << test.what;
    EXPECT_EQ(files.outputDiscarded, files.outputCreated) << test.what;
  }
}

// --- "Ультра": one xz stream of LZMA2 blocks ------------------------------------------------------

TEST(Compression, UltraGivesOneXzStreamWhateverTheThreadsAndPieces) {
  // Blocks of 64 KiB: a stream of many blocks, which the threads share out when compressing and
  // when decompressing.
  constexpr std::size_t kBlock = 64 * 1024;
  // 9 * 65536 + 4321 is 594145 bytes: nine full blocks and a short tenth.
  const std::string data = mixedData(9 * kBlock + 4321);
  const std::string stream = pushed(data, CompressionLevel::Ultra, 1, 0, kBlock);
  ASSERT_TRUE(stream.starts_with(kXzMagic));
  // About a third of the data is random and does not shrink, so half is a bound that holds only if
  // the text and the runs are packed well.
  EXPECT_LT(stream.size(), data.size() / 2);
  for (const std::size_t threads : {2, 3}) {
    // 65536 is 84 pieces of 777 and 268 bytes over, so these writes straddle the block boundaries.
    // Pieces of kBlock end exactly on them.
    for (const std::size_t piece : {std::size_t{777}, kBlock, std::size_t{0}}) {
      EXPECT_TRUE(pushed(data, CompressionLevel::Ultra, threads, piece, kBlock) == stream)
          << threads << " threads, pieces of " << piece;
    }
  }
  const Decompressed back = decompressed(stream, data.size(), DataCodec::lzma2);
  EXPECT_TRUE(back.result) << back.result.reason;
  EXPECT_TRUE(back.output == data);
  EXPECT_TRUE(decompressed(stream, std::nullopt, DataCodec::lzma2).output == data);
  // The zlib reader takes it for what it is: no zlib stream.
  EXPECT_EQ(decompressed(stream, data.size()).result.message, "Ошибка при извлечение потока");
}

TEST(Compression, UltraThroughCompressFileWithItsStepsAndAnEmptyInput) {
  // With size 0 the result must still be a complete xz stream, and unpacking it must open the
  // output once though there is nothing to write.
  for (const std::size_t size : {std::size_t{0}, 3 * kStreamBufferBytes + 5}) {
    SCOPED_TRACE(size);
    const std::string data = mixedData(size);
    MemoryFiles files;
    files.input = data;
    RecordingProgress progress;
    ASSERT_TRUE(compressFile(files.streamFiles(), CompressionLevel::Ultra, progress));
    EXPECT_EQ(progress.steps, (std::vector<std::string>{"Создание потоков", "Загрузка потока из файла",
                                                        "Сжатие потока", "Сохранение сжатого потока в файл"}));
    EXPECT_EQ(progress.positionsPastMaximum, 0);
    EXPECT_TRUE(files.keptOutput.starts_with(kXzMagic));
    const Decompressed back = decompressed(files.keptOutput, data.size(), DataCodec::lzma2);
    EXPECT_TRUE(back.result) << back.result.reason;
    EXPECT_EQ(back.files.outputOpened, 1);
    EXPECT_TRUE(back.output == data);
  }
}

// The stream with the dictionary of its first block's LZMA2 filter set to 4 GiB, its block
// header's CRC-32 made right again: intact, but asking for far more memory than the setup
// program gives its decoder.
std::string withHugeDictionary(std::string stream) {
  // The first block header follows the 12-byte stream header. The stream was passed by value, so
  // the caller's copy stays intact.
  constexpr std::size_t kStreamHeaderBytes = 12;
  std::size_t at = kStreamHeaderBytes;
  // The header's first byte holds its length in units of four, less one: a value of 2 means (2 +
  // 1) * 4 = 12 bytes, the CRC-32 included.
  const std::size_t headerBytes = (static_cast<unsigned char>(stream[at]) + 1u) * 4u;
  const unsigned flags = static_cast<unsigned char>(stream[at + 1]);
  std::size_t position = at + 2;
  // An xz number stores 7 bits per byte, and a set high bit says that another byte follows. The
  // increment in the condition also steps over the last byte: 65536 is stored as 80 80 04 and
  // moves the position by three.
  const auto skipNumber = [&] {
    while (static_cast<unsigned char>(stream[position++]) & 0x80) {
    }
  };
  // Both sizes are optional and stored in this order, so each has to be skipped when its flag is
  // set for `position` to land on the filter.
  if (flags & 0x40) skipNumber();  // compressed size
  if (flags & 0x80) skipNumber();  // uncompressed size
  EXPECT_EQ(static_cast<unsigned char>(stream[position]), 0x21);  // the LZMA2 filter
  EXPECT_EQ(static_cast<unsigned char>(stream[position + 1]), 1);  // one byte of properties
  // Only this byte changes, so the header keeps its length and the sizes in the stream's index
  // still hold.
  stream[position + 2] = 40;                                          // a dictionary of 4 GiB
  // The checksum covers the header without its own last four bytes: for a header of 12 bytes, the
  // first 8.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(stream.data() + at), static_cast<uInt>(headerBytes - 4));
  // Stored with the lowest byte first, as xz requires. Without this step the header would be
  // refused as damaged and the memory limit would not be reached.
  for (int byte = 0; byte < 4; ++byte) stream[at + headerBytes - 4 + byte] = static_cast<char>(crc >> (8 * byte));
  return stream;
}

TEST(Compression, DamagedXzStreamsFailInTheExtractionStep) {
  const std::string data = mixedData(3 * 64 * 1024 + 99);
  const std::string stream = pushed(data, CompressionLevel::Ultra, 2, 0, 64 * 1024);
  std::string flipped = stream;
  flipped[stream.size() / 2] = static_cast<char>(flipped[stream.size() / 2] ^ 0x55);
  std::string badFooter = stream;
  // The third byte from the end belongs to the footer's stream flags, just before its two magic
  // bytes. The blocks are intact, so this fails only if the footer is verified.
  badFooter[badFooter.size() - 3] = static_cast<char>(badFooter[badFooter.size() - 3] ^ 1);
  // Besides damage, the cases include a valid zlib stream given to the wrong codec, and an intact
  // stream followed by one byte or by its own copy: the input must end where its single stream
  // ends.
  const struct {
    std::string_view what;
    std::string input;
    std::optional<std::uint64_t> expectedSize;
  } cases[] = {
      {"not an xz stream", "PK\x03\x04 this is no xz stream", std::nullopt},
      {"a zlib stream", compressed(data, CompressionLevel::Maximum), std::nullopt},
      {"empty file", "", std::nullopt},
      {"only the stream header", stream.substr(0, 12), std::nullopt},
      {"cut in the middle", stream.substr(0, stream.size() / 2), std::nullopt},
      {"footer cut short", stream.substr(0, stream.size() - 1), std::nullopt},
      {"a byte changed", flipped, std::nullopt},
      {"footer changed", badFooter, std::nullopt},
      {"bytes after the stream", stream + "x", std::nullopt},
      {"a second stream after the first", stream + stream, std::nullopt},
      {"more than expected", stream, data.size() - 1},
      {"less than expected", stream, data.size() + 1},
      {"a dictionary beyond the decoder's memory", withHugeDictionary(stream), std::nullopt},
  };
  for (const auto& test : cases) {
    Decompressed run = decompressed(test.input, test.expectedSize, DataCodec::lzma2);
    EXPECT_FALSE(run.result) << test.what;
    EXPECT_EQ(run.result.message, "Ошибка при извлечение потока") << test.what;
    EXPECT_FALSE(run.result.reason.empty()) << test.what;
    EXPECT_EQ(run.files.outputDiscarded, run.files.outputCreated) << test.what;
    EXPECT_EQ(run.output, "") << test.what;
  }
}

// --- Sizes beyond 32 bits ------------------------------------------------------------------------

TEST(Compression, StreamsOfMoreThanFourGibibytes) {
  // 4295090753 bytes; a 32-bit counter would wrap to 123457.
  constexpr std::uint64_t kSize = (4ull << 30) + 123457;
  MemoryFiles files;
  // The zeros and the five letters add up to kSize, and nothing that large is held in memory.
  files.inputReader = std::make_unique<test_streams::ZeroReader>(kSize - 5, "tail!");
  StreamFiles pack = files.streamFiles();
  // With a reader supplied, streamFiles() reports a size of 0, so the true one is set here for the
  // progress checks.
  pack.inputSize = kSize;
  RecordingProgress progress;
  ASSERT_TRUE(compressFile(pack, CompressionLevel::Minimum, progress));
  // The entry before the closing 1 of 1 is the full size, which a position cut to 32 bits could
  // not show.
  EXPECT_EQ(progress.positions[progress.positions.size() - 2], kSize);
  EXPECT_EQ(progress.positionsPastMaximum, 0);
  const std::string stream = files.keptOutput;

  // The totals live outside the writer, because the operation takes the writer over and the counts
  // are read after the run.
  test_streams::ZeroCounts counts;
  MemoryFiles unpack;
  unpack.input = stream;
  unpack.outputWriter = std::make_unique<test_streams::ZeroCountingWriter>(counts);
  RecordingProgress unpackProgress;
  const StreamResult result = decompressFile(unpack.streamFiles(), kSize, unpackProgress);
  EXPECT_TRUE(result) << result.reason;
  EXPECT_EQ(counts.bytes, kSize);
  // Zeros and letters are counted apart, so this shows the tail arrived without comparing 4 GiB.
  EXPECT_EQ(counts.nonZero, 5u);  // "tail!"

  // A total size one byte short of what the stream holds: the data does not match it.
  test_streams::ZeroCounts shortCounts;
  MemoryFiles again;
  again.input = stream;
  again.outputWriter = std::make_unique<test_streams::ZeroCountingWriter>(shortCounts);
  RecordingProgress againProgress;
  EXPECT_EQ(decompressFile(again.streamFiles(), kSize - 1, againProgress).message, "Ошибка при извлечение потока");
  // Some output is expected before the mismatch is noticed, but not one byte more than the
  // announced size.
  EXPECT_LE(shortCounts.bytes, kSize - 1);
}

}  // namespace
}  // namespace qm::package
