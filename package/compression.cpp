#include "package/compression.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "package/block_deflate.h"
#include "package/lzma2_stream.h"

// Every operation streams: the input is read or written a block at a time and every block's
// output is written out as soon as it is ready, so memory stays flat whatever the size.
//
// zlib compression cuts the data into blocks that are deflated independently (see
// block_deflate.h), on as many threads as the machine has cores. The blocks are written in order,
// so the stream is the same bytes whatever the number of threads. Its decompression is one
// inflate over the stream. LZMA2 leaves its threads to liblzma (lzma2_stream.h).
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
  const std::string& reason() const { return reason_; }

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

  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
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

// One block of the data on its way through a deflater: the dictionary (the up to 32 KiB before
// the block) followed by the block itself, and the result.
struct CompressionJob {
  std::vector<char> input;  // dictionary, then data
  std::size_t dictionarySize = 0;
  std::size_t dataSize = 0;
  bool last = false;
  DeflatedBlock output;
  bool done = false;
  bool failed = false;
  std::string reason;

  std::string_view dictionary() const { return {input.data(), dictionarySize}; }
  std::string_view data() const { return {input.data() + dictionarySize, dataSize}; }
};

void runJob(BlockDeflater& deflater, CompressionJob& job) {
  try {
    job.failed = !deflater.deflateBlock(job.dictionary(), job.data(), job.last, job.output, job.reason);
  } catch (const std::bad_alloc&) {
    job.failed = true;
    job.reason = "out of memory for a compressed block";
  }
}

// Deflates the jobs handed to it in the order they come, on worker threads, or on the caller's
// thread when there is one thread. The destructor stops the workers after the block each is on.
class BlockCompressor {
 public:
  BlockCompressor(int level, std::size_t threads) {
    deflaters_.resize(threads);
    for (auto& deflater : deflaters_) {
      deflater = std::make_unique<BlockDeflater>();
      if (const int code = deflater->initialise(level); code != Z_OK) {
        throw StepFailure(compress_step::kCreateStreamsFailed, "deflateInit2 returned " + std::to_string(code));
      }
    }
    if (threads == 1) return;
    try {
      for (auto& deflater : deflaters_) {
        workers_.emplace_back([this, &deflater] { work(*deflater); });
      }
    } catch (const std::system_error& error) {
      stop();
      throw StepFailure(compress_step::kCreateStreamsFailed, error.what());
    }
  }
  ~BlockCompressor() { stop(); }
  BlockCompressor(const BlockCompressor&) = delete;
  BlockCompressor& operator=(const BlockCompressor&) = delete;

  std::size_t threads() const { return deflaters_.size(); }

  void submit(CompressionJob& job) {
    if (workers_.empty()) {
      runJob(*deflaters_.front(), job);
      job.done = true;
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(&job);
    }
    jobQueued_.notify_one();
  }

  bool isDone(const CompressionJob& job) {
    const std::lock_guard lock(mutex_);
    return job.done;
  }

  // Waits until the job is deflated, calling `whileWaiting` now and then meanwhile.
  void waitFor(const CompressionJob& job, const std::function<void()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    while (!job.done) {
      if (jobDone_.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout) {
        lock.unlock();
        whileWaiting();
        lock.lock();
      }
    }
  }

 private:
  void work(BlockDeflater& deflater) {
    std::unique_lock lock(mutex_);
    for (;;) {
      jobQueued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      CompressionJob& job = *queue_.front();
      queue_.pop_front();
      lock.unlock();
      runJob(deflater, job);
      lock.lock();
      job.done = true;
      jobDone_.notify_all();
    }
  }

  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    jobQueued_.notify_all();
    for (auto& worker : workers_) worker.join();
    workers_.clear();
  }

  std::vector<std::unique_ptr<BlockDeflater>> deflaters_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable jobQueued_;
  std::condition_variable jobDone_;
  std::deque<CompressionJob*> queue_;
  bool stopping_ = false;
};

std::size_t compressionThreads(std::size_t requested) {
  constexpr std::size_t kMostThreads = 64;
  if (requested == 0) requested = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(requested, 1, kMostThreads);
}

