// Benchmark of the package data streams. Builds a corpus of a few hundred MB of mixed files
// (binary-like, text, random) in a temporary folder and prints, in one run, each figure as a
// ratio to its limit:
//   - Compress file at each level, on every core, against bare single-threaded zlib deflate of
//     the same bytes at the same level (limits: at least 1.5 at level 1, where reading and
//     writing weigh more, and 1.8 at the others on two cores; the same per core beyond), with
//     the compressed size within 0.5 % of zlib's;
//   - Decompress file plus cutting the files out against bare inflate of the same stream writing
//     the same files directly (limit: at least 0.8);
//   - peak memory (ru_maxrss) of compressing and of decompressing and cutting a 1 GiB stream,
//     each in a fresh process (limits: 16 MiB per compressing thread, 64 MiB to decompress).
// Times are the best of a few runs, since the machine is shared. The exit status is 1 when a
// figure misses its limit.
//
//   bench/package_bench [folder for the temporary files] [corpus MiB]

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/bench_harness.h"
#include "package/compression.h"
#include "package/data_file.h"

namespace {

using qm::bench::fail;
using qm::bench::label;
using qm::bench::peakMiBOfChild;
using qm::bench::secondsOf;

namespace fs = std::filesystem;
using qm::package::kStreamBufferBytes;

constexpr double kFastestLevelSpeedUpPerTwoCores = 1.5;
constexpr double kSpeedUpPerTwoCores = 1.8;
constexpr double kSizeLimitOverZlib = 1.005;
constexpr double kCompressPeakMiBPerThread = 16;
constexpr double kDecompressLimit = 0.8;
constexpr double kPeakMemoryLimitMiB = 64;
constexpr int kRuns = 3;

// Compress file's own choice: one thread per core.
std::size_t compressionThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

// --- Files on disk -------------------------------------------------------------------------------

class FileReader : public qm::ByteReader {
 public:
  explicit FileReader(const fs::path& path) : descriptor_(::open(path.c_str(), O_RDONLY)) {
    if (descriptor_ < 0) fail("open " + path.string());
  }
  ~FileReader() override { ::close(descriptor_); }
  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t count = ::read(descriptor_, buffer, size);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) fail("read");
    }
  }

 private:
  int descriptor_;
};

class FileWriter : public qm::ByteWriter {
 public:
  explicit FileWriter(const fs::path& path) : descriptor_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    if (descriptor_ < 0) fail("create " + path.string());
  }
  ~FileWriter() override {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  void write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t count = ::write(descriptor_, data, size);
      if (count < 0) {
        if (errno == EINTR) continue;
        fail("write");
      }
      data += count;
      size -= static_cast<std::size_t>(count);
    }
  }
  void close() override {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) fail("close");
  }

 private:
  int descriptor_;
};

std::string readWhole(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  FileReader reader(path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t count = reader.read(bytes.data() + done, bytes.size() - done);
    if (count == 0) throw std::runtime_error("short read of " + path.string());
    done += count;
  }
  return bytes;
}

// --- The corpus ----------------------------------------------------------------------------------

// Machine code and tables: instruction-like byte groups, small integers, zero padding, noise.
void appendBinaryLike(std::string& out, std::size_t size, std::mt19937& random) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    switch (random() % 10) {
      case 0:
        out.append(random() % 64, '\0');
        break;
      case 1:
      case 2:
        for (int index = 0; index < 16; ++index) {
          const std::uint32_t value = random() % 4096;
          out.append(reinterpret_cast<const char*>(&value), 4);
        }
        break;
      case 3:
        for (int index = 0; index < 32; ++index) out += static_cast<char>(random());
        break;
      case 4:
      case 5:
        // Code and data repeat: a span seen a little earlier.
        if (out.size() > 4096) {
          const std::size_t length = 16 + random() % 112;
          const std::size_t from = out.size() - 1024 - random() % 3072;
          for (std::size_t index = 0; index < length; ++index) out += out[from + index];
        }
        break;
      default:
        // Instructions: an opcode from a small set, then one to four operand bytes, mostly small.
        for (int index = 0; index < 24; ++index) {
          static const unsigned char opcodes[] = {0x48, 0x89, 0x8B, 0xE8, 0x83, 0xFF, 0x0F, 0x85, 0x74, 0xC3};
          out += static_cast<char>(opcodes[random() % sizeof opcodes]);
          for (unsigned operand = random() % 4 + 1; operand > 0; --operand) {
            const unsigned kind = random() % 10;
            out += static_cast<char>(kind < 5 ? 0 : kind < 8 ? random() % 8 : random() % 256);
          }
        }
    }
  }
  out.resize(end);
}

