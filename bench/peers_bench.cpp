// Packing a corpus of real files at each compression level, ours against its peers, each a
// whole process timed from start to end with its peak resident memory:
//   - ours: the quillmaker-pack command on a project holding the corpus, compressing on every core;
//   - zlib: a bare single-threaded zlib deflate of the same files, one after the other, into one
//     stream (this program, run again as a child) — the base of the ratios;
//   - pigz: the same bytes through pigz on every core, in zlib's format;
//   - NSIS: makensis with its zlib compressor in solid mode (one level only, shown at level 9),
//     and with LZMA in solid mode, the peer of "Ультра";
//   - xz: "xz -9" of the same bytes on one thread, and "xz -d" of that stream on one thread, the
//     peer of the setup program's unpacking of "Ультра" (package::decompressFile, run here as a
//     child: the code the setup program runs at start).
// Limits, at the zlib levels, against bare zlib at the same level: at least 1.5 times as fast at
// level 1, where reading and writing weigh more, and 1.8 times at levels 6 and 9 on two cores;
// the compressed size within 0.5 % of zlib's; peak memory at most 16 MiB per compressing thread;
// and the whole packing at least as fast as pigz. At "Ультра": the whole package no larger than
// makensis's solid LZMA installer, packing in at most half its time, unpacking at least 1.5 times
// as fast as "xz -d", peak memory at most 512 MiB packing on two threads and 128 MiB unpacking.
// Duplicates: the corpus packed twice over (every file in two folders) at level 1 makes a package
// within 1 % of the corpus once. Each time is the best of a few runs, the sides taken in turn.
// The exit status is 1 when a figure misses its limit, 2 when the benchmark fails. A peer that is
// not installed is left out of the table, and a limit measured against it is printed as not
// measured; QM_BENCH_WITHOUT_MAKENSIS=1 leaves makensis out even when it is installed.
//
//   bench/peers_bench <corpus folder> <work folder> <quillmaker-pack> <setup.exe> [runs]

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_harness.h"
#include "editor/editor.h"
#include "editor/folder_commands.h"
#include "editor/windowless_editor_ui.h"
#include "package/installation_settings.h"
#include "package/compression.h"
#include "platform/file_streams.h"
#include "platform/posix/posix_system.h"

namespace {

namespace fs = std::filesystem;
using qm::bench::fail;
using qm::bench::label;

constexpr double kFastestLevelSpeedUpPerTwoCores = 1.5;
constexpr double kSpeedUpPerTwoCores = 1.8;
constexpr double kSizeLimitOverZlib = 1.005;
constexpr double kPeakMiBPerThread = 16;
constexpr double kWholePackingAgainstPigz = 1.0;
constexpr double kUltraSizeAgainstNsis = 1.0;
constexpr double kUltraTimeAgainstNsis = 0.5;
constexpr double kUltraUnpackAgainstXz = 1.5;
constexpr double kUltraPackingPeakMiBOnTwoThreads = 512;
constexpr double kUltraUnpackingPeakMiB = 128;
constexpr double kTwiceOverOnce = 1.01;
constexpr std::size_t kBufferBytes = 256 * 1024;

struct Level {
  int zlibLevel;
  qm::package::CompressionLevel level;
};
const Level kLevels[] = {{1, qm::package::CompressionLevel::Minimum},
                         {6, qm::package::CompressionLevel::Medium},
                         {9, qm::package::CompressionLevel::Maximum}};

struct Measure {
  double seconds = 1e300;
  double peakMiB = 0;
  std::uint64_t bytes = 0;
};

// Runs a command (argument 0 is looked up on PATH), its output thrown away.
Measure runProcess(const std::vector<std::string>& command) {
  const qm::bench::ProcessRun run = qm::bench::runProcess(command.front(), command, qm::bench::ProcessOutput::discarded);
  return {run.seconds, run.peakMiB, 0};
}

bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::string& text) {
  std::string result = "'";
  for (const char character : text) result += character == '\'' ? std::string("'\\''") : std::string(1, character);
  return result + "'";
}

