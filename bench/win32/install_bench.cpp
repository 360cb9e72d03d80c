// Benchmark of the setup program's long steps under Wine, each against what a plain Win32 program
// (plain_cutter.exe, beside this one) does with the same files in the same run:
//   - the install step of the real wizard window, entered through its pages as a user does, on
//     10,000 small files and on a few large ones, against a plain cut of the same files out of
//     the same stored data file (limit: at least 0.7 of its speed);
//   - the roll-back after a cancel confirmed once every file was written, and the removal of
//     every file from the removal list, against plain deletion (limit: at least 0.5);
//   - the unpack at start (with the unpack window) against bare zlib inflate of the same stream
//     into one file (limit: at least 0.7).
// The roll-back and the removal run the real engines with the wizard window as their SetupUi;
// the calls into the window are timed to show where the time goes. Each plain figure is the best
// of its runs. The exit status is 1 when a ratio misses its limit, 2 when the benchmark fails.
// The wizard's pages accept only Windows XP here, so Wine must report it:
//
//   QM_WINDOWS_VERSION=winxp WINEPREFIX=... scripts/wine-run.sh install_bench.exe [work folder]

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "package/compression.h"
#include "package/data_file.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "setup/install_engine.h"
#include "setup/removal.h"
#include "setup/startup.h"
#include "setup/text_lines.h"
#include "setup/win32/wizard_controls.h"
#include "setup/win32/wizard_window.h"