// Prose from a vocabulary of a few thousand made-up words, frequent ones more often.
void appendText(std::string& out, std::size_t size, std::mt19937& random) {
  static const std::vector<std::string> words = [] {
    static const char* const syllables[] = {"ка", "ло", "ми", "на", "ре", "то", "ус", "ан", "ов", "пр", "ст", "ни",
                                            "ta", "ri", "on", "el", "an", "in", "co", "de", "ex", "st", "ma", "er"};
    std::mt19937 wordRandom(866);
    std::vector<std::string> list;
    for (int index = 0; index < 4000; ++index) {
      std::string word;
      for (unsigned count = 1 + wordRandom() % 4; count > 0; --count) word += syllables[wordRandom() % 24];
      list.push_back(word);
    }
    return list;
  }();
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    const int wordsInLine = 6 + static_cast<int>(random() % 10);
    for (int index = 0; index < wordsInLine; ++index) {
      // The product of two uniform numbers leans towards the start of the list.
      const std::size_t pick = (random() % words.size()) * (random() % words.size()) / words.size();
      out += words[pick];
      out += index + 1 == wordsInLine ? (random() % 8 == 0 ? ".\r\n" : ",\r\n") : " ";
    }
  }
  out.resize(end);
}

void appendRandom(std::string& out, std::size_t size, std::mt19937& random) {
  const std::size_t start = out.size();
  out.resize(start + size);
  for (std::size_t index = start; index + 4 <= out.size(); index += 4) {
    const std::uint32_t value = random();
    std::memcpy(out.data() + index, &value, 4);
  }
}

struct Corpus {
  std::vector<fs::path> files;  // relative to the corpus folder
  std::vector<std::uint64_t> sizes;
  std::uint64_t totalBytes = 0;
};

// Writes the data file of a corpus, as packing does, and, when a folder is given, the corpus
// files themselves. Only one file is held in memory at a time.
Corpus makeCorpus(const std::optional<fs::path>& folder, const fs::path& dataFile, std::uint64_t targetBytes,
                  unsigned seed) {
  std::mt19937 random(seed);
  Corpus corpus;
  FileWriter data(dataFile);
  const char* const folders[] = {"bin", "doc", "media"};
  if (folder) {
    for (const char* name : folders) fs::create_directories(*folder / name);
  }
  // Bytes of each kind: 40 % binary-like, 30 % text, 30 % random; each file takes the kind that
  // is furthest behind its share.
  const double shares[3] = {0.4, 0.3, 0.3};
  std::uint64_t kindBytes[3] = {0, 0, 0};
  for (int index = 0; corpus.totalBytes < targetBytes; ++index) {
    std::string bytes;
    int kind = 0;
    for (int candidate = 1; candidate < 3; ++candidate) {
      if (kindBytes[candidate] - shares[candidate] * corpus.totalBytes < kindBytes[kind] - shares[kind] * corpus.totalBytes) {
        kind = candidate;
      }
    }
    // Sizes from a few KB to about 8 MB, most of them small.
    const std::size_t size = std::min<std::uint64_t>(
        targetBytes - corpus.totalBytes, (std::size_t{1} << (10 + random() % 14)) + random() % 4096);
    if (kind == 0) appendBinaryLike(bytes, size, random);
    if (kind == 1) appendText(bytes, size, random);
    if (kind == 2) appendRandom(bytes, size, random);
    const fs::path relative = fs::path(folders[kind]) / ("file" + std::to_string(index) + ".dat");
    if (folder) {
      FileWriter file(*folder / relative);
      file.write(bytes.data(), bytes.size());
      file.close();
    }
    data.write(bytes.data(), bytes.size());
    corpus.files.push_back(relative);
    corpus.sizes.push_back(size);
    corpus.totalBytes += size;
    kindBytes[kind] += size;
  }
  data.close();
  return corpus;
}

