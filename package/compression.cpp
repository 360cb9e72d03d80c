#include "package/compression.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <stdexcept>

// Both operations stream: the input is read a block at a time, each block goes through zlib
// into a fixed output buffer, and every filled buffer is written out. The resulting stream is
// the same as one produced from the whole data at once, since deflate without flushing does not
// depend on how its input is cut into blocks.
//
// zlib counts in uInt and uLong, which are 32 bits on Windows: the byte counts here are kept in
// 64-bit variables of our own and zlib is never handed more than one buffer at a time.

namespace qm::package {
namespace {

constexpr int kWindowBits = 15;  // a 32 KiB window with the zlib header and Adler-32 trailer
constexpr int kMemoryLevel = 8;

// Ends a step with its message; thrown inside an operation and caught at its top.
class StepFailure {
 public:
  StepFailure(std::string_view message, std::string reason)
      : message_(message), reason_(std::move(reason)) {}
  StreamResult result() const { return StreamResult{false, std::string(message_), reason_}; }

 private:
  std::string_view message_;
  std::string reason_;
};

std::string zlibReason(std::string_view operation, int code, const z_stream& stream) {
  std::string reason = std::string(operation) + " returned " + std::to_string(code);
  if (stream.msg) reason += std::string(" (") + stream.msg + ")";
  return reason;
}

// One zlib state, ended when the operation ends whatever happened.
class ZlibStream {
 public:
  ZlibStream() = default;
  ~ZlibStream() {
    if (!initialised_) return;
    if (direction_ == Direction::deflating) {
      deflateEnd(&stream_);
    } else {
      inflateEnd(&stream_);
    }
  }
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;