namespace qm::setup::win32 {
namespace {

namespace fs = std::filesystem;
using qm::win32::narrow;
using qm::win32::widen;

constexpr double kInstallLimit = 0.7;
constexpr double kDeletionLimit = 0.5;
constexpr double kUnpackLimit = 0.7;
constexpr int kBaselineRuns = 2;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string utf8(const fs::path& path) { return narrow(path.wstring()); }

// --- The corpus ----------------------------------------------------------------------------------

struct CorpusFile {
  std::string relativePath;  // below the installation folder
  std::uint64_t size = 0;
};

struct Corpus {
  std::string name;
  std::vector<CorpusFile> files;
  std::uint64_t totalBytes() const {
    std::uint64_t total = 0;
    for (const CorpusFile& file : files) total += file.size;
    return total;
  }
};

// 10,000 files of 0.5 to 12 KiB, a hundred to a folder, in two levels of folders.
Corpus smallFiles() {
  Corpus corpus{"10000 small files", {}};
  std::uint32_t seed = 12345;
  for (int index = 0; index < 10000; ++index) {
    seed = seed * 1664525u + 1013904223u;
    const int folder = index / 100;
    corpus.files.push_back({"lib\\group" + std::to_string(folder / 10) + "\\part" + std::to_string(folder) +
                                "\\file" + std::to_string(index) + ".dat",
                            512 + (seed >> 8) % (12 * 1024)});
  }
  return corpus;
}

Corpus largeFiles() {
  Corpus corpus{"3 large files", {}};
  for (int index = 0; index < 3; ++index) {
    corpus.files.push_back({"data\\large" + std::to_string(index) + ".bin", std::uint64_t{64} << 20});
  }
  return corpus;
}

// Text-like bytes that deflate to about a third: words drawn from a small vocabulary.
std::string textLikeBlock(std::size_t size) {
  static const char* const kWords[] = {"install", "folder", "setup", "value ", "registry", "\r\n", "file",
                                       "data", "0x1F", "program", "window", "the ", "and ", "of ",
                                       "message", "system32", "dll", "=", "[section]", "1024 "};
  std::string block;
  block.reserve(size + 16);
  std::uint32_t seed = 777;
  while (block.size() < size) {
    seed = seed * 1103515245u + 12345u;
    block += kWords[(seed >> 16) % std::size(kWords)];
    if ((seed >> 8) % 7 == 0) block += static_cast<char>('a' + (seed >> 4) % 26);
  }
  block.resize(size);
  return block;
}

// The package folder of the corpus: "setup.info" and the stored "setup.pak", installing into
// installFolder. Also the list of the same files below plainFolder for the plain cutter.
void writePackage(platform::System& system, const Corpus& corpus, const fs::path& packageFolder,
                  const fs::path& installFolder, const fs::path& plainFolder, const fs::path& listFile) {
  fs::create_directories(packageFolder);
  package::InstallationSettings settings;
  settings[package::Setting::Vendor] = "Bench";
  settings[package::Setting::ProgramName] = "Bench";
  settings[package::Setting::ProgramVersion] = "1.0";
  settings[package::Setting::DefaultInstallFolder] = utf8(installFolder);
  settings[package::Setting::Compression] = "Нет";
  settings[package::Setting::Flags] = package::flagsText({package::Flag::WindowsXp});

  const std::unique_ptr<ByteWriter> info = platform::openFileWriter(system, utf8(packageFolder / "setup.info"));
  const std::unique_ptr<ByteWriter> data = platform::openFileWriter(system, utf8(packageFolder / "setup.pak"));
  if (!info || !data) fail("cannot write the package in " + utf8(packageFolder));
  package::SetupInfoWriter writer(*info);
  writer.writeHeader(settings);
  writer.beginRecords();
  const std::string block = textLikeBlock(1 << 20);
  std::ofstream list(listFile, std::ios::binary | std::ios::trunc);
  std::size_t offset = 0;
  for (const CorpusFile& file : corpus.files) {
    writer.writeFileRecord(file.relativePath, file.size);
    list << file.size << '\t' << utf8(plainFolder) << '\\' << file.relativePath << '\n';
    for (std::uint64_t missing = file.size; missing > 0;) {
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(missing, block.size() - offset));
      data->write(block.data() + offset, chunk);
      offset = (offset + chunk) % block.size();
      missing -= chunk;
    }
  }
  writer.writeTotalSize(corpus.totalBytes());
  writer.beginRegistry();
  info->close();
  data->close();
  if (!list) fail("cannot write the list " + utf8(listFile));
}

// One zlib stream of the file, at zlib's default level.
void deflateFile(const fs::path& source, const fs::path& target) {
  std::ifstream input(source, std::ios::binary);
  std::ofstream output(target, std::ios::binary | std::ios::trunc);
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) fail("deflateInit");
  std::vector<char> in(256 * 1024);
  std::vector<char> out(256 * 1024);
  int flush = Z_NO_FLUSH;
  do {
    input.read(in.data(), static_cast<std::streamsize>(in.size()));
    stream.next_in = reinterpret_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(input.gcount());
    flush = input ? Z_NO_FLUSH : Z_FINISH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      output.write(out.data(), static_cast<std::streamsize>(out.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  if (!output) fail("cannot write " + utf8(target));
}

std::vector<std::string> targetPaths(const Corpus& corpus, const fs::path& installFolder) {
  std::vector<std::string> paths;
  for (const CorpusFile& file : corpus.files) paths.push_back(utf8(installFolder) + "\\" + file.relativePath);
  return paths;
}

void requireInstalled(const Corpus& corpus, const fs::path& installFolder) {
  for (const CorpusFile& file : corpus.files) {
    const fs::path path = fs::path(widen(utf8(installFolder) + "\\" + file.relativePath));
    std::error_code error;
    if (fs::file_size(path, error) != file.size) fail("not installed as packed: " + utf8(path));
  }
}

void requireRemoved(const Corpus& corpus, const fs::path& installFolder) {
  for (const CorpusFile& file : corpus.files) {
    if (fs::exists(fs::path(widen(utf8(installFolder) + "\\" + file.relativePath)))) {
      fail("still there: " + file.relativePath);
    }
  }
}

// --- The plain program ---------------------------------------------------------------------------

class PlainCutter {
 public:
  explicit PlainCutter(fs::path work) : work_(std::move(work)) {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    program_ = fs::path(own).parent_path() / "plain_cutter.exe";
  }

  double cut(const fs::path& list, const fs::path& data) {
    return run_(L"cut \"" + list.wstring() + L"\" \"" + data.wstring() + L"\"");
  }
  double remove(const fs::path& list) { return run_(L"delete \"" + list.wstring() + L"\""); }

  // The best of kBaselineRuns.
  double inflate(const fs::path& pack, const fs::path& output) {
    double best = 1e300;
    for (int run = 0; run < kBaselineRuns; ++run) {
      best = std::min(best, run_(L"inflate \"" + pack.wstring() + L"\" \"" + output.wstring() + L"\""));
    }
    fs::remove(output);
    return best;
  }

 private:
  double run_(const std::wstring& arguments) {
    const fs::path result = work_ / "plain_result.txt";
    std::wstring command = L"\"" + program_.wstring() + L"\" " + arguments + L" \"" + result.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      fail("cannot start " + utf8(program_));
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (status != 0) fail("plain_cutter failed: " + narrow(arguments));
    std::ifstream input(result);
    double seconds = 0;
    if (!(input >> seconds)) fail("plain_cutter gave no time");
    return seconds;
  }

  fs::path work_;
  fs::path program_;
};

// --- The window's SetupUi, timed -----------------------------------------------------------------

// Forwards every call to the wizard window and adds up the seconds spent in each kind of call.
// The questions are answered Yes, as the user who cancels and removes does; messages are kept
// rather than shown, and the benchmark fails on them. Pumping can run a hook: the cancel.
class TimedUi final : public SetupUi {
 public:
  struct Cost {
    double seconds = 0;
    std::uint64_t calls = 0;
  };
  enum Kind { kAddLine, kRemoveLine, kProgress, kPump, kOther, kKinds };

  explicit TimedUi(WizardWindow& window) : window_(window) {}

  std::vector<std::string> messages;
  std::function<void()> afterPump;

  void reset() { costs_ = {}; }
  const Cost& cost(Kind kind) const { return costs_[kind]; }

  void showMessage(const std::string& text, const std::string&, platform::MessageIcon, MessageOwner) override {
    messages.push_back(text);
  }
  bool askYesNo(const std::string&, const std::string&) override { return true; }
  void processPendingMessages() override {
    timed(kPump, [&] { window_.processPendingMessages(); });
    if (afterPump) afterPump();
  }
  void endProgram() override { fail("the engine asked the program to end"); }
  void showPage(WizardPage page) override { timed(kOther, [&] { window_.showPage(page); }); }
  void showProgress(ProgressBarId bar, const ProgressBar& state) override {
    timed(kProgress, [&] { window_.showProgress(bar, state); });
  }
  void setMemoLines(Memo memo, const std::vector<std::string>& lines) override {
    timed(kOther, [&] { window_.setMemoLines(memo, lines); });
  }
  void addMemoLine(Memo memo, const std::string& line) override {
    timed(kAddLine, [&] { window_.addMemoLine(memo, line); });
  }
  void removeMemoLine(Memo memo, std::size_t index) override {
    timed(kRemoveLine, [&] { window_.removeMemoLine(memo, index); });
  }
  void installControlsChanged() override { timed(kOther, [&] { window_.installControlsChanged(); }); }
  void removalListChanged() override { timed(kOther, [&] { window_.removalListChanged(); }); }
  void showUnpackWindow() override { window_.showUnpackWindow(); }
  void showUnpackStep(std::string_view stepText) override { window_.showUnpackStep(stepText); }
  void showUnpackProgress(std::uint64_t position, std::uint64_t maximum) override {
    window_.showUnpackProgress(position, maximum);
  }
  void closeUnpackWindow() override { window_.closeUnpackWindow(); }
  std::optional<std::string> saveDialog(const std::string&) override { return std::nullopt; }
  bool listsBefore(const std::string& first, const std::string& second) override {
    return window_.listsBefore(first, second);
  }

 private:
  template <typename Work>
  void timed(Kind kind, Work work) {
    const double start = now();
    work();
    costs_[kind].seconds += now() - start;
    ++costs_[kind].calls;
  }

  WizardWindow& window_;
  std::array<Cost, kKinds> costs_{};
};

std::string costsOf(const TimedUi& ui, double total) {
  static const char* const kNames[] = {"adding log lines", "removing log lines", "progress bar",
                                       "processing messages", "pages and lists"};
  std::string text;
  char line[160];
  double inWindow = 0;
  for (int kind = 0; kind < TimedUi::kKinds; ++kind) {
    const TimedUi::Cost& cost = ui.cost(static_cast<TimedUi::Kind>(kind));
    if (cost.calls == 0) continue;
    inWindow += cost.seconds;
    std::snprintf(line, sizeof line, "      %-22s %7.2f s  %6.1f %%  %8llu calls\n", kNames[kind], cost.seconds,
                  100 * cost.seconds / total, static_cast<unsigned long long>(cost.calls));
    text += line;
  }
  std::snprintf(line, sizeof line, "      %-22s %7.2f s  %6.1f %%\n", "engine and files", total - inWindow,
                100 * (total - inWindow) / total);
  return text + line;
}

// --- The wizard window ---------------------------------------------------------------------------

// A message box would wait for a user who is not there: the benchmark fails instead, saying what
// the box said.
void watchForBoxes(std::atomic<bool>& stop) {
  const DWORD process = GetCurrentProcessId();
  while (!stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EnumWindows(
        [](HWND window, LPARAM processId) -> BOOL {
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t className[16] = {};
          GetClassNameW(window, className, 16);
          if (owner == static_cast<DWORD>(processId) && std::wstring(className) == L"#32770" &&
              IsWindowVisible(window)) {
            wchar_t title[256] = {};
            GetWindowTextW(window, title, 256);
            std::fprintf(stderr, "install_bench: a message box appeared: %s\n", narrow(title).c_str());
            ExitProcess(2);
          }
          return TRUE;
        },
        static_cast<LPARAM>(process));
  }
}

std::unique_ptr<WizardWindow> openWizard(platform::System& system, const fs::path& folder) {
  if (!SetCurrentDirectoryW(folder.wstring().c_str())) fail("cannot enter " + utf8(folder));
  std::unique_ptr<WizardWindow> wizard = WizardWindow::create(GetModuleHandleW(nullptr), system);
  if (!wizard) fail("cannot create the wizard window");
  wizard->show(SW_SHOW);
  if (wizard->endRequested()) fail("the wizard refused the package (does Wine report Windows XP?)");
  return wizard;
}

void closeWizard(std::unique_ptr<WizardWindow>& wizard) {
  wizard.reset();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void press(WizardWindow& wizard, WizardPage page, WizardButton which) {
  SendMessageW(GetDlgItem(wizard.pageWindow(page), control::button(which)), BM_CLICK, 0, 0);
}

bool pageShown(WizardWindow& wizard, WizardPage page) {
  return IsWindowVisible(wizard.pageWindow(page)) != FALSE;
}

// Walks the wizard from its welcome page to the install page, as a user does, and runs the
// message loop until the finish page shows. Answers the seconds of the install step: the
// dispatch of the one timer tick that runs it.
double installThroughTheWizard(WizardWindow& wizard) {
  press(wizard, WizardPage::installWelcome, WizardButton::next);
  press(wizard, WizardPage::folderChoice, WizardButton::next);
  press(wizard, WizardPage::ready, WizardButton::next);
  if (!pageShown(wizard, WizardPage::install)) fail("the wizard did not reach its install page");
  double longest = 0;
  const double deadline = now() + 3600;
  while (!pageShown(wizard, WizardPage::installFinish)) {
    if (now() > deadline) fail("the install step did not end");
    MSG message;
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) fail("the message loop ended");
    TranslateMessage(&message);
    const bool tick = message.message == WM_TIMER && message.hwnd == wizard.handle();
    const double start = now();
    DispatchMessageW(&message);
    if (tick) longest = std::max(longest, now() - start);
  }
  return longest;
}

// --- The figures ---------------------------------------------------------------------------------

struct Figures {
  bool allHeld = true;
  void ratio(const std::string& what, double plainSeconds, double ourSeconds, double limit) {
    const double ratio = plainSeconds / ourSeconds;
    const bool held = ratio >= limit;
    allHeld = allHeld && held;
    std::printf("%-44s ours %7.2f s  plain %7.2f s  ratio %5.2f  limit %4.2f  %s\n", what.c_str(),
                ourSeconds, plainSeconds, ratio, limit, held ? "ok" : "MISSED");
    std::fflush(stdout);
  }
};

class Benchmark {
 public:
  explicit Benchmark(fs::path work) : work_(std::move(work)), plain_(work_) {}

  int run() {
    std::atomic<bool> stopWatching{false};
    std::thread watcher(watchForBoxes, std::ref(stopWatching));
    try {
      const Corpus small = smallFiles();
      const Corpus large = largeFiles();
      installSmall(small);
      installLarge(large);
      unpack();
    } catch (...) {
      stopWatching = true;
      watcher.join();
      throw;
    }
    stopWatching = true;
    watcher.join();
    return figures_.allHeld ? 0 : 1;
  }

 private:
  struct Prepared {
    fs::path package;
    fs::path list;
    fs::path target;
    // The best of the plain program's runs so far. Deleting files just written costs several
    // times what deleting files written a little earlier does (the file system is still busy
    // with them), so there are two deletion figures: right after the cut, as a roll-back
    // deletes, and some seconds later, as a removal does.
    double plainCut = 1e300;
    double plainFreshDelete = 1e300;
    double plainDelete = 1e300;

    void cutPlainly(PlainCutter& plain) { plainCut = std::min(plainCut, plain.cut(list, package / "setup.pak")); }
    void cutAndDeletePlainly(PlainCutter& plain) {
      cutPlainly(plain);
      plainFreshDelete = std::min(plainFreshDelete, plain.remove(list));
    }
    void deletePlainly(PlainCutter& plain) { plainDelete = std::min(plainDelete, plain.remove(list)); }
  };

  Prepared prepare(const Corpus& corpus, const std::string& name) {
    Prepared prepared{work_ / (name + "_package"), work_ / (name + "_list.txt"), work_ / (name + "_installed")};
    writePackage(system_, corpus, prepared.package, prepared.target, work_ / (name + "_plain"), prepared.list);
    return prepared;
  }

  double install(const Corpus& corpus, const Prepared& prepared) {
    std::unique_ptr<WizardWindow> wizard = openWizard(system_, prepared.package);
    const double seconds = installThroughTheWizard(*wizard);
    closeWizard(wizard);
    requireInstalled(corpus, prepared.target);
    return seconds;
  }

  // Ours and the plain program's in turns, the best of kBaselineRuns each: our install, the plain
  // cut of the same files right after it, the plain deletion of those some seconds later and our
  // removal; then the roll-back, and a plain cut deleted at once.
  void installSmall(const Corpus& corpus) {
    Prepared prepared = prepare(corpus, "small");
    double installSeconds = 1e300;
    double removalSeconds = 1e300;
    for (int run = 0; run < kBaselineRuns; ++run) {
      installSeconds = std::min(installSeconds, install(corpus, prepared));
      prepared.cutPlainly(plain_);
      prepared.deletePlainly(plain_);
      removalSeconds = std::min(removalSeconds, remove(corpus, prepared, run + 1 == kBaselineRuns));
    }
    const double rollBackSeconds = rollBack(corpus, prepared);
    for (int run = 0; run < kBaselineRuns; ++run) prepared.cutAndDeletePlainly(plain_);
    figures_.ratio("install, " + corpus.name, prepared.plainCut, installSeconds, kInstallLimit);
    figures_.ratio("removal, " + corpus.name, prepared.plainDelete, removalSeconds, kDeletionLimit);
    figures_.ratio("roll-back after a cancel, " + corpus.name, prepared.plainFreshDelete, rollBackSeconds,
                   kDeletionLimit);
    std::printf("%s", costs_.c_str());
  }

  void installLarge(const Corpus& corpus) {
    Prepared prepared = prepare(corpus, "large");
    double installSeconds = 1e300;
    for (int run = 0; run < kBaselineRuns; ++run) {
      prepared.cutAndDeletePlainly(plain_);
      installSeconds = std::min(installSeconds, install(corpus, prepared));
      fs::remove_all(prepared.target);
    }
    figures_.ratio("install, " + corpus.name, prepared.plainCut, installSeconds, kInstallLimit);
    large_ = prepared;
    largeBytes_ = corpus.totalBytes();
  }

  // The removal wizard on a removal list of every installed file, all of them selected.
  double remove(const Corpus& corpus, const Prepared& prepared, bool showCosts) {
    const fs::path folder = work_ / "removal";
    fs::create_directories(folder);
    writeTextLines(system_, utf8(folder / "Uninstall.info"), targetPaths(corpus, prepared.target));
    std::unique_ptr<WizardWindow> wizard = openWizard(system_, folder);
    TimedUi ui(*wizard);
    SetupState state;
    Removal removal(system_, ui, state);
    removal.loadList();
    removal.selectAll();
    removal.confirmRemovalSelection();
    ui.reset();
    const double start = now();
    removal.runRemovalStep();
    const double seconds = now() - start;
    closeWizard(wizard);
    if (!ui.messages.empty()) fail("the removal reported: " + ui.messages.front());
    requireRemoved(corpus, prepared.target);
    if (showCosts) costs_ += "    the removal step (" + seconds_(seconds) + "):\n" + costsOf(ui, seconds);
    return seconds;
  }

  // The install engine with the wizard window as its SetupUi, cancelled once every file was
  // written: the whole install log is rolled back.
  double rollBack(const Corpus& corpus, const Prepared& prepared) {
    std::unique_ptr<WizardWindow> wizard = openWizard(system_, prepared.package);
    TimedUi ui(*wizard);
    SetupState state;
    Startup startup(system_, ui, state);
    startup.windowCreated();
    startup.windowShown();
    state.installProgress.setMaximum(state.entryCount);
    InstallEngine engine(system_, ui, state);
    double installSeconds = 0;
    double rollBackSeconds = 0;
    const double installStart = now();
    ui.afterPump = [&] {
      if (state.cancelRequested || state.installLog.size() < corpus.files.size()) return;
      installSeconds = now() - installStart;
      costs_ += "    the install step through the same calls (" + seconds_(installSeconds) + "):\n" +
                costsOf(ui, installSeconds);
      ui.reset();
      const double start = now();
      engine.cancelInstallation();
      rollBackSeconds = now() - start;
    };
    engine.runInstallStep();
    closeWizard(wizard);
    if (!state.cancelRequested) fail("the cancel never came");
    if (!state.installLog.empty()) fail("the roll-back left " + state.installLog.front());
    requireRemoved(corpus, prepared.target);
    costs_ += "    the roll-back (" + seconds_(rollBackSeconds) + "):\n" + costsOf(ui, rollBackSeconds);
    return rollBackSeconds;
  }

  static std::string seconds_(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
  }

  // The large corpus's data as one zlib stream, unpacked with the unpack window shown.
  void unpack() {
    const fs::path folder = work_ / "unpack";
    fs::create_directories(folder);
    const fs::path pack = folder / "setup.pak";
    const fs::path output = folder / "setup.pak.temp";
    deflateFile(large_.package / "setup.pak", pack);
    const double plainSeconds = plain_.inflate(pack, folder / "plain.out");

    std::unique_ptr<WizardWindow> wizard = openWizard(system_, large_.package);
    TimedUi ui(*wizard);
    UnpackProgress progress(ui);
    package::StreamFiles files;
    files.openInput = [&] { return platform::openFileReader(system_, utf8(pack)); };
    files.inputSize = fs::file_size(pack);
    files.openOutput = [&] { return platform::openFileWriter(system_, utf8(output)); };
    const double start = now();
    ui.showUnpackWindow();
    ui.processPendingMessages();
    const package::StreamResult result = package::decompressFile(files, largeBytes_, progress);
    ui.closeUnpackWindow();
    const double seconds = now() - start;
    closeWizard(wizard);
    if (!result) fail("the unpack failed: " + result.message + " " + result.reason);
    if (fs::file_size(output) != largeBytes_) fail("the unpack gave the wrong size");
    figures_.ratio("unpack at start, " + std::to_string(largeBytes_ >> 20) + " MiB", plainSeconds, seconds,
                   kUnpackLimit);
  }

  fs::path work_;
  platform::WindowsSystem system_;
  PlainCutter plain_;
  Figures figures_;
  std::string costs_;  // where the time went, printed after the figures
  Prepared large_;
  std::uint64_t largeBytes_ = 0;
};

}  // namespace
}  // namespace qm::setup::win32

int wmain(int argc, wchar_t** argv) {
  namespace fs = std::filesystem;
  qm::platform::ComApartment apartment;
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::path(current) / L"install_bench.work";
  std::error_code error;
  fs::remove_all(work, error);
  fs::create_directories(work);
  int status = 2;
  try {
    status = qm::setup::win32::Benchmark(fs::absolute(work)).run();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "install_bench: %s\n", failure.what());
  }
  SetCurrentDirectoryW(current);
  fs::remove_all(work, error);
  return status;
}
