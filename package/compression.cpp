#include "package/compression.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "package/block_deflate.h"

// Both operations stream: the input is read a block at a time and every block's output is
// written out as soon as it is ready, so memory stays flat whatever the size.
//
// Compression cuts the data into blocks that are deflated independently (see block_deflate.h),
// on as many threads as the machine has cores. The blocks are written in order, so the stream is
// the same bytes whatever the number of threads. Decompression is one inflate over the stream.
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

// Reads the next block into a job, with the last 32 KiB of the block before it (which is full,
// since only the input's end leaves a block short) as its dictionary.
void readBlock(Files& files, const CompressionJob* previous, CompressionJob& job) {
  job.dictionarySize = 0;
  if (previous) {
    const std::string_view before = previous->data().substr(previous->dataSize - kDeflateDictionaryBytes);
    std::memcpy(job.input.data(), before.data(), before.size());
    job.dictionarySize = before.size();
  }
  job.dataSize = 0;
  while (job.dataSize < kCompressionBlockBytes) {
    const std::size_t count =
        files.read(job.input.data() + job.dictionarySize + job.dataSize, kCompressionBlockBytes - job.dataSize);
    if (count == 0) break;
    job.dataSize += count;
  }
  job.last = false;
  job.done = false;
  job.failed = false;
}

std::size_t compressionThreads(std::size_t requested) {
  constexpr std::size_t kMostThreads = 64;
  if (requested == 0) requested = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(requested, 1, kMostThreads);
}

}  // namespace

StreamResult compressFile(const StreamFiles& streamFiles, CompressionLevel compressionLevel,
                          StreamProgress& progress, std::size_t threadCount) {
  try {
    announce(progress, compress_step::kCreateStreams);
    const std::optional<int> level = zlibLevel(compressionLevel);
    if (!level) {
      throw StepFailure(compress_step::kCreateStreamsFailed,
                        "unknown compression level " +
                            std::to_string(static_cast<int>(compressionLevel)));
    }
    const std::size_t threads = compressionThreads(threadCount);
    // Two blocks in flight per thread keep every thread busy while the finished ones are
    // written; two more are the block being read and the one read ahead to see the end.
    const std::size_t mostInFlight = 2 * threads;
    std::vector<CompressionJob> jobs(mostInFlight + 2);
    try {
      for (CompressionJob& job : jobs) job.input.resize(kDeflateDictionaryBytes + kCompressionBlockBytes);
    } catch (const std::bad_alloc&) {
      throw StepFailure(compress_step::kCreateStreamsFailed, "out of memory for the stream buffers");
    }
    BlockCompressor compressor(*level, threads);  // after the jobs: its workers end before they go
    Files files(streamFiles, kCompressMessages);

    announce(progress, compress_step::kLoadSource);
    files.openInput();
    showProgress(progress, 0, streamFiles.inputSize);

    announce(progress, compress_step::kCompress);
    std::vector<CompressionJob*> free;
    for (CompressionJob& job : jobs) free.push_back(&job);
    std::deque<CompressionJob*> inFlight;
    std::uint64_t bytesDone = 0;
    std::uint32_t adler = 1;  // of no data
    bool headerWritten = false;
    // Writes the oldest block in flight once it is deflated.
    const auto finishOldest = [&] {
      CompressionJob& job = *inFlight.front();
      compressor.waitFor(job, [&] { progress.processPendingMessages(); });
      inFlight.pop_front();
      if (job.failed) throw StepFailure(compress_step::kCompressFailed, job.reason);
      if (!headerWritten) {
        files.write(zlibHeader(*level));
        headerWritten = true;
      }
      files.write(job.output.bytes.data(), job.output.bytes.size());
      adler = combineAdler(adler, job.output.adler, job.dataSize);
      bytesDone += job.dataSize;
      free.push_back(&job);
      showProgress(progress, bytesDone, streamFiles.inputSize);
    };
    const auto takeFree = [&] {
      while (free.empty()) finishOldest();
      CompressionJob* job = free.back();
      free.pop_back();
      return job;
    };

    CompressionJob* current = takeFree();
    readBlock(files, nullptr, *current);
    for (;;) {
      CompressionJob* next = nullptr;
      if (current->dataSize == kCompressionBlockBytes) {
        next = takeFree();
        readBlock(files, current, *next);
        if (next->dataSize == 0) {
          free.push_back(next);
          next = nullptr;
        }
      }
      current->last = next == nullptr;
      while (inFlight.size() >= mostInFlight) finishOldest();
      compressor.submit(*current);
      inFlight.push_back(current);
      while (!inFlight.empty() && compressor.isDone(*inFlight.front())) finishOldest();
      if (!next) break;
      current = next;
    }
    while (!inFlight.empty()) finishOldest();
    files.write(zlibTrailer(adler));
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