// --- Measurements --------------------------------------------------------------------------------

class NoProgress : public qm::package::StreamProgress {
 public:
  void showStep(std::string_view) override {}
  void showProgress(std::uint64_t, std::uint64_t) override {}
  void processPendingMessages() override {}
};

void prepareOutputFolder(const fs::path& folder) {
  fs::remove_all(folder);
  for (const char* name : {"bin", "doc", "media"}) fs::create_directories(folder / name);
}

// The best time of each side over a few runs, taken in turn, so that a burst of other work on
// the machine weighs on both alike.
// Each side's prepare runs before each of its runs, off the clock.
std::pair<double, double> bestOf(const std::function<void()>& ours, const std::function<void()>& bare,
                                 const std::function<void()>& prepareOurs = [] {},
                                 const std::function<void()>& prepareBare = [] {}) {
  double bestOurs = 1e300;
  double bestBare = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    prepareOurs();
    bestOurs = std::min(bestOurs, secondsOf(ours));
    prepareBare();
    bestBare = std::min(bestBare, secondsOf(bare));
  }
  return {bestOurs, bestBare};
}

qm::package::StreamFiles filesOf(const fs::path& input, const fs::path& output) {
  qm::package::StreamFiles files;
  files.openInput = [input] { return std::make_unique<FileReader>(input); };
  files.inputSize = fs::file_size(input);
  files.openOutput = [output] { return std::make_unique<FileWriter>(output); };
  files.discardOutput = [output] {
    std::error_code ignored;
    fs::remove(output, ignored);
  };
  return files;
}

void compressWithPackage(const fs::path& source, const fs::path& destination, qm::package::CompressionLevel level) {
  NoProgress progress;
  const auto result = qm::package::compressFile(filesOf(source, destination), level, progress);
  if (!result) throw std::runtime_error(result.message + ": " + result.reason);
}