  // The zlib results of the initialisations; Z_OK when the state exists.
  int initialiseDeflate(int level) {
    direction_ = Direction::deflating;
    const int code =
        deflateInit2(&stream_, level, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
    initialised_ = code == Z_OK;
    return code;
  }
  int initialiseInflate() {
    direction_ = Direction::inflating;
    const int code = inflateInit2(&stream_, kWindowBits);
    initialised_ = code == Z_OK;
    return code;
  }
  z_stream& get() { return stream_; }

 private:
  enum class Direction { deflating, inflating };

  Direction direction_ = Direction::deflating;
  z_stream stream_{};
  bool initialised_ = false;
};

// The step messages the same faults map to in either operation.
struct Messages {
  std::string_view createStreamsFailed;
  std::string_view loadFailed;
  std::string_view workFailed;
  std::string_view saveFailed;
};

// Opens the files and keeps the output's fate: an output opened by a failing operation is
// dropped and discarded.
class Files {
 public:
  Files(const StreamFiles& files, const Messages& messages) : files_(files), messages_(messages) {}
  ~Files() {
    if (!output_) return;
    output_.reset();
    if (files_.discardOutput) files_.discardOutput();
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  void openInput() {
    try {
      input_ = files_.openInput ? files_.openInput() : nullptr;
    } catch (const std::runtime_error& error) {
      throw StepFailure(messages_.loadFailed, error.what());
    }
    if (!input_) throw StepFailure(messages_.loadFailed, "the input cannot be opened");
  }

  std::size_t read(char* buffer, std::size_t size) {
    try {
      return input_->read(buffer, size);
    } catch (const std::runtime_error& error) {
      throw StepFailure(messages_.loadFailed, error.what());
    }
  }

  void write(const char* data, std::size_t size) {
    openOutput();
    try {
      output_->write(data, size);
    } catch (const std::runtime_error& error) {
      throw StepFailure(messages_.saveFailed, error.what());
    }
  }

  // Closes the output, creating it first when nothing was written to it; the operation has
  // succeeded once this returns.
  void closeOutput() {
    openOutput();
    try {
      output_->close();
    } catch (const std::runtime_error& error) {
      throw StepFailure(messages_.saveFailed, error.what());
    }
    output_.reset();
  }

 private:
  void openOutput() {
    if (output_) return;
    try {
      output_ = files_.openOutput ? files_.openOutput() : nullptr;
    } catch (const std::runtime_error& error) {
      throw StepFailure(messages_.saveFailed, error.what());
    }
    if (!output_) throw StepFailure(messages_.saveFailed, "the output cannot be created");
  }

  const StreamFiles& files_;
  const Messages& messages_;
  std::unique_ptr<ByteReader> input_;
  std::unique_ptr<ByteWriter> output_;
};

void announce(StreamProgress& progress, std::string_view stepText) {
  progress.showStep(stepText);
  progress.processPendingMessages();
}

void showProgress(StreamProgress& progress, std::uint64_t position, std::uint64_t maximum) {
  progress.showProgress(position, maximum);
  progress.processPendingMessages();
}

// A block buffer, not cleared: every byte is written before it is read.
std::unique_ptr<char[]> allocateBuffer(std::string_view failureMessage) {
  try {
    return std::make_unique_for_overwrite<char[]>(kStreamBufferBytes);
  } catch (const std::bad_alloc&) {
    throw StepFailure(failureMessage, "out of memory for the stream buffers");
  }
}

const Messages kCompressMessages{compress_step::kCreateStreamsFailed, compress_step::kLoadSourceFailed,
                                 compress_step::kCompressFailed, compress_step::kSaveFailed};
const Messages kDecompressMessages{decompress_step::kCreateStreamsFailed, decompress_step::kLoadFileFailed,
                                   decompress_step::kExtractFailed, decompress_step::kSaveFailed};

// Runs deflate over what is in the stream's input and writes every output buffer it fills;
// with Z_FINISH, until the stream is complete.
void deflateInto(ZlibStream& zlib, char* output, Files& files, int flush) {
  z_stream& stream = zlib.get();
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(output);
    stream.avail_out = static_cast<uInt>(kStreamBufferBytes);
    const int code = deflate(&stream, flush);
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
      throw StepFailure(compress_step::kCompressFailed, zlibReason("deflate", code, stream));
    }
    const std::size_t produced = kStreamBufferBytes - stream.avail_out;
    if (produced > 0) files.write(output, produced);
    if (flush == Z_FINISH ? code == Z_STREAM_END : stream.avail_out != 0) return;
  }
}

}  // namespace

StreamResult compressFile(const StreamFiles& streamFiles, CompressionLevel compressionLevel,
                          StreamProgress& progress) {
  try {
    announce(progress, compress_step::kCreateStreams);
    const std::optional<int> level = zlibLevel(compressionLevel);
    if (!level) {
      throw StepFailure(compress_step::kCreateStreamsFailed,
                        "unknown compression level " +
                            std::to_string(static_cast<int>(compressionLevel)));
    }
    const std::unique_ptr<char[]> input = allocateBuffer(compress_step::kCreateStreamsFailed);
    const std::unique_ptr<char[]> output = allocateBuffer(compress_step::kCreateStreamsFailed);
    ZlibStream zlib;
    if (const int code = zlib.initialiseDeflate(*level); code != Z_OK) {
      throw StepFailure(compress_step::kCreateStreamsFailed, zlibReason("deflateInit2", code, zlib.get()));
    }
    Files files(streamFiles, kCompressMessages);

    announce(progress, compress_step::kLoadSource);
    files.openInput();
    showProgress(progress, 0, streamFiles.inputSize);

    announce(progress, compress_step::kCompress);
    std::uint64_t bytesRead = 0;
    while (const std::size_t count = files.read(input.get(), kStreamBufferBytes)) {
      bytesRead += count;
      zlib.get().next_in = reinterpret_cast<Bytef*>(input.get());
      zlib.get().avail_in = static_cast<uInt>(count);
      deflateInto(zlib, output.get(), files, Z_NO_FLUSH);
      showProgress(progress, bytesRead, streamFiles.inputSize);
    }
    deflateInto(zlib, output.get(), files, Z_FINISH);
    showProgress(progress, 1, 1);

    announce(progress, compress_step::kSave);
    files.closeOutput();
    return StreamResult{true, {}, {}};
  } catch (const StepFailure& failure) {
    return failure.result();
  }
}

StreamResult decompressFile(const StreamFiles& streamFiles, std::optional<std::uint64_t> expectedSize,
                            StreamProgress& progress) {
  try {
    announce(progress, decompress_step::kCreateStreams);
    const std::unique_ptr<char[]> input = allocateBuffer(decompress_step::kCreateStreamsFailed);
    const std::unique_ptr<char[]> output = allocateBuffer(decompress_step::kCreateStreamsFailed);
    ZlibStream zlib;
    if (const int code = zlib.initialiseInflate(); code != Z_OK) {
      throw StepFailure(decompress_step::kCreateStreamsFailed, zlibReason("inflateInit2", code, zlib.get()));
    }
    z_stream& stream = zlib.get();
    Files files(streamFiles, kDecompressMessages);

    announce(progress, decompress_step::kLoadFile);
    files.openInput();
    showProgress(progress, 0, streamFiles.inputSize);

    announce(progress, decompress_step::kExtract);
    const auto damaged = [](std::string reason) {
      return StepFailure(decompress_step::kExtractFailed, std::move(reason));
    };
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    bool inputEnded = false;
    bool streamEnded = false;
    while (!streamEnded) {
      if (stream.avail_in == 0 && !inputEnded) {
        const std::size_t count = files.read(input.get(), kStreamBufferBytes);
        bytesRead += count;
        inputEnded = count == 0;
        stream.next_in = reinterpret_cast<Bytef*>(input.get());
        stream.avail_in = static_cast<uInt>(count);
      }
      stream.next_out = reinterpret_cast<Bytef*>(output.get());
      stream.avail_out = static_cast<uInt>(kStreamBufferBytes);
      const int code = inflate(&stream, Z_NO_FLUSH);
      if (code == Z_STREAM_END) {
        streamEnded = true;
      } else if (code == Z_BUF_ERROR) {
        // No progress was possible: the input is used up (output space there always is).
        if (inputEnded) throw damaged("the stream ends before its end");
      } else if (code != Z_OK) {
        throw damaged(zlibReason("inflate", code, stream));
      }
      const std::size_t produced = kStreamBufferBytes - stream.avail_out;
      if (expectedSize && produced > *expectedSize - bytesWritten) {
        throw damaged("the stream holds more than the expected " + std::to_string(*expectedSize) + " bytes");
      }
      if (produced > 0) files.write(output.get(), produced);
      bytesWritten += produced;
      showProgress(progress, bytesRead - stream.avail_in, streamFiles.inputSize);
    }
    // Nothing may follow the stream in the file.
    if (stream.avail_in != 0 || (!inputEnded && files.read(input.get(), kStreamBufferBytes) != 0)) {
      throw damaged("bytes follow the end of the stream");
    }
    if (expectedSize && bytesWritten != *expectedSize) {
      throw damaged("the stream holds " + std::to_string(bytesWritten) + " bytes instead of the expected " +
                    std::to_string(*expectedSize));
    }
    showProgress(progress, 1, 1);

    announce(progress, decompress_step::kSave);
    files.closeOutput();
    return StreamResult{true, {}, {}};
  } catch (const StepFailure& failure) {
    return failure.result();
  }
}

}  // namespace qm::package