// --- The corpus and its project ---------------------------------------------------------------

class SilentEditorUi final : public qm::editor::WindowlessEditorUi {
 public:
  void report(const std::string& text) override { throw std::runtime_error("editor: " + text); }
};

// Saves a project holding the corpus folder, added to the installation folder as "Добавить
// папку" adds it, once for each level, and returns its files in the order the packer writes
// them (folder by folder, each folder's entries in order), so that the peers compress the same
// bytes in the same sequence.
std::vector<fs::path> writeProjects(const fs::path& corpus, const fs::path& work) {
  qm::platform::PosixSystem system;
  SilentEditorUi ui;
  qm::editor::Editor editor(ui);
  const std::optional<std::string> corpusPath = system.windowsPathOf(fs::absolute(corpus).string());
  if (!corpusPath) throw std::runtime_error("no Windows path for " + corpus.string());
  qm::editor::Project& project = editor.project();
  if (!qm::editor::addDiskFolder(editor, system, *corpusPath, project.folderAt(2))) {
    throw std::runtime_error("the corpus could not be added to a project");
  }
  // A package must name a system it installs on.
  project.settings[qm::package::Setting::Flags] = qm::package::flagsText({qm::package::Flag::WindowsXp});
  const auto saveAt = [&](qm::package::CompressionLevel level, const std::string& name) {
    project.settings[qm::package::Setting::Compression] = std::string(qm::package::compressionLevelName(level));
    editor.saveProjectFile((work / name).string());
  };
  for (const Level& level : kLevels) saveAt(level.level, "level" + std::to_string(level.zlibLevel) + ".qmp");
  saveAt(qm::package::CompressionLevel::None, "level0.qmp");
  saveAt(qm::package::CompressionLevel::Ultra, "ultra.qmp");
  std::vector<fs::path> files;
  for (std::size_t index = 0; index < project.folderTree.nodeCount(); ++index) {
    for (const std::string& entry : project.folderTree.nodeAt(index)->items) {
      const std::optional<std::string> file = system.unixPathOf(entry);
      if (!file) throw std::runtime_error("no Unix path for " + entry);
      files.push_back(*file);
    }
  }
  return files;
}

// A project holding the corpus twice, in two folders of the installation folder, at level 1.
void writeTwiceProject(const fs::path& corpus, const fs::path& work) {
  qm::platform::PosixSystem system;
  SilentEditorUi ui;
  qm::editor::Editor editor(ui);
  const std::optional<std::string> corpusPath = system.windowsPathOf(fs::absolute(corpus).string());
  if (!corpusPath) throw std::runtime_error("no Windows path for " + corpus.string());
  qm::editor::Project& project = editor.project();
  qm::editor::Node& installFolder = project.folderAt(1);
  for (qm::editor::Node* copy : {&project.folderAt(2), &installFolder}) {
    if (!qm::editor::addDiskFolder(editor, system, *corpusPath, *copy)) {
      throw std::runtime_error("the corpus could not be added to a project");
    }
  }
  project.settings[qm::package::Setting::Flags] = qm::package::flagsText({qm::package::Flag::WindowsXp});
  project.settings[qm::package::Setting::Compression] =
      std::string(qm::package::compressionLevelName(qm::package::CompressionLevel::Minimum));
  editor.saveProjectFile((work / "twice.qmp").string());
}

void writeList(const std::vector<fs::path>& files, const fs::path& list) {
  std::ofstream out(list);
  for (const fs::path& file : files) out << file.string() << '\n';
  if (!out) fail("write " + list.string());
}

// --- Bare zlib, the base of the ratios (run as a child) ---------------------------------------

