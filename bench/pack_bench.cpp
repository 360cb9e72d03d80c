// Benchmark of the Pack command on real files. Builds a corpus of a few hundred MB (many small
// and middle-sized files and one large one) in a temporary folder and prints, in one run, each
// figure as a ratio to its limit:
//   - packing stored (the whole command: setup.info, setup.pak through setup.pak.temp, setup.exe)
//     against a plain copy of the same files into one file with read/write and a 256 KiB buffer
//     (limit: at least 0.8);
//   - peak memory (ru_maxrss) of packing the corpus stored and at level 1, each in a fresh
//     process (limit: at most 64 MiB, well below the corpus' large file).
// Times are the best of seven runs taken in turn: the machine is shared, and writing hundreds of
// MB into the page cache costs more or less depending on what the cache holds at the moment.
// The exit status is 1 when a figure misses its limit.
//
// The command runs on a small System over POSIX files: "C:\" is the temporary folder, "\" the
// separator. Only the file operations the command uses are there; attributes are kept beside the
// files, as this file system has no hidden mark.
//
//   bench/pack_bench [folder for the temporary files] [corpus MiB]

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/packager/pack_command.h"
#include "editor/windowless_editor_ui.h"
#include "editor/shortcut_editor.h"
#include "bench/bench_harness.h"
#include "platform/system.h"

namespace {

using qm::bench::fail;
using qm::bench::label;
using qm::bench::peakMiBOfChild;
using qm::bench::secondsOf;

namespace fs = std::filesystem;
using qm::platform::FileAttributes;

constexpr double kSpeedLimit = 0.8;
constexpr double kPeakMemoryLimitMiB = 64;
constexpr int kRuns = 7;
constexpr std::size_t kPlainCopyBufferBytes = 256 * 1024;

// --- A System over POSIX files ------------------------------------------------------------------

class DescriptorReader final : public qm::platform::ByteReader {
 public:
  explicit DescriptorReader(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorReader() override { ::close(descriptor_); }
  std::int64_t read(char* buffer, std::int64_t capacity) override {
    const ssize_t count = ::read(descriptor_, buffer, static_cast<std::size_t>(capacity));
    if (count > 0) position_ += count;
    return count;
  }
  bool seek(std::int64_t position) override {
    if (::lseek(descriptor_, position, SEEK_SET) < 0) return false;
    position_ = position;
    return true;
  }
  std::int64_t position() const override { return position_; }
  std::int64_t size() const override {
    struct stat status {};
    return ::fstat(descriptor_, &status) == 0 ? status.st_size : -1;
  }

 private:
  int descriptor_;
  std::int64_t position_ = 0;
};

class DescriptorWriter final : public qm::platform::ByteWriter {
 public:
  explicit DescriptorWriter(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorWriter() override { ::close(descriptor_); }
  std::int64_t write(const char* data, std::int64_t size) override {
    std::int64_t written = 0;
    while (written < size) {
      const ssize_t count = ::write(descriptor_, data + written, static_cast<std::size_t>(size - written));
      if (count <= 0) return written == 0 ? -1 : written;
      written += count;
    }
    return written;
  }

 private:
  int descriptor_;
};

class PosixSystem final : public qm::platform::System {
 public:
  explicit PosixSystem(fs::path root) : root_(std::move(root)) {}

  // "C:\a\b" is root/a/b.
  fs::path local(const std::string& path) const {
    std::string rest = path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    rest.erase(0, rest.find_first_not_of('/'));
    return root_ / rest;
  }