// The zlib levels: blocks are filled as the data is written, deflated on the threads and written
// out in order. A full block waits until more data comes, because only then is it known not to
// be the last, which ends the deflate stream.
class ZlibCompressor final : public DataCompressor {
 public:
  ZlibCompressor(int level, ByteWriter& output, std::function<void()> whileWaiting, std::size_t threads)
      : level_(level), output_(output), whileWaiting_(std::move(whileWaiting)) {
    // Two blocks in flight per thread keep every thread busy while the finished ones are
    // written; two more are the block being filled and the full one waiting for the next byte.
    mostInFlight_ = 2 * threads;
    try {
      jobs_.resize(mostInFlight_ + 2);
      for (CompressionJob& job : jobs_) job.input.resize(kDeflateDictionaryBytes + kCompressionBlockBytes);
    } catch (const std::bad_alloc&) {
      throw CodecFailure("out of memory for the stream buffers");
    }
    for (CompressionJob& job : jobs_) free_.push_back(&job);
    try {
      compressor_.emplace(level, threads);  // after the jobs: its workers end before they go
    } catch (const StepFailure& failure) {
      throw CodecFailure(failure.reason());
    }
  }

  void write(const char* data, std::size_t size) override {
    while (size > 0) {
      if (!filling_) {
        filling_ = takeFree();
        startBlock(*filling_, nullptr);
      } else if (filling_->dataSize == kCompressionBlockBytes) {
        // More data: the full block is not the last one.
        CompressionJob* next = takeFree();
        startBlock(*next, filling_);
        submit(*filling_, false);
        filling_ = next;
      }
      const std::size_t count = std::min(size, kCompressionBlockBytes - filling_->dataSize);
      std::memcpy(filling_->input.data() + filling_->dictionarySize + filling_->dataSize, data, count);
      filling_->dataSize += count;
      data += count;
      size -= count;
    }
  }

  void close() override {
    if (!filling_) {
      filling_ = takeFree();
      startBlock(*filling_, nullptr);
    }
    submit(*filling_, true);
    filling_ = nullptr;
    while (!inFlight_.empty()) finishOldest();
    const std::string trailer = zlibTrailer(adler_);
    output_.write(trailer.data(), trailer.size());
  }

  std::uint64_t bytesDone() const override { return bytesDone_; }

 private:
  // A job for the next block, its dictionary the last 32 KiB of the full block before it.
  static void startBlock(CompressionJob& job, const CompressionJob* previous) {
    job.dictionarySize = 0;
    if (previous) {
      const std::string_view before = previous->data().substr(previous->dataSize - kDeflateDictionaryBytes);
      std::memcpy(job.input.data(), before.data(), before.size());
      job.dictionarySize = before.size();
    }
    job.dataSize = 0;
    job.last = false;
    job.done = false;
    job.failed = false;
  }

  void submit(CompressionJob& job, bool last) {
    job.last = last;
    while (inFlight_.size() >= mostInFlight_) finishOldest();
    compressor_->submit(job);
    inFlight_.push_back(&job);
    while (!inFlight_.empty() && compressor_->isDone(*inFlight_.front())) finishOldest();
  }

  CompressionJob* takeFree() {
    while (free_.empty()) finishOldest();
    CompressionJob* job = free_.back();
    free_.pop_back();
    return job;
  }

  // Writes the oldest block in flight once it is deflated.
  void finishOldest() {
    CompressionJob& job = *inFlight_.front();
    compressor_->waitFor(job, [this] {
      if (whileWaiting_) whileWaiting_();
    });
    inFlight_.pop_front();
    if (job.failed) throw CodecFailure(job.reason);
    if (!headerWritten_) {
      const std::string header = zlibHeader(level_);
      output_.write(header.data(), header.size());
      headerWritten_ = true;
    }
    output_.write(job.output.bytes.data(), job.output.bytes.size());
    adler_ = combineAdler(adler_, job.output.adler, job.dataSize);
    bytesDone_ += job.dataSize;
    free_.push_back(&job);
  }

  int level_;
  ByteWriter& output_;
  std::function<void()> whileWaiting_;
  std::size_t mostInFlight_ = 0;
  std::vector<CompressionJob> jobs_;
  std::optional<BlockCompressor> compressor_;
  std::vector<CompressionJob*> free_;
  std::deque<CompressionJob*> inFlight_;
  CompressionJob* filling_ = nullptr;
  std::uint64_t bytesDone_ = 0;
  std::uint32_t adler_ = 1;  // of no data
  bool headerWritten_ = false;
};

