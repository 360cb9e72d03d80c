#pragma once
// The compressed forms of "setup.pak": one zlib stream (window bits 15, memory level 8, default
// strategy) of the uncompressed data at the levels "Минимум" to "Максимум", one xz stream of
// LZMA2 blocks at "Ультра". The packer compresses the data as it copies the files (a
// DataCompressor); Compress file does the same from a file; Decompress file runs in the setup
// program when it starts. All of them stream through fixed buffers, so memory stays the same
// whatever the size; sizes are 64-bit.
//
// The operation reports its steps and progress and lets the caller process pending window
// messages through StreamProgress; it shows nothing itself. A failure ends the operation at the
// step where it happened and comes back as a StreamResult carrying that step's message, which
// the caller shows (title "Ошибка", error icon).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <stdexcept>

#include "base/byte_stream.h"
#include "package/installation_settings.h"

namespace qm::package {

// Step texts and messages of Compress file.
namespace compress_step {
inline constexpr std::string_view kCreateStreams = "Создание потоков";
inline constexpr std::string_view kLoadSource = "Загрузка потока из файла";
inline constexpr std::string_view kCompress = "Сжатие потока";
inline constexpr std::string_view kSave = "Сохранение сжатого потока в файл";
inline constexpr std::string_view kCreateStreamsFailed = "Ошибка при создании потоков";
inline constexpr std::string_view kLoadSourceFailed = "Ошибка при загрузке потока из файла";
inline constexpr std::string_view kCompressFailed = "Ошибка при сжатии потока";
inline constexpr std::string_view kSaveFailed = "Ошибка при сохранении сжатого потока в файл";
}  // namespace compress_step

// Step texts and messages of Decompress file.
namespace decompress_step {
inline constexpr std::string_view kCreateStreams = "Создание потоков";
inline constexpr std::string_view kLoadFile = "Загрузка файла в поток";
inline constexpr std::string_view kExtract = "Извлечение потока";
inline constexpr std::string_view kSave = "Сохранение потока в файл";
inline constexpr std::string_view kCreateStreamsFailed = "Ошибка при создании потоков";
inline constexpr std::string_view kLoadFileFailed = "Ошибка при загрузке потока из файла";
inline constexpr std::string_view kExtractFailed = "Ошибка при извлечение потока";
inline constexpr std::string_view kSaveFailed = "Ошибка при сохранении потока в файл";
}  // namespace decompress_step

// What the window shows of a running compression or decompression. The editor puts the step
// text into its main window's title and the position into the packing window's bar; the setup
// program puts both into its unpack window. Positions and maxima are 64-bit byte counts; a bar
// with a smaller range scales them.
class StreamProgress {
 public:
  virtual ~StreamProgress() = default;
  virtual void showStep(std::string_view stepText) = 0;
  virtual void showProgress(std::uint64_t position, std::uint64_t maximum) = 0;
  // Lets the window process pending messages; called after every step change and every block.
  virtual void processPendingMessages() = 0;
};

struct StreamResult {
  bool succeeded = false;
  // The failed step's message, exactly as the user sees it; empty on success.
  std::string message;
  // What went wrong in detail (the zlib result, the stream's error), for logs and tests.
  std::string reason;
  explicit operator bool() const { return succeeded; }
};

// The files of one operation, opened when their step comes: the input in the loading step, the
// output when the first bytes are ready. An opener answers nullptr (or throws
// std::runtime_error) when the file cannot be opened. After a failure that comes once the
// output was opened, the output's writer is destroyed without close() and discardOutput, when
// given, is called to remove what it held (it reports nothing and must not throw): a partial
// file never stays behind as a result.
struct StreamFiles {
  std::function<std::unique_ptr<ByteReader>()> openInput;
  std::uint64_t inputSize = 0;  // the bar's maximum while the input is read
  std::function<std::unique_ptr<ByteWriter>()> openOutput;
  std::function<void()> discardOutput;
};

// The size of the blocks read, compressed or inflated, and written at a time.
inline constexpr std::size_t kStreamBufferBytes = 256 * 1024;
// The size of the blocks that are deflated independently, each on whichever thread is free.
inline constexpr std::size_t kCompressionBlockBytes = kStreamBufferBytes;
// The uncompressed size of the LZMA2 blocks of "Ультра", each compressed and decompressed on
// whichever thread is free.
inline constexpr std::size_t kLzma2BlockBytes = 24u << 20;
// The memory the setup program's LZMA2 decoder may take, its threads together: a stream that
// would need more is refused as damaged.
inline constexpr std::uint64_t kLzma2DecoderMemoryLimit = 96u << 20;

// The codec itself failed (out of memory, a library error), not a file: the reason, for logs
// and tests; the user sees the step's message ("Ошибка при сжатии потока").
class CodecFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Compresses the uncompressed data as it is written into it, into `output`, at a level ("Нет"
// gives a zlib stream of zlib's level 0, which packing never asks for), on `threads` threads (0: one per core). The bytes do not depend on the number of
// threads nor on how the data is cut into writes:
//   zlib levels   the data is deflated in blocks of kCompressionBlockBytes, each with the 32 KiB
//                 before it as its dictionary, written in order as one zlib stream;
//   "Ультра"      one xz stream (CRC-32 checks) of LZMA2 blocks of kLzma2BlockBytes, each
//                 compressed on its own, so that both compression and decompression run on
//                 every core.
// Output goes to `output` in order as soon as it is ready, from the writing thread; a failure
// of `output` passes through unchanged. A failure of the codec throws CodecFailure, creation
// included. whileWaiting is called at least every 50 ms while the writer waits for its threads.
// close() ends the stream and writes the rest; it does not close `output`. Destroying a
// compressor without close() stops its threads and writes nothing more.
class DataCompressor : public ByteWriter {
 public:
  // lzma2BlockBytes: the blocks of "Ультра"; the package format's kLzma2BlockBytes, smaller only
  // where a test wants many blocks of little data.
  static std::unique_ptr<DataCompressor> create(CompressionLevel level, ByteWriter& output,
                                                std::function<void()> whileWaiting,
                                                std::size_t threads = 0,
                                                std::size_t lzma2BlockBytes = kLzma2BlockBytes);
  // The bytes of uncompressed data whose compressed form has been handed to the output, or
  // taken in by the codec's threads: what a progress bar shows of the data.
  virtual std::uint64_t bytesDone() const = 0;
};

// Compresses the uncompressed data (setup.pak.temp) into the form of `level` (see
// DataCompressor), on `threads` threads (0: one per core). Steps, in order, each announced by
// showStep:
//   "Создание потоков"                  the codec's state and buffers; fails with
//                                       "Ошибка при создании потоков" (an unknown level too)
//   "Загрузка потока из файла"          opens the input, bar 0 of inputSize; an input that cannot
//                                       be opened or read fails with "Ошибка при загрузке потока
//                                       из файла", before the output is touched when it cannot
//                                       be opened
//   "Сжатие потока"                     reads blocks, compresses them and writes them in order,
//                                       bar at the bytes whose compressed form is written; a codec
//                                       error fails with "Ошибка при сжатии потока"; then the bar
//                                       shows 1 of 1. Messages are processed at least every 50 ms
//                                       while the threads work.
//   "Сохранение сжатого потока в файл"  closes the output; an output that cannot be opened,
//                                       written or closed fails with "Ошибка при сохранении
//                                       сжатого потока в файл"
StreamResult compressFile(const StreamFiles& files, CompressionLevel level,
                          StreamProgress& progress, std::size_t threads = 0);

// Decompresses setup.pak into setup.pak.temp with the codec setting 8 names (zlib or LZMA2).
// Steps, in order:
//   "Создание потоков"          the codec's state and buffers; "Ошибка при создании потоков"
//   "Загрузка файла в поток"    opens the input, bar 0 of inputSize; an input that cannot be
//                               opened or read fails with "Ошибка при загрузке потока из файла"
//   "Извлечение потока"         decodes block by block into the output, bar at the input bytes
//                               consumed; then the bar shows 1 of 1
//   "Сохранение потока в файл"  closes the output; an output that cannot be opened, written or
//                               closed fails with "Ошибка при сохранении потока в файл"
// The extraction step fails with "Ошибка при извлечение потока" for anything but one complete
// stream of the codec with correct checks: damaged data, a stream that ends before its end (an
// empty file included), bytes after its end, an xz stream that would need more memory than
// kLzma2DecoderMemoryLimit, and, when expectedSize is given (the total size of "setup.info"), a
// stream that decodes to more or less than that; the output then never grows past expectedSize.
// LZMA2 blocks are decoded on every core.
StreamResult decompressFile(const StreamFiles& files, std::optional<std::uint64_t> expectedSize,
                            StreamProgress& progress, DataCodec codec = DataCodec::zlib);

}  // namespace qm::package