// Plain zlib deflate of bytes already in memory, output counted and dropped.
std::uint64_t bareDeflate(const std::string& bytes, int zlibLevel) {
  z_stream stream{};
  if (deflateInit2(&stream, zlibLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::vector<unsigned char> output(kStreamBufferBytes);
  std::uint64_t produced = 0;
  std::size_t offset = 0;
  int code = Z_OK;
  while (code != Z_STREAM_END) {
    const std::size_t chunk = std::min(bytes.size() - offset, kStreamBufferBytes);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
    stream.avail_in = static_cast<uInt>(chunk);
    offset += chunk;
    const int flush = offset == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      code = deflate(&stream, flush);
      produced += output.size() - stream.avail_out;
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return produced;
}

void decompressAndCutWithPackage(const fs::path& stream, const fs::path& temporary, const Corpus& corpus,
                                 const fs::path& outputFolder) {
  NoProgress progress;
  const auto result = qm::package::decompressFile(filesOf(stream, temporary), corpus.totalBytes, progress);
  if (!result) throw std::runtime_error(result.message + ": " + result.reason);
  FileReader data(temporary);
  qm::package::DataFileCutter cutter(data);
  for (std::size_t index = 0; index < corpus.files.size(); ++index) {
    FileWriter target(outputFolder / corpus.files[index]);
    const auto cut = cutter.copyNext(corpus.sizes[index], target);
    if (!cut.succeeded()) throw std::runtime_error("cut-out failed: " + cut.reason);
    target.close();
  }
  fs::remove(temporary);
}

// Plain zlib inflate of the stream file, writing each file's bytes straight into it.
void bareInflateIntoFiles(const fs::path& stream, const Corpus& corpus, const fs::path& outputFolder) {
  FileReader input(stream);
  z_stream zlib{};
  if (inflateInit2(&zlib, 15) != Z_OK) throw std::runtime_error("inflateInit2");
  std::vector<char> in(kStreamBufferBytes);
  std::vector<char> out(kStreamBufferBytes);
  std::size_t fileIndex = 0;
  std::uint64_t missing = corpus.sizes.empty() ? 0 : corpus.sizes[0];
  auto target = std::make_unique<FileWriter>(outputFolder / corpus.files[0]);
  int code = Z_OK;
  while (code != Z_STREAM_END) {
    if (zlib.avail_in == 0) {
      zlib.avail_in = static_cast<uInt>(input.read(in.data(), in.size()));
      zlib.next_in = reinterpret_cast<Bytef*>(in.data());
      if (zlib.avail_in == 0) throw std::runtime_error("stream ends early");
    }
    zlib.next_out = reinterpret_cast<Bytef*>(out.data());
    zlib.avail_out = static_cast<uInt>(out.size());
    code = inflate(&zlib, Z_NO_FLUSH);
    if (code != Z_OK && code != Z_STREAM_END) throw std::runtime_error("inflate");
    const char* produced = out.data();
    std::size_t count = out.size() - zlib.avail_out;
    while (count > 0) {
      while (missing == 0) {
        target->close();
        target = std::make_unique<FileWriter>(outputFolder / corpus.files[++fileIndex]);
        missing = corpus.sizes[fileIndex];
      }
      const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(count, missing));
      target->write(produced, part);
      produced += part;
      count -= part;
      missing -= part;
    }
  }
  target->close();
  inflateEnd(&zlib);
}


bool report(const std::string& what, double ours, double bare, double limit) {
  const double ratio = bare / ours;
  const bool passed = ratio >= limit;
  std::printf("%s ours %7.3f s  bare %7.3f s  ratio %.3f (limit >= %.1f) %s\n", label(what, 44).c_str(), ours, bare,
              ratio, limit, passed ? "ok" : "MISSED");
  return passed;
}

// --- Peak memory, each in a fresh process ----------------------------------------------------------

// Runs one side of the peak-memory measurement in this fresh process.
int runChild(const std::vector<std::string>& arguments) {
  if (arguments[1] == "--compress") {
    compressWithPackage(arguments[2], arguments[3], qm::package::CompressionLevel::Minimum);
    return 0;
  }
  // --decompress STREAM TEMPORARY OUTPUT_FOLDER SIZE FILE_COUNT: the data is cut into equal files.
  Corpus corpus;
  corpus.totalBytes = std::stoull(arguments[5]);
  const std::uint64_t count = std::stoull(arguments[6]);
  for (std::uint64_t index = 0; index < count; ++index) {
    corpus.files.push_back(fs::path("bin") / ("part" + std::to_string(index)));
    corpus.sizes.push_back(corpus.totalBytes / count + (index + 1 == count ? corpus.totalBytes % count : 0));
  }
  decompressAndCutWithPackage(arguments[2], arguments[3], corpus, arguments[4]);
  return 0;
}

// Peak memory over a 1 GiB stream of mixed data. Runs first, while this process is still small:
// a child starts as a copy of it, and what the copy holds counts in the child's peak too.
bool measurePeakMemory(const fs::path& work) {
  constexpr std::uint64_t kGiB = 1ull << 30;
  const fs::path bigData = work / "big.setup.pak.temp.source";
  const fs::path bigStream = work / "big.setup.pak";
  const fs::path outputFolder = work / "installed-big";
  makeCorpus(std::nullopt, bigData, kGiB, 1999);
  const std::string self = "package_bench";
  const double compressPeak = peakMiBOfChild({self, "--compress", bigData.string(), bigStream.string()});
  fs::remove(bigData);
  prepareOutputFolder(outputFolder);
  const double decompressPeak =
      peakMiBOfChild({self, "--decompress", bigStream.string(), (work / "setup.pak.temp").string(),
                      outputFolder.string(), std::to_string(kGiB), "1000"});
  fs::remove_all(outputFolder);
  fs::remove(bigStream);
  const double compressLimit = kCompressPeakMiBPerThread * compressionThreads();
  bool passed = true;
  for (const auto& [what, peak, limit] :
       {std::tuple{"peak memory, compress 1 GiB", compressPeak, compressLimit},
        std::tuple{"peak memory, decompress + cut-out 1 GiB", decompressPeak, kPeakMemoryLimitMiB}}) {
    const bool ok = peak <= limit;
    passed &= ok;
    std::printf("%s %7.1f MiB  ratio %.3f of the limit %.0f MiB %s\n", label(what, 44).c_str(), peak, peak / limit,
                limit, ok ? "ok" : "MISSED");
  }
  std::printf("\n");
  return passed;
}

int run(const fs::path& work, std::uint64_t corpusBytes) {
  bool passed = measurePeakMemory(work);
  std::printf("compressing on %zu threads\n", compressionThreads());

  const fs::path corpusFolder = work / "corpus";
  const fs::path dataFile = work / "setup.pak.temp.source";
  std::printf("building a corpus of %.0f MiB in %s\n", corpusBytes / 1048576.0, work.c_str());
  const Corpus corpus = makeCorpus(corpusFolder, dataFile, corpusBytes, 1251);
  std::printf("%zu files, %.1f MiB\n\n", corpus.files.size(), corpus.totalBytes / 1048576.0);

  // Compression at each level.
  const std::string bytes = readWhole(dataFile);
  using qm::package::CompressionLevel;
  for (const CompressionLevel level : {CompressionLevel::Minimum, CompressionLevel::Medium, CompressionLevel::Maximum}) {
    const std::string levelNumber = std::to_string(static_cast<int>(level));
    const fs::path stream = work / ("setup.pak." + levelNumber);
    const int zlibLevel = *qm::package::zlibLevel(level);
    std::uint64_t bareSize = 0;
    const auto [ours, bare] = bestOf([&] { compressWithPackage(dataFile, stream, level); },
                                     [&] { bareSize = bareDeflate(bytes, zlibLevel); });
    const std::uint64_t oursSize = fs::file_size(stream);
    const std::string name(qm::package::compressionLevelName(level));
    // The speed-up a level must reach on this machine's cores: the two-core figure, and
    // proportionally more beyond two cores.
    const double perTwoCores = zlibLevel == 1 ? kFastestLevelSpeedUpPerTwoCores : kSpeedUpPerTwoCores;
    const double limit = std::max(1.0, perTwoCores * std::min<double>(compressionThreads(), 64) / 2);
    passed &= report("compress, level " + levelNumber + " (" + name + ")", ours, bare, limit);
    const bool sizeOk = oursSize <= bareSize * kSizeLimitOverZlib;
    passed &= sizeOk;
    std::printf("%s %.1f MiB -> ours %.2f MiB, zlib %.2f MiB, ratio %.4f (limit <= %.3f) %s\n",
                label("", 44).c_str(), corpus.totalBytes / 1048576.0, oursSize / 1048576.0,
                bareSize / 1048576.0, static_cast<double>(oursSize) / bareSize, kSizeLimitOverZlib,
                sizeOk ? "ok" : "MISSED");
  }

  // Decompression and cut-out of the default level's stream.
  const fs::path stream = work / "setup.pak.2";
  const fs::path oursFolder = work / "installed-ours";
  const fs::path bareFolder = work / "installed-bare";
  // Each side writes into a folder emptied before its clock starts.
  const auto [ours, bare] = bestOf(
      [&] {
        decompressAndCutWithPackage(stream, work / "setup.pak.temp", corpus, oursFolder);
      },
      [&] {
        bareInflateIntoFiles(stream, corpus, bareFolder);
      },
      [&] { prepareOutputFolder(oursFolder); }, [&] { prepareOutputFolder(bareFolder); });
  for (std::size_t index = 0; index < corpus.files.size(); index += 7) {
    if (readWhole(oursFolder / corpus.files[index]) != readWhole(corpusFolder / corpus.files[index])) {
      throw std::runtime_error("cut-out gave a different " + corpus.files[index].string());
    }
  }
  passed &= report("decompress + cut-out (level 2 stream)", ours, bare, kDecompressLimit);
  return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::benchmarkMain(argc, argv, "package_bench", 300, run, runChild);
}