// "Ультра": one xz stream written through liblzma's threads.
class Lzma2Compressor final : public DataCompressor {
 public:
  Lzma2Compressor(ByteWriter& output, std::function<void()> whileWaiting, std::size_t threads,
                  std::size_t blockBytes)
      : encoder_(threads, blockBytes) {
    io_.emit = [&output](const char* data, std::size_t size) { output.write(data, size); };
    io_.whileWaiting = std::move(whileWaiting);
  }
  void write(const char* data, std::size_t size) override { encoder_.write({data, size}, io_); }
  void close() override { encoder_.finish(io_); }
  std::uint64_t bytesDone() const override { return encoder_.bytesTakenIn(); }

 private:
  Lzma2Encoder encoder_;
  Lzma2Io io_;
};

// Hands the compressed bytes to the operation's output file, which is opened when the first of
// them is ready.
class FilesOutput final : public ByteWriter {
 public:
  explicit FilesOutput(Files& files) : files_(files) {}
  void write(const char* data, std::size_t size) override { files_.write(data, size); }
  void close() override {}

 private:
  Files& files_;
};

}  // namespace

std::unique_ptr<DataCompressor> DataCompressor::create(CompressionLevel level, ByteWriter& output,
                                                       std::function<void()> whileWaiting,
                                                       std::size_t threads, std::size_t lzma2BlockBytes) {
  const std::size_t threadCount = compressionThreads(threads);
  try {
    // "Нет" has zlib's level 0, which the packer never asks for but a zlib stream can hold.
    if (const std::optional<int> zlib = zlibLevel(level)) {
      return std::make_unique<ZlibCompressor>(*zlib, output, std::move(whileWaiting), threadCount);
    }
    if (dataCodecOf(level) == DataCodec::lzma2) {
      return std::make_unique<Lzma2Compressor>(output, std::move(whileWaiting), threadCount, lzma2BlockBytes);
    }
  } catch (const std::bad_alloc&) {
    throw CodecFailure("out of memory for the compressor");
  }
  throw CodecFailure("no compression at level " + std::to_string(static_cast<int>(level)));
}

StreamResult compressFile(const StreamFiles& streamFiles, CompressionLevel compressionLevel,
                          StreamProgress& progress, std::size_t threadCount) {
  try {
    announce(progress, compress_step::kCreateStreams);
    const std::unique_ptr<char[]> buffer = allocateBuffer(compress_step::kCreateStreamsFailed);
    Files files(streamFiles, kCompressMessages);
    FilesOutput output(files);
    std::unique_ptr<DataCompressor> compressor;
    try {
      compressor = DataCompressor::create(compressionLevel, output, [&progress] { progress.processPendingMessages(); },
                                          threadCount);
    } catch (const CodecFailure& failure) {
      throw StepFailure(compress_step::kCreateStreamsFailed, failure.what());
    }

    announce(progress, compress_step::kLoadSource);
    files.openInput();
    showProgress(progress, 0, streamFiles.inputSize);

    announce(progress, compress_step::kCompress);
    try {
      while (const std::size_t count = files.read(buffer.get(), kStreamBufferBytes)) {
        compressor->write(buffer.get(), count);
        showProgress(progress, compressor->bytesDone(), streamFiles.inputSize);
      }
      compressor->close();
    } catch (const CodecFailure& failure) {
      throw StepFailure(compress_step::kCompressFailed, failure.what());
    }
    showProgress(progress, compressor->bytesDone(), streamFiles.inputSize);
    compressor.reset();
    showProgress(progress, 1, 1);

    announce(progress, compress_step::kSave);
    files.closeOutput();
    return StreamResult{true, {}, {}};
  } catch (const StepFailure& failure) {
    return failure.result();
  }
}

namespace {

// Decodes with zlib into the output; throws the extraction step's failure for a damaged stream.
class ZlibDecoding {
 public:
  ZlibDecoding() {
    if (const int code = zlib_.initialiseInflate(); code != Z_OK) {
      throw StepFailure(decompress_step::kCreateStreamsFailed, zlibReason("inflateInit2", code, zlib_.get()));
    }
  }