int deflateFiles(const std::string& listPath, int level, const std::string& outputPath) {
  std::ifstream list(listPath);
  std::FILE* output = std::fopen(outputPath.c_str(), "wb");
  if (!output) fail("create " + outputPath);
  z_stream stream{};
  if (deflateInit(&stream, level) != Z_OK) throw std::runtime_error("deflateInit");
  std::vector<unsigned char> in(kBufferBytes);
  std::vector<unsigned char> out(kBufferBytes);
  auto deflateBuffer = [&](std::size_t size, int flush) {
    stream.next_in = in.data();
    stream.avail_in = static_cast<uInt>(size);
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      if (deflate(&stream, flush) == Z_STREAM_ERROR) throw std::runtime_error("deflate");
      const std::size_t produced = out.size() - stream.avail_out;
      if (std::fwrite(out.data(), 1, produced, output) != produced) fail("write " + outputPath);
    } while (stream.avail_out == 0);
  };
  for (std::string file; std::getline(list, file);) {
    std::FILE* input = std::fopen(file.c_str(), "rb");
    if (!input) fail("open " + file);
    for (std::size_t count; (count = std::fread(in.data(), 1, in.size(), input)) > 0;) deflateBuffer(count, Z_NO_FLUSH);
    std::fclose(input);
  }
  deflateBuffer(0, Z_FINISH);
  deflateEnd(&stream);
  if (std::fclose(output) != 0) fail("close " + outputPath);
  return 0;
}

// --- The packer's compression step alone (run as a child) ---------------------------------------

class NoProgress final : public qm::package::StreamProgress {
 public:
  void showStep(std::string_view) override {}
  void showProgress(std::uint64_t, std::uint64_t) override {}
  void processPendingMessages() override {}
};

// Compresses the stored data file as packing does once the files are in it, on every core.
int compressDataFile(const std::string& input, int zlibLevel, const std::string& output) {
  qm::platform::PosixSystem system;
  const std::optional<std::string> inputPath = system.windowsPathOf(fs::absolute(input).string());
  const std::optional<std::string> outputPath = system.windowsPathOf(fs::absolute(output).string());
  if (!inputPath || !outputPath) throw std::runtime_error("no Windows path for the data file");
  qm::package::StreamFiles files;
  files.openInput = [&] { return qm::platform::openFileReader(system, *inputPath); };
  files.inputSize = fs::file_size(input);
  files.openOutput = [&] { return qm::platform::openFileWriter(system, *outputPath); };
  files.discardOutput = [&] { system.deleteFile(*outputPath); };
  const Level& level = *std::find_if(std::begin(kLevels), std::end(kLevels),
                                     [&](const Level& candidate) { return candidate.zlibLevel == zlibLevel; });
  NoProgress progress;
  const qm::package::StreamResult result = qm::package::compressFile(files, level.level, progress);
  if (!result) throw std::runtime_error(result.message + ": " + result.reason);
  return 0;
}

// Decompresses "Ультра"'s data file as the setup program does at start, on every core.
int decompressDataFile(const std::string& input, const std::string& output, std::uint64_t expectedSize) {
  qm::platform::PosixSystem system;
  const std::optional<std::string> inputPath = system.windowsPathOf(fs::absolute(input).string());
  const std::optional<std::string> outputPath = system.windowsPathOf(fs::absolute(output).string());
  if (!inputPath || !outputPath) throw std::runtime_error("no Windows path for the data file");
  qm::package::StreamFiles files;
  files.openInput = [&] { return qm::platform::openFileReader(system, *inputPath); };
  files.inputSize = fs::file_size(input);
  files.openOutput = [&] { return qm::platform::openFileWriter(system, *outputPath); };
  files.discardOutput = [&] { system.deleteFile(*outputPath); };
  NoProgress progress;
  const qm::package::StreamResult result =
      qm::package::decompressFile(files, expectedSize, progress, qm::package::DataCodec::lzma2);
  if (!result) throw std::runtime_error(result.message + ": " + result.reason);
  return 0;
}

// --- The report ---------------------------------------------------------------------------------

void printMeasure(const std::string& who, const Measure& measure) {
  std::printf("  %s %7.2f s  %9.2f MiB  %7.1f MiB\n", label(who, 42).c_str(), measure.seconds,
              static_cast<double>(measure.bytes) / 1048576.0, measure.peakMiB);
}