  bool openKey(qm::platform::RegistryRoot, const std::string&, qm::platform::KeyAccess, bool) override {
    return false;
  }
  std::optional<std::string> readString(qm::platform::RegistryRoot, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::uint32_t> readDword(qm::platform::RegistryRoot, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  bool writeString(qm::platform::RegistryRoot, const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  bool writeDword(qm::platform::RegistryRoot, const std::string&, const std::string&, std::uint32_t) override {
    return false;
  }
  bool valueExists(qm::platform::RegistryRoot, const std::string&, const std::string&) override { return false; }
  bool keyExists(qm::platform::RegistryRoot, const std::string&) override { return false; }
  void deleteValue(qm::platform::RegistryRoot, const std::string&, const std::string&) override {}
  bool deleteKey(qm::platform::RegistryRoot, const std::string&) override { return false; }
  std::string windowsFolder() override { return {}; }
  std::string systemFolder() override { return {}; }
  qm::platform::OsVersion osVersion() override { return {}; }
  std::int64_t freeDiskSpace(const std::string&) override { return -1; }
  bool hasAdministratorRights() override { return false; }

  bool fileExists(const std::string& path) override {
    std::error_code error;
    return fs::is_regular_file(local(path), error);
  }
  bool folderExists(const std::string& path) override {
    std::error_code error;
    return fs::is_directory(local(path), error);
  }
  bool createFolder(const std::string& path) override {
    std::error_code error;
    fs::create_directories(local(path), error);
    return folderExists(path);
  }
  std::optional<FileAttributes> attributes(const std::string& path) override {
    std::error_code error;
    const fs::file_status status = fs::status(local(path), error);
    if (error || !fs::exists(status)) return std::nullopt;
    FileAttributes attributes;
    attributes.hidden = hidden_.count(local(path)) != 0;
    attributes.readOnly = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
    return attributes;
  }
  bool setAttributes(const std::string& path, const FileAttributes& attributes) override {
    std::error_code error;
    fs::permissions(local(path), fs::perms::owner_write,
                    attributes.readOnly ? fs::perm_options::remove : fs::perm_options::add, error);
    if (attributes.hidden) {
      hidden_.insert(local(path));
    } else {
      hidden_.erase(local(path));
    }
    return !error;
  }
  bool copyFile(const std::string& from, const std::string& to) override {
    std::error_code error;
    fs::copy_file(local(from), local(to), fs::copy_options::overwrite_existing, error);
    return !error;
  }
  bool moveFile(const std::string& from, const std::string& to) override {
    std::error_code error;
    fs::rename(local(from), local(to), error);
    if (error) return false;
    if (hidden_.erase(local(from)) != 0) hidden_.insert(local(to));
    return true;
  }
  bool deleteFile(const std::string& path) override {
    std::error_code error;
    hidden_.erase(local(path));
    return fileExists(path) && fs::remove(local(path), error);
  }
  bool deleteFolder(const std::string& path) override {
    std::error_code error;
    return folderExists(path) && fs::remove(local(path), error);
  }
  bool isLink(const std::string&) override { return false; }
  std::optional<std::string> createPrivateFolder() override { return std::nullopt; }
  std::optional<std::vector<qm::platform::FolderEntry>> listFolder(const std::string& path) override {
    std::error_code error;
    std::vector<qm::platform::FolderEntry> entries;
    for (const auto& entry : fs::directory_iterator(local(path), error)) {
      entries.push_back({entry.path().filename().string(), entry.is_directory()});
    }
    if (error) return std::nullopt;
    return entries;
  }
  std::unique_ptr<qm::platform::ByteReader> openForReading(const std::string& path) override {
    const int descriptor = ::open(local(path).c_str(), O_RDONLY);
    if (descriptor < 0) return nullptr;
    return std::make_unique<DescriptorReader>(descriptor);
  }
  std::unique_ptr<qm::platform::ByteWriter> openForWriting(const std::string& path) override {
    const int descriptor = ::open(local(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0) return nullptr;
    return std::make_unique<DescriptorWriter>(descriptor);
  }

  qm::platform::ShellLinkResult createShellLink(const qm::platform::ShellLink&, const std::string&) override {
    return qm::platform::ShellLinkResult::LinkObjectUnavailable;
  }
  std::optional<qm::platform::ShellLink> readShellLink(const std::string&) override { return std::nullopt; }
  int shellOpen(const std::string&, qm::platform::OwnerWindow) override { return 0; }
  std::unique_ptr<qm::platform::MediaPlayer> openMedia(const std::string&) override { return nullptr; }
  qm::platform::CommandResult runCommandOnFile(const std::string&, std::string_view, const std::string&) override {
    return {};
  }
  qm::platform::MessageButton showMessage(qm::platform::OwnerWindow, const std::string&, const std::string&,
                                          qm::platform::MessageIcon, qm::platform::MessageButtons) override {
    return qm::platform::MessageButton::None;
  }

 private:
  fs::path root_;
  std::set<fs::path> hidden_;
};

// --- The user -------------------------------------------------------------------------------------

// The editor's own questions never come up while packing.
class SilentEditorUi final : public qm::editor::WindowlessEditorUi {
 public:
  void report(const std::string& text) override { throw std::runtime_error("editor error: " + text); }
};

// Chooses the package folder, agrees to replace an earlier package, and treats any message as
// a failure of the benchmark.
class AgreeingPackUi final : public qm::editor::packager::PackUi {
 public:
  explicit AgreeingPackUi(std::string folder) : folder_(std::move(folder)) {}
  void showError(const std::string& text) override { throw std::runtime_error("packing reported: " + text); }
  void showErrorWithoutOwner(const std::string& text) override { showError(text); }
  bool askYesNo(const std::string&, const std::string&) override { return true; }
  std::optional<std::string> browseForFolder(const std::string&, const std::string&) override { return folder_; }
  void activeTabChanged(qm::editor::Tab) override {}
  void createPackingWindow() override {}
  void showPackingWindow() override {}
  void closePackingWindow() override {}
  void setPackingText(const std::string&) override {}
  void setProgress(std::uint64_t, std::uint64_t) override {}
  std::string mainWindowTitle() override { return "Quillmaker"; }
  void setMainWindowTitle(const std::string&) override {}
  void processPendingMessages() override {}

 private:
  std::string folder_;
};

// --- The corpus -------------------------------------------------------------------------------------

struct Corpus {
  std::vector<std::string> files;  // Windows paths on the benchmark's "C:"
  std::uint64_t totalBytes = 0;
};

// Bytes that are neither all alike nor quite random, made quickly.
void fillBytes(std::vector<char>& bytes, std::uint64_t& state) {
  for (std::size_t index = 0; index + 8 <= bytes.size(); index += 8) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t value = (state >> 33) % 3 == 0 ? state : state & 0x0F0F0F0F0F0F0F0Full;
    std::memcpy(bytes.data() + index, &value, 8);
  }
}

void writeCorpusFile(PosixSystem& system, const std::string& path, std::uint64_t size, std::uint64_t& state) {
  const int descriptor = ::open(system.local(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (descriptor < 0) fail("create " + system.local(path).string());
  std::vector<char> block(1 << 20);
  for (std::uint64_t done = 0; done < size;) {
    fillBytes(block, state);
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - done));
    if (::write(descriptor, block.data(), count) != static_cast<ssize_t>(count)) fail("write corpus");
    done += count;
  }
  ::close(descriptor);
}

// Files of a few KB to about 4 MB until a quarter of the size is reached, then one large file.
Corpus makeCorpus(PosixSystem& system, std::uint64_t targetBytes) {
  Corpus corpus;
  system.createFolder("C:\\corpus\\files");
  std::uint64_t state = 1251;
  const std::uint64_t largeBytes = targetBytes * 3 / 4;
  for (int index = 0; corpus.totalBytes < targetBytes - largeBytes; ++index) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t size = std::min<std::uint64_t>(targetBytes - largeBytes - corpus.totalBytes,
                                                       (std::uint64_t{1} << (10 + (state >> 40) % 13)) + (state >> 52));
    const std::string path = "C:\\corpus\\files\\file" + std::to_string(index) + ".dat";
    writeCorpusFile(system, path, size, state);
    corpus.files.push_back(path);
    corpus.totalBytes += size;
  }
  const std::string large = "C:\\corpus\\large.bin";
  writeCorpusFile(system, large, largeBytes, state);
  corpus.files.push_back(large);
  corpus.totalBytes += largeBytes;
  return corpus;
}

// --- Measurements ---------------------------------------------------------------------------------

void pack(PosixSystem& system, const Corpus& corpus, const std::string& compression) {
  SilentEditorUi editorUi;
  qm::editor::Editor editor(editorUi);
  qm::editor::Project& project = editor.project();
  project.settings[qm::package::Setting::Flags] = qm::package::flagsText({qm::package::Flag::WindowsXp});
  project.settings[qm::package::Setting::Compression] = compression;
  for (const std::string& file : corpus.files) qm::editor::addEntry(project.folderAt(2), file);
  AgreeingPackUi ui("C:\\package");
  qm::editor::packager::packProject(editor, ui, system, "C:\\editor");
}

// Every file's bytes appended to one file through one buffer: what packing stored must keep up with.
void plainCopy(PosixSystem& system, const Corpus& corpus, const fs::path& target) {
  const int output = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output < 0) fail("create " + target.string());
  std::vector<char> buffer(kPlainCopyBufferBytes);
  for (const std::string& file : corpus.files) {
    const int input = ::open(system.local(file).c_str(), O_RDONLY);
    if (input < 0) fail("open " + file);
    for (;;) {
      const ssize_t count = ::read(input, buffer.data(), buffer.size());
      if (count < 0) fail("read " + file);
      if (count == 0) break;
      if (::write(output, buffer.data(), static_cast<std::size_t>(count)) != count) fail("write");
    }
    ::close(input);
  }
  ::close(output);
}

bool reportPeak(const char* what, double peak) {
  const bool ok = peak <= kPeakMemoryLimitMiB;
  std::printf("%s %7.1f MiB  ratio %.3f of the limit %.0f MiB %s\n", label(what, 46).c_str(), peak,
              peak / kPeakMemoryLimitMiB, kPeakMemoryLimitMiB, ok ? "ok" : "MISSED");
  return ok;
}

int run(const fs::path& work, std::uint64_t corpusBytes) {
  PosixSystem system(work);
  system.createFolder("C:\\editor");
  if (!qm::platform::writeWholeFile(system, "C:\\editor\\setup.exe", std::string(300 * 1024, 'x'))) {
    fail("setup.exe");
  }
  std::printf("building a corpus of %.0f MiB in %s\n", corpusBytes / 1048576.0, work.c_str());
  const Corpus corpus = makeCorpus(system, corpusBytes);
  std::printf("%zu files, %.1f MiB, the largest %.1f MiB\n\n", corpus.files.size(), corpus.totalBytes / 1048576.0,
              corpusBytes * 3 / 4 / 1048576.0);

  // Peak memory first, while this process is small: a child starts as a copy of it.
  bool passed = true;
  const std::string mib = std::to_string(corpusBytes >> 20);
  passed &= reportPeak("peak memory, packing stored",
                       peakMiBOfChild({"pack_bench", "--pack", work.string(), mib, "Нет"}));
  passed &= reportPeak("peak memory, packing at level 1 (Минимум)",
                       peakMiBOfChild({"pack_bench", "--pack", work.string(), mib, "Минимум"}));

  const fs::path plainTarget = work / "plain-copy.dat";
  double ours = 1e300;
  double plain = 1e300;
  // Each side starts with the other's output written back to disk, so that neither is held up
  // by the dirty pages of the one before.
  for (int runIndex = 0; runIndex < kRuns; ++runIndex) {
    system.deleteFile("C:\\package\\setup.pak");
    ::sync();
    ours = std::min(ours, secondsOf([&] { pack(system, corpus, "Нет"); }));
    fs::remove(plainTarget);
    ::sync();
    plain = std::min(plain, secondsOf([&] { plainCopy(system, corpus, plainTarget); }));
  }
  if (fs::file_size(system.local("C:\\package\\setup.pak")) != corpus.totalBytes ||
      fs::file_size(plainTarget) != corpus.totalBytes) {
    throw std::runtime_error("the data file and the plain copy differ in size");
  }
  const double ratio = plain / ours;
  const bool ok = ratio >= kSpeedLimit;
  passed &= ok;
  std::printf("%s ours %7.3f s  plain %7.3f s  ratio %.3f (limit >= %.1f) %s\n",
              label("packing stored vs. a plain copy into one file", 46).c_str(), ours, plain, ratio, kSpeedLimit,
              ok ? "ok" : "MISSED");
  return passed ? 0 : 1;
}

// The peak-memory child: packs the corpus that the parent built, in this fresh process.
int runChild(const std::vector<std::string>& arguments) {
  PosixSystem system(arguments[2]);
  Corpus corpus;
  for (const auto& entry : fs::directory_iterator(system.local("C:\\corpus\\files"))) {
    corpus.files.push_back("C:\\corpus\\files\\" + entry.path().filename().string());
  }
  corpus.files.push_back("C:\\corpus\\large.bin");
  pack(system, corpus, arguments[4]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::benchmarkMain(argc, argv, "pack_bench", 400, run, runChild);
}