  // One step over the input, which keeps what is not yet used. True once the stream ended.
  bool decode(std::string_view& input, bool inputEnded, char* output, std::size_t& produced) {
    z_stream& stream = zlib_.get();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output);
    stream.avail_out = static_cast<uInt>(kStreamBufferBytes);
    const int code = inflate(&stream, Z_NO_FLUSH);
    input.remove_prefix(input.size() - stream.avail_in);
    produced = kStreamBufferBytes - stream.avail_out;
    if (code == Z_STREAM_END) return true;
    if (code == Z_BUF_ERROR) {
      // No progress was possible: the input is used up (output space there always is).
      if (inputEnded) throw StepFailure(decompress_step::kExtractFailed, "the stream ends before its end");
      return false;
    }
    if (code != Z_OK) throw StepFailure(decompress_step::kExtractFailed, zlibReason("inflate", code, stream));
    return false;
  }

 private:
  ZlibStream zlib_;
};

class Lzma2Decoding {
 public:
  Lzma2Decoding() try : decoder_(compressionThreads(0), kLzma2DecoderMemoryLimit) {
  } catch (const CodecFailure& failure) {
    throw StepFailure(decompress_step::kCreateStreamsFailed, failure.what());
  }

  bool decode(std::string_view& input, bool inputEnded, char* output, std::size_t& produced) {
    std::string reason;
    switch (decoder_.decode(input, inputEnded, output, kStreamBufferBytes, produced, reason)) {
      case Lzma2Step::ended:
        return true;
      case Lzma2Step::more:
        return false;
      case Lzma2Step::damaged:
        break;
    }
    throw StepFailure(decompress_step::kExtractFailed, reason);
  }

 private:
  Lzma2Decoder decoder_;
};

template <typename Decoding>
void extract(Decoding& decoding, Files& files, char* input, char* output,
             std::optional<std::uint64_t> expectedSize, std::uint64_t inputSize, StreamProgress& progress) {
  const auto damaged = [](std::string reason) {
    return StepFailure(decompress_step::kExtractFailed, std::move(reason));
  };
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesWritten = 0;
  bool inputEnded = false;
  bool streamEnded = false;
  std::string_view pending;
  while (!streamEnded) {
    if (pending.empty() && !inputEnded) {
      const std::size_t count = files.read(input, kStreamBufferBytes);
      bytesRead += count;
      inputEnded = count == 0;
      pending = std::string_view(input, count);
    }
    std::size_t produced = 0;
    streamEnded = decoding.decode(pending, inputEnded, output, produced);
    if (expectedSize && produced > *expectedSize - bytesWritten) {
      throw damaged("the stream holds more than the expected " + std::to_string(*expectedSize) + " bytes");
    }
    if (produced > 0) files.write(output, produced);
    bytesWritten += produced;
    showProgress(progress, bytesRead - pending.size(), inputSize);
  }
  // Nothing may follow the stream in the file.
  if (!pending.empty() || (!inputEnded && files.read(input, kStreamBufferBytes) != 0)) {
    throw damaged("bytes follow the end of the stream");
  }
  if (expectedSize && bytesWritten != *expectedSize) {
    throw damaged("the stream holds " + std::to_string(bytesWritten) + " bytes instead of the expected " +
                  std::to_string(*expectedSize));
  }
}

}  // namespace

StreamResult decompressFile(const StreamFiles& streamFiles, std::optional<std::uint64_t> expectedSize,
                            StreamProgress& progress, DataCodec codec) {
  try {
    announce(progress, decompress_step::kCreateStreams);
    const std::unique_ptr<char[]> input = allocateBuffer(decompress_step::kCreateStreamsFailed);
    const std::unique_ptr<char[]> output = allocateBuffer(decompress_step::kCreateStreamsFailed);
    std::optional<ZlibDecoding> zlib;
    std::optional<Lzma2Decoding> lzma2;
    if (codec == DataCodec::lzma2) {
      lzma2.emplace();
    } else {
      zlib.emplace();
    }
    Files files(streamFiles, kDecompressMessages);

    announce(progress, decompress_step::kLoadFile);
    files.openInput();
    showProgress(progress, 0, streamFiles.inputSize);

    announce(progress, decompress_step::kExtract);
    if (lzma2) {
      extract(*lzma2, files, input.get(), output.get(), expectedSize, streamFiles.inputSize, progress);
    } else {
      extract(*zlib, files, input.get(), output.get(), expectedSize, streamFiles.inputSize, progress);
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