void printInformation(const std::string& what, double value) {
  std::printf("  %s %8.3f  (for information)\n", label(what, 42).c_str(), value);
}

bool printRatio(const std::string& what, double value, const char* relation, double limit) {
  const bool ok = std::string(relation) == ">=" ? value >= limit : value <= limit;
  std::printf("  %s %8.3f  limit %s %g  %s\n", label(what, 42).c_str(), value, relation, limit, ok ? "ok" : "MISSED");
  return ok;
}

// A limit whose peer did not run: neither held nor missed, and said so.
int notMeasured = 0;
void printNotMeasured(const std::string& what, const char* relation, double limit, const std::string& why) {
  std::printf("  %s %8s  limit %s %g  NOT MEASURED (%s)\n", label(what, 42).c_str(), "-", relation, limit, why.c_str());
  ++notMeasured;
}

std::uint64_t totalSizeOf(const fs::path& setupInfo) {
  std::ifstream in(setupInfo);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[summsize]=", 0) == 0) return std::stoull(line.substr(11));
  }
  throw std::runtime_error("no total size in " + setupInfo.string());
}

void writeNsisScript(const fs::path& script, const fs::path& corpus, const std::string& compressor,
                     const fs::path& installer) {
  std::ofstream out(script);
  out << "Unicode true\nSetCompressor /SOLID " << compressor << "\nOutFile \"" << installer.string()
      << "\"\nInstallDir \"$PROGRAMFILES\\Corpus\"\nRequestExecutionLevel user\nSection\n"
      << "SetOutPath \"$INSTDIR\"\nFile /r \"" << fs::absolute(corpus).string() << "/*\"\nSectionEnd\n";
  if (!out) fail("write " + script.string());
}

// The best of each side over the runs, the sides taken in turn, so that a burst of other work on
// the machine weighs on all of them alike.
struct LevelFigures {
  Measure ours;         // quillmaker-pack, the whole command
  Measure zlib;         // bare zlib over the same files
  Measure pigz;         // pigz over the same bytes
  Measure oursStep;     // the packer's compression step on the stored data file
  Measure zlibOfData;   // bare zlib on the stored data file
};

void keepBest(Measure& best, const Measure& candidate) {
  if (candidate.seconds < best.seconds) best = candidate;
}

std::uint64_t packageBytes(const fs::path& package) {
  return fs::file_size(package / "setup.pak") + fs::file_size(package / "setup.info");
}

// "Ультра" against makensis's solid LZMA and xz: the whole package, the packing's time and
// memory, and the unpacking of its data as the setup program does it against "xz -d".
bool runUltra(const fs::path& corpus, const fs::path& work, const std::string& packer, const std::string& setup,
              int runs, const fs::path& list, unsigned threads, bool haveNsis, bool haveXz) {
  const std::string thread = " (" + std::to_string(threads) + " threads)";
  const fs::path package = work / "package-ultra";
  const fs::path xzOutput = work / "corpus.xz";
  const fs::path unpacked = work / "unpacked";
  const fs::path nsisScript = work / "corpus-lzma.nsi";
  const fs::path nsisInstaller = work / "nsis-lzma-setup.exe";
  if (haveNsis) writeNsisScript(nsisScript, corpus, "lzma", nsisInstaller);
  Measure ours;
  Measure xz;
  Measure nsis;
  Measure unpack;
  Measure xzUnpack;
  for (int runIndex = 0; runIndex < runs; ++runIndex) {
    fs::remove_all(package);
    fs::create_directories(package);
    keepBest(ours, runProcess({packer, (work / "ultra.qmp").string(), package.string(), "--yes", "--setup", setup}));
    if (haveNsis) keepBest(nsis, runProcess({"makensis", "-V1", nsisScript.string()}));
    if (haveXz && runIndex == 0) {
      // Single-threaded "xz -9" takes about as long as everything else here together: once.
      xz = runProcess({"sh", "-c", "xargs -d '\\n' cat -- < " + quoted(list.string()) + " | xz -9 -T1 > " +
                                       quoted(xzOutput.string())});
    }
    keepBest(unpack, runProcess({fs::canonical("/proc/self/exe").string(), "--decompress", (package / "setup.pak").string(),
                                 unpacked.string(), std::to_string(totalSizeOf(package / "setup.info"))}));
    fs::remove(unpacked);
    if (haveXz) keepBest(xzUnpack, runProcess({"sh", "-c", "xz -d -T1 -c " + quoted(xzOutput.string()) + " > /dev/null"}));
  }
  ours.bytes = packageBytes(package);
  unpack.bytes = fs::file_size(package / "setup.pak");
  if (haveXz) {
    xz.bytes = fs::file_size(xzOutput);
    xzUnpack.bytes = xz.bytes;
  }
  if (haveNsis) nsis.bytes = fs::file_size(nsisInstaller);

  std::printf("\n%s      time         size  peak memory\n", label("level \"Ультра\"", 44).c_str());
  printMeasure("packing, quillmaker-pack" + thread + ", package", ours);
  if (haveNsis) printMeasure("packing, makensis (lzma, solid)", nsis);
  if (haveXz) printMeasure("packing, xz -9 (1 thread)", xz);
  printMeasure("unpack at start, ours" + thread, unpack);
  if (haveXz) printMeasure("unpack, xz -d of xz -9 (1 thread)", xzUnpack);
  bool passed = true;
  if (haveNsis) {
    passed &= printRatio("package size, ours against makensis", static_cast<double>(ours.bytes) / static_cast<double>(nsis.bytes),
                         "<=", kUltraSizeAgainstNsis);
    passed &= printRatio("packing time, ours against makensis", ours.seconds / nsis.seconds, "<=", kUltraTimeAgainstNsis);
  } else {
    printNotMeasured("package size, ours against makensis", "<=", kUltraSizeAgainstNsis, "no makensis");
    printNotMeasured("packing time, ours against makensis", "<=", kUltraTimeAgainstNsis, "no makensis");
  }
  if (haveXz) {
    passed &= printRatio("unpack speed, ours against xz -d", xzUnpack.seconds / unpack.seconds, ">=", kUltraUnpackAgainstXz);
    printInformation("size, ours against xz -9", static_cast<double>(ours.bytes) / static_cast<double>(xz.bytes));
    printInformation("packing speed, ours against xz -9", xz.seconds / ours.seconds);
  } else {
    printNotMeasured("unpack speed, ours against xz -d", ">=", kUltraUnpackAgainstXz, "no xz");
  }
  passed &= printRatio("peak memory packing, 2 threads (MiB)", ours.peakMiB * 2.0 / threads, "<=",
                       kUltraPackingPeakMiBOnTwoThreads);
  passed &= printRatio("peak memory unpacking (MiB)", unpack.peakMiB, "<=", kUltraUnpackingPeakMiB);
  fs::remove_all(package);
  fs::remove(xzOutput);
  fs::remove(nsisInstaller);
  return passed;
}

// Every file of the corpus twice against the corpus once, at level 1: the repeats are stored
// once, and only their records are added.
bool runTwice(const fs::path& corpus, const fs::path& work, const std::string& packer, const std::string& setup,
              int runs) {
  writeTwiceProject(corpus, work);
  const fs::path once = work / "package-once";
  const fs::path twice = work / "package-twice";
  Measure onceMeasure;
  Measure twiceMeasure;
  for (int runIndex = 0; runIndex < runs; ++runIndex) {
    for (const fs::path& package : {once, twice}) {
      fs::remove_all(package);
      fs::create_directories(package);
    }
    keepBest(onceMeasure, runProcess({packer, (work / "level1.qmp").string(), once.string(), "--yes", "--setup", setup}));
    keepBest(twiceMeasure, runProcess({packer, (work / "twice.qmp").string(), twice.string(), "--yes", "--setup", setup}));
  }
  onceMeasure.bytes = packageBytes(once);
  twiceMeasure.bytes = packageBytes(twice);
  std::printf("\n%s      time         size  peak memory\n", label("duplicates (level 1)", 44).c_str());
  printMeasure("packing the corpus once, package", onceMeasure);
  printMeasure("packing every file twice, package", twiceMeasure);
  const bool passed = printRatio("package, twice against once",
                                 static_cast<double>(twiceMeasure.bytes) / static_cast<double>(onceMeasure.bytes), "<=",
                                 kTwiceOverOnce);
  printInformation("data file, twice against once",
                   static_cast<double>(fs::file_size(twice / "setup.pak")) / static_cast<double>(fs::file_size(once / "setup.pak")));
  fs::remove_all(once);
  fs::remove_all(twice);
  return passed;
}

int run(const fs::path& corpus, const fs::path& work, const std::string& packer, const std::string& setup, int runs) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  fs::create_directories(work);
  const std::vector<fs::path> files = writeProjects(corpus, work);
  std::uint64_t corpusBytes = 0;
  for (const fs::path& file : files) corpusBytes += fs::file_size(file);
  std::printf("Packing %zu files, %.1f MiB (%s), on %u cores, best of %d runs\n", files.size(),
              static_cast<double>(corpusBytes) / 1048576.0, corpus.c_str(), threads, runs);
  const fs::path list = work / "files.txt";
  writeList(files, list);
  const std::string self = fs::canonical("/proc/self/exe").string();
  const bool havePigz = installed("pigz");
  const char* withoutMakensis = std::getenv("QM_BENCH_WITHOUT_MAKENSIS");
  const bool haveNsis = installed("makensis") && !(withoutMakensis && std::string(withoutMakensis) == "1");
  const bool haveXz = installed("xz");

  // The stored package's data file: what the compression step reads.
  const fs::path stored = work / "package0";
  fs::create_directories(stored);
  runProcess({packer, (work / "level0.qmp").string(), stored.string(), "--yes", "--setup", setup});
  const fs::path dataFile = stored / "setup.pak";
  const fs::path dataList = work / "data-file.txt";
  writeList({dataFile}, dataList);
  const std::string thread = " (" + std::to_string(threads) + " threads)";

  bool passed = true;
  for (const Level& level : kLevels) {
    const std::string number = std::to_string(level.zlibLevel);
    const fs::path package = work / ("package" + number);
    const fs::path output = work / "output.z";
    const fs::path pigzOutput = work / ("pigz" + number + ".z");
    LevelFigures best;
    std::uint64_t zlibBytes = 0;
    std::uint64_t zlibOfDataBytes = 0;
    std::uint64_t pigzBytes = 0;
    for (int runIndex = 0; runIndex < runs; ++runIndex) {
      fs::remove_all(package);
      fs::create_directories(package);
      keepBest(best.ours, runProcess({packer, (work / ("level" + number + ".qmp")).string(), package.string(), "--yes",
                                      "--setup", setup}));
      keepBest(best.zlib, runProcess({self, "--deflate", list.string(), number, output.string()}));
      zlibBytes = fs::file_size(output);
      if (havePigz) {
        keepBest(best.pigz, runProcess({"sh", "-c", "xargs -d '\\n' cat -- < " + quoted(list.string()) + " | pigz -z -" +
                                                        number + " -p " + std::to_string(threads) + " > " +
                                                        quoted(pigzOutput.string())}));
        pigzBytes = fs::file_size(pigzOutput);
      }
      keepBest(best.oursStep, runProcess({self, "--compress", dataFile.string(), number, output.string()}));
      keepBest(best.zlibOfData, runProcess({self, "--deflate", dataList.string(), number, output.string()}));
      zlibOfDataBytes = fs::file_size(output);
    }
    best.ours.bytes = fs::file_size(package / "setup.pak");
    best.zlib.bytes = zlibBytes;
    best.pigz.bytes = pigzBytes;
    best.oursStep.bytes = best.ours.bytes;
    best.zlibOfData.bytes = zlibOfDataBytes;

    const std::string heading = "level " + number + " (" + std::string(qm::package::compressionLevelName(level.level)) + ")";
    std::printf("\n%s      time         size  peak memory\n", label(heading, 44).c_str());
    printMeasure("packing, quillmaker-pack" + thread, best.ours);
    printMeasure("packing, bare zlib (1 thread)", best.zlib);
    if (havePigz) printMeasure("packing, pigz" + thread, best.pigz);
    printMeasure("compression step, ours" + thread, best.oursStep);
    printMeasure("compression step, bare zlib (1 thread)", best.zlibOfData);
    const double speedUpLimit =
        (level.zlibLevel == 1 ? kFastestLevelSpeedUpPerTwoCores : kSpeedUpPerTwoCores) * threads / 2.0;
    passed &= printRatio("compression, ours against zlib", best.zlibOfData.seconds / best.oursStep.seconds, ">=",
                         speedUpLimit);
    // Against zlib of the same data file: files stored once make ours smaller than zlib of every
    // file, which would hide what compressing in blocks costs.
    passed &= printRatio("size, ours against zlib", static_cast<double>(best.ours.bytes) /
                                                         static_cast<double>(zlibOfDataBytes),
                         "<=", kSizeLimitOverZlib);
    passed &= printRatio("peak memory per thread, ours (MiB)",
                         std::max(best.ours.peakMiB, best.oursStep.peakMiB) / threads, "<=", kPeakMiBPerThread);
    printInformation("whole packing, ours against zlib", best.zlib.seconds / best.ours.seconds);
    if (havePigz) {
      passed &= printRatio("whole packing, ours against pigz", best.pigz.seconds / best.ours.seconds, ">=",
                           kWholePackingAgainstPigz);
    } else {
      printNotMeasured("whole packing, ours against pigz", ">=", kWholePackingAgainstPigz, "no pigz");
    }
    fs::remove(output);
    fs::remove(pigzOutput);
  }

  passed &= runUltra(corpus, work, packer, setup, runs, list, threads, haveNsis, haveXz);
  passed &= runTwice(corpus, work, packer, setup, runs);

  if (haveNsis) {
    // Solid zlib: one stream over every file, as ours. makensis has no level for zlib, and it
    // stores files of equal content once.
    const fs::path script = work / "corpus.nsi";
    writeNsisScript(script, corpus, "zlib", work / "nsis-setup.exe");
    Measure nsis;
    for (int runIndex = 0; runIndex < runs; ++runIndex) keepBest(nsis, runProcess({"makensis", "-V1", script.string()}));
    nsis.bytes = fs::file_size(work / "nsis-setup.exe");
    fs::remove(work / "nsis-setup.exe");
    std::printf("\n%s      time         size  peak memory\n",
                label("NSIS 3 (makensis, zlib, solid; level 9 only)", 44).c_str());
    printMeasure("packing, makensis (1 thread)", nsis);
  }
  if (notMeasured > 0) std::printf("\n%d limit(s) NOT MEASURED: their peer did not run\n", notMeasured);
  return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    const std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.size() == 5 && arguments[1] == "--deflate") {
      return deflateFiles(arguments[2], std::stoi(arguments[3]), arguments[4]);
    }
    if (arguments.size() == 5 && arguments[1] == "--compress") {
      return compressDataFile(arguments[2], std::stoi(arguments[3]), arguments[4]);
    }
    if (arguments.size() == 5 && arguments[1] == "--decompress") {
      return decompressDataFile(arguments[2], arguments[3], std::stoull(arguments[4]));
    }
    if (arguments.size() != 5 && arguments.size() != 6) {
      std::fprintf(stderr, "usage: peers_bench <corpus folder> <work folder> <quillmaker-pack> <setup.exe> [runs]\n");
      return 2;
    }
    const int runs = arguments.size() == 6 ? std::stoi(arguments[5]) : 2;
    return run(arguments[1], arguments[2], arguments[3], arguments[4], std::max(1, runs));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "peers_bench: %s\n", error.what());
    return 2;
  }
}
