// Benchmark of the setup program's long steps under Wine on a corpus of real files, each against
// what a plain Win32 program (plain_cutter.exe, beside this one) does with the same files in the
// same run:
//   - the install step of the real wizard window, entered through its pages as a user does, on
//     every file of the corpus (in the corpus's own folders, which the install creates) and on
//     its largest files, against a plain cut of the same files out of the same stored data file
//     (limit: at least 0.7 of its speed);
//   - the removal of every installed file through the removal pages, until the removal report is
//     drawn in the window, and the roll-back after a cancel confirmed once every file was
//     written, against plain deletion of the same files (limit: at least 0.5);
//   - the unpack at start (with the unpack window) of the corpus's data compressed at the
//     highest level, against bare zlib inflate of the same stream into one file (limit: at
//     least 0.7);
//   - the same for the one-file form: setup.exe carrying the package, started through the real
//     wizard window, which checks and unpacks the stream straight out of its own file (limit:
//     at least 0.7 of bare inflate), and the install of the largest files from that form.
// Each figure, ours and the plain program's, is the best of its runs, the sides taking turns at
// going first; each side deletes what it wrote before the other side runs, so neither pays for
// the other's writes.
// The roll-back runs the real install engine with the wizard window as its SetupUi; the calls
// into the window are timed to show where the time goes. The output ends with one line per
// figure; the exit status is 1 when a ratio misses its limit, 2 when the benchmark fails.
// The wizard's pages accept only Windows XP here, so Wine must report it:
//
//   QM_WINDOWS_VERSION=winxp WINEPREFIX=... scripts/wine-run.sh install_bench.exe <corpus folder> [work folder]
//
// The corpus folder is a Windows path (under Wine, Z:\ and the Unix path); bench/make-corpus.sh
// makes one. The work folder (default: install_bench.work in the current folder) is made anew
// and removed at the end.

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
#include <set>
#include <stdexcept>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/byte_stream.h"
#include "base/sha256.h"
#include "base/text.h"
#include "package/compression.h"
#include "package/program_payload.h"
#include "package/data_file.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "setup/install_engine.h"
#include "setup/apps_entry.h"
#include "setup/install_log.h"
#include "setup/package_files.h"
#include "setup/removal.h"
#include "setup/work_folder.h"
#include "setup/removal_list.h"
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
constexpr int kRuns = 3;
// The install of the largest files takes a few hundredths of a second: more runs of it are cheap
// and steady its figure.
constexpr int kQuickRuns = 9;
// The "few large files" install: this many of the corpus's largest files.
constexpr std::size_t kLargeFileCount = 8;
constexpr double kNever = std::numeric_limits<double>::infinity();

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string utf8(const fs::path& path) { return narrow(path.wstring()); }

// --- The corpus ----------------------------------------------------------------------------------

struct CorpusFile {
  std::string relativePath;  // below the corpus folder and below the installation folder
  fs::path source;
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

std::string describe(std::size_t fileCount, std::uint64_t bytes) {
  return std::to_string(fileCount) + " files, " + std::to_string(bytes >> 20) + " MiB";
}

// Every file below the folder, in the order of their paths, so that the same folder gives the
// same package.
Corpus readCorpus(const fs::path& folder) {
  Corpus corpus;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (!entry->is_regular_file()) continue;
    std::wstring relative = entry->path().lexically_relative(folder).wstring();
    std::replace(relative.begin(), relative.end(), L'/', L'\\');
    corpus.files.push_back({narrow(relative), entry->path(), entry->file_size()});
  }
  if (error) fail("cannot read the corpus folder " + utf8(folder) + ": " + error.message());
  if (corpus.files.empty()) fail("the corpus folder " + utf8(folder) + " holds no files");
  std::sort(corpus.files.begin(), corpus.files.end(),
            [](const CorpusFile& first, const CorpusFile& second) { return first.relativePath < second.relativePath; });
  corpus.name = describe(corpus.files.size(), corpus.totalBytes());
  return corpus;
}

Corpus largestFiles(const Corpus& corpus, std::size_t count) {
  Corpus largest{{}, corpus.files};
  std::stable_sort(largest.files.begin(), largest.files.end(),
                   [](const CorpusFile& first, const CorpusFile& second) { return first.size > second.size; });
  largest.files.resize(std::min(count, largest.files.size()));
  std::sort(largest.files.begin(), largest.files.end(),
            [](const CorpusFile& first, const CorpusFile& second) { return first.relativePath < second.relativePath; });
  largest.name = "largest " + describe(largest.files.size(), largest.totalBytes());
  return largest;
}

// The package folder of the corpus: "setup.info" and the stored "setup.pak" holding the corpus's
// files one after another, installing into installFolder. Also the list of the same files below
// plainFolder for the plain cutter.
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
  std::ofstream list(listFile, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(package::kStreamBufferBytes);
  for (const CorpusFile& file : corpus.files) {
    writer.writeFileRecord(file.relativePath, file.size);
    list << file.size << '\t' << utf8(plainFolder) << '\\' << file.relativePath << '\n';
    const std::unique_ptr<ByteReader> source = platform::openFileReader(system, utf8(file.source));
    if (!source) fail("cannot read " + utf8(file.source));
    std::uint64_t copied = 0;
    while (const std::size_t count = source->read(buffer.data(), buffer.size())) {
      data->write(buffer.data(), count);
      copied += count;
    }
    // A file that changed since the corpus was read would shift every file after it.
    if (copied != file.size) fail("the corpus file changed while it was packed: " + utf8(file.source));
  }
  writer.writeTotalSize(corpus.totalBytes());
  writer.beginRegistry();
  info->close();
  data->close();
  if (!list) fail("cannot write the list " + utf8(listFile));
}

// The stored data compressed as the editor packs it at its highest level ("Максимум"): the
// stream the setup program unpacks at start.
void compressData(platform::System& system, const fs::path& data, const fs::path& stream) {
  struct Silent final : package::StreamProgress {
    void showStep(std::string_view) override {}
    void showProgress(std::uint64_t, std::uint64_t) override {}
    void processPendingMessages() override {}
  } silent;
  package::StreamFiles files;
  files.openInput = [&] { return platform::openFileReader(system, utf8(data)); };
  files.inputSize = fs::file_size(data);
  files.openOutput = [&] { return platform::openFileWriter(system, utf8(stream)); };
  const package::StreamResult result = package::compressFile(files, package::CompressionLevel::Maximum, silent);
  if (!result) fail("compressing the data failed: " + result.message + " " + result.reason);
}

std::vector<std::string> targetPaths(const Corpus& corpus, const fs::path& installFolder) {
  std::vector<std::string> paths;
  for (const CorpusFile& file : corpus.files) paths.push_back(utf8(installFolder) + "\\" + file.relativePath);
  return paths;
}

// The folders the install creates, in the order it creates them, each ending with "\": the
// installation folder, then every level below it that holds a file of the corpus.
std::vector<std::string> createdFolders(const Corpus& corpus, const fs::path& installFolder) {
  const std::string root = utf8(installFolder) + "\\";
  std::vector<std::string> folders = {root};
  std::set<std::string> noted;
  for (const CorpusFile& file : corpus.files) {
    for (std::size_t separator = file.relativePath.find('\\'); separator != std::string::npos;
         separator = file.relativePath.find('\\', separator + 1)) {
      std::string folder = root + file.relativePath.substr(0, separator + 1);
      if (noted.insert(folder).second) folders.push_back(std::move(folder));
    }
  }
  return folders;
}

void requireInstalled(const Corpus& corpus, const fs::path& installFolder) {
  for (const CorpusFile& file : corpus.files) {
    const fs::path path = fs::path(widen(utf8(installFolder) + "\\" + file.relativePath));
    std::error_code error;
    if (fs::file_size(path, error) != file.size) fail("not installed as packed: " + utf8(path));
  }
}

// Every file is gone, and so is every folder the install created.
void requireRemoved(const Corpus& corpus, const fs::path& installFolder) {
  for (const CorpusFile& file : corpus.files) {
    if (fs::exists(fs::path(widen(utf8(installFolder) + "\\" + file.relativePath)))) {
      fail("still there: " + file.relativePath);
    }
  }
  if (fs::exists(installFolder)) fail("the folders stayed: " + utf8(installFolder));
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

  double inflate(const fs::path& pack, const fs::path& output) {
    return run_(L"inflate \"" + pack.wstring() + L"\" \"" + output.wstring() + L"\"");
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

// The removal asks for a confirmation, which the benchmark gives as the user does: "Да". Any
// other message box would wait for a user who is not there: the benchmark fails instead, saying
// what the box said.
constexpr wchar_t kConfirmationTitle[] = L"Подтверждение";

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
            if (std::wstring(title) == kConfirmationTitle) {
              PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
              return TRUE;
            }
            std::fprintf(stderr, "install_bench: a message box appeared: %s\n", narrow(title).c_str());
            ExitProcess(2);
          }
          return TRUE;
        },
        static_cast<LPARAM>(process));
  }
}

// The wizard of the program in the folder ("setup.exe" installs its package, "Uninstall.exe"
// removes what its list names), with the benchmark's working folder.
std::unique_ptr<WizardWindow> openWizard(platform::System& system, const fs::path& folder,
                                         const std::string& workFolder,
                                         const char* program = "setup.exe") {
  if (!SetCurrentDirectoryW(folder.wstring().c_str())) fail("cannot enter " + utf8(folder));
  RunContext context;
  context.programFile = utf8(folder / program);
  context.workFolder = workFolder;
  std::unique_ptr<WizardWindow> wizard = WizardWindow::create(GetModuleHandleW(nullptr), system, context);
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

// Runs the message loop until the page shows. Answers the seconds of the step the wizard runs on
// its way: the dispatch of its longest timer tick, the one that runs the step.
double longestTickUntil(WizardWindow& wizard, WizardPage page) {
  double longest = 0;
  const double deadline = now() + 3600;
  while (!pageShown(wizard, page)) {
    if (now() > deadline) fail("the step did not end");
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

// Walks the wizard from its welcome page to the install page, as a user does, until the finish
// page shows. Answers the seconds of the install step.
double installThroughTheWizard(WizardWindow& wizard) {
  press(wizard, WizardPage::installWelcome, WizardButton::next);
  press(wizard, WizardPage::folderChoice, WizardButton::next);
  press(wizard, WizardPage::ready, WizardButton::next);
  if (!pageShown(wizard, WizardPage::install)) fail("the wizard did not reach its install page");
  return longestTickUntil(wizard, WizardPage::installFinish);
}

struct RemovalSeconds {
  double step = 0;    // the removal step, up to the finish page with its report laid out
  double paint = 0;   // then painting the finish page and its report
};

// Walks the removal pages as a user does: every item selected, "Далее", the confirmation
// answered "Да"; until the finish page is painted with the removal report, a line per item, in it.
RemovalSeconds removeThroughTheWizard(WizardWindow& wizard, std::size_t itemCount) {
  press(wizard, WizardPage::removalWelcome, WizardButton::next);
  SendMessageW(GetDlgItem(wizard.pageWindow(WizardPage::removalSelection), control::kSelectAll), BM_CLICK, 0, 0);
  press(wizard, WizardPage::removalSelection, WizardButton::next);
  if (!pageShown(wizard, WizardPage::removal)) fail("the wizard did not reach its removal page");
  RemovalSeconds seconds;
  seconds.step = longestTickUntil(wizard, WizardPage::removalFinish);
  const double start = now();
  RedrawWindow(wizard.handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  seconds.paint = now() - start;
  const HWND report = GetDlgItem(wizard.pageWindow(WizardPage::removalFinish), control::kRemovalReport);
  const auto shownLines = static_cast<std::size_t>(SendMessageW(report, EM_GETLINECOUNT, 0, 0));
  if (!IsWindowVisible(report) || shownLines < itemCount) {
    fail("the removal report shows " + std::to_string(shownLines) + " lines of " + std::to_string(itemCount));
  }
  return seconds;
}

// --- The figures ---------------------------------------------------------------------------------

// The best of a figure's runs.
struct Best {
  double seconds = kNever;
  void add(double runSeconds) { seconds = std::min(seconds, runSeconds); }
};

struct Figure {
  std::string name;
  double ours = 0;
  double plain = 0;
  double limit = 0;
  double ratio() const { return plain / ours; }
  bool held() const { return ratio() >= limit; }
};

class Figures {
 public:
  void add(const std::string& name, const Best& ours, const Best& plain, double limit) {
    figures_.push_back({name, ours.seconds, plain.seconds, limit});
  }
  bool allHeld() const {
    return std::all_of(figures_.begin(), figures_.end(), [](const Figure& figure) { return figure.held(); });
  }
  // One line per figure, ratio = plain seconds / our seconds.
  void print() const {
    std::printf("\n%-52s %9s %9s %7s %6s  %s\n", "figure (best of each side's runs)", "ours s", "plain s", "ratio",
                "limit", "result");
    for (const Figure& figure : figures_) {
      std::printf("%-52s %9.3f %9.3f %7.2f %6.2f  %s\n", figure.name.c_str(), figure.ours, figure.plain,
                  figure.ratio(), figure.limit, figure.held() ? "ok" : "MISSED");
    }
    std::fflush(stdout);
  }

 private:
  std::vector<Figure> figures_;
};

// One line as a run ends, so a long run shows that it moves.
void showRun(const std::string& what, int run, double seconds) {
  std::printf("  run %d  %-58s %8.2f s\n", run + 1, what.c_str(), seconds);
  std::fflush(stdout);
}

// The package of packageFolder as one setup.exe in oneFileFolder: this benchmark's own image
// standing for the setup program, then the table of the package's files, which follow it. Read and
// written through fixed buffers, so memory stays flat whatever the size.
void writeOneFileProgram(platform::System& system, const fs::path& packageFolder, const fs::path& oneFileFolder,
                         const std::vector<std::pair<std::string, std::string>>& files) {
  fs::create_directories(oneFileFolder);
  std::vector<package::PayloadFile> table;
  std::vector<char> buffer(package::kStreamBufferBytes);
  for (const auto& [name, content] : files) {
    const std::unique_ptr<ByteReader> file =
        content.empty() ? platform::openFileReader(system, utf8(packageFolder / name))
                        : std::make_unique<StringReader>(content);
    if (!file) fail("cannot read " + utf8(packageFolder / name));
    Sha256 hash;
    package::PayloadFile row{name, package::Placement::inside, 0, 0, {}};
    while (const std::size_t count = file->read(buffer.data(), buffer.size())) {
      hash.update(buffer.data(), count);
      row.size += count;
    }
    row.digest = hash.finish();
    table.push_back(row);
  }
  std::uint64_t offset = package::payloadTableSize(table);
  for (package::PayloadFile& row : table) {
    row.offset = offset;
    offset += row.size;
  }
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::unique_ptr<SeekableReader> image = platform::openFileReader(system, narrow(self));
  const std::unique_ptr<ByteWriter> program = platform::openFileWriter(system, utf8(oneFileFolder / "setup.exe"));
  if (!image || !program) fail("cannot write " + utf8(oneFileFolder / "setup.exe"));
  package::copyProgramImage(*image, *program);
  const std::string tableBytes = package::payloadTable(table);
  program->write(tableBytes.data(), tableBytes.size());
  for (const auto& [name, content] : files) {
    const std::unique_ptr<ByteReader> file =
        content.empty() ? platform::openFileReader(system, utf8(packageFolder / name))
                        : std::make_unique<StringReader>(content);
    while (const std::size_t count = file->read(buffer.data(), buffer.size())) program->write(buffer.data(), count);
  }
  program->close();
}

class Benchmark {
 public:
  Benchmark(fs::path corpusFolder, fs::path work)
      : corpusFolder_(std::move(corpusFolder)), work_(std::move(work)), plain_(work_) {}

  int run() {
    const double start = now();
    std::atomic<bool> stopWatching{false};
    std::thread watcher(watchForBoxes, std::ref(stopWatching));
    try {
      const Corpus corpus = readCorpus(corpusFolder_);
      std::printf("corpus %s: %s\n", utf8(corpusFolder_).c_str(), corpus.name.c_str());
      std::fflush(stdout);
      const Prepared many = prepare(corpus, "many");
      installMany(corpus, many);
      installLarge(largestFiles(corpus, kLargeFileCount));
      unpack(many, corpus.totalBytes());
    } catch (...) {
      stopWatching = true;
      watcher.join();
      throw;
    }
    stopWatching = true;
    watcher.join();
    std::printf("%s\nwhole run %.0f s\n", costs_.c_str(), now() - start);
    figures_.print();
    return figures_.allHeld() ? 0 : 1;
  }

 private:
  struct Prepared {
    fs::path package;
    fs::path list;
    fs::path target;
    fs::path plainTarget;
  };

  Prepared prepare(const Corpus& corpus, const std::string& name) {
    Prepared prepared{work_ / (name + "_package"), work_ / (name + "_list.txt"), work_ / (name + "_installed"),
                      work_ / (name + "_plain")};
    const double start = now();
    writePackage(system_, corpus, prepared.package, prepared.target, prepared.plainTarget, prepared.list);
    std::printf("package of %s written in %.1f s\n", corpus.name.c_str(), now() - start);
    std::fflush(stdout);
    return prepared;
  }

  // The plain side first in even runs, ours first in odd ones: neither always follows the other.
  template <typename PlainSide, typename OurSide>
  static void inTurns(int run, const PlainSide& plainSide, const OurSide& ourSide) {
    if (run % 2 == 0) {
      plainSide();
      ourSide();
    } else {
      ourSide();
      plainSide();
    }
  }

  // An install that no removal follows is cleared away untimed: every install creates its folders.
  static void clearAway(const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    requireGone(folder);
  }

  static void requireGone(const fs::path& folder) {
    if (fs::exists(folder)) fail("still there: " + utf8(folder));
  }

  double install(const Corpus& corpus, const Prepared& prepared) {
    std::unique_ptr<WizardWindow> wizard = openWizard(system_, prepared.package, workFolder_.path());
    const double seconds = installThroughTheWizard(*wizard);
    closeWizard(wizard);
    requireInstalled(corpus, prepared.target);
    return seconds;
  }

  // Each run, in turns: the plain cut of every file and its deletion; our install through the
  // wizard and our removal of it; our install through the engine, cancelled and rolled back.
  void installMany(const Corpus& corpus, const Prepared& prepared) {
    Best plainCut;
    Best plainDelete;
    Best ourInstall;
    Best ourRemoval;
    Best ourRollBack;
    for (int run = 0; run < kRuns; ++run) {
      const auto plainSide = [&] {
        const double cutSeconds = plain_.cut(prepared.list, prepared.package / "setup.pak");
        plainCut.add(cutSeconds);
        showRun("plain cut", run, cutSeconds);
        const double deleteSeconds = plain_.remove(prepared.list);
        plainDelete.add(deleteSeconds);
        showRun("plain deletion", run, deleteSeconds);
        requireGone(prepared.plainTarget);
      };
      const auto ourSide = [&] {
        const double installSeconds = install(corpus, prepared);
        ourInstall.add(installSeconds);
        showRun("install through the wizard", run, installSeconds);
        const RemovalSeconds removal = remove(corpus, prepared);
        ourRemoval.add(removal.step + removal.paint);
        char what[96];
        std::snprintf(what, sizeof what, "removal through the wizard (step %.2f s, paint %.2f s)", removal.step,
                      removal.paint);
        showRun(what, run, removal.step + removal.paint);
        const double rollBackSeconds = rollBack(corpus, prepared, run + 1 == kRuns);
        ourRollBack.add(rollBackSeconds);
        showRun("roll-back after a cancel", run, rollBackSeconds);
      };
      inTurns(run, plainSide, ourSide);
    }
    figures_.add("install, " + corpus.name, ourInstall, plainCut, kInstallLimit);
    figures_.add("removal, " + corpus.name, ourRemoval, plainDelete, kDeletionLimit);
    figures_.add("roll-back after a cancel, " + corpus.name, ourRollBack, plainDelete, kDeletionLimit);
  }

  // From the package folder, then from the same package as one setup.exe.
  void installLarge(const Corpus& corpus) {
    const Prepared prepared = prepare(corpus, "large");
    Prepared oneFile = prepared;
    oneFile.package = work_ / "large_one_file";
    writeOneFileProgram(system_, prepared.package, oneFile.package, {{"setup.info", ""}, {"setup.pak", ""}});
    const std::pair<const char*, const Prepared*> forms[] = {{"", &prepared}, {", one setup.exe", &oneFile}};
    for (const auto& [form, package] : forms) {
      Best plainCut;
      Best ourInstall;
      for (int run = 0; run < kQuickRuns; ++run) {
        const auto plainSide = [&] {
          plainCut.add(plain_.cut(prepared.list, prepared.package / "setup.pak"));
          plain_.remove(prepared.list);
          requireGone(prepared.plainTarget);
        };
        const auto ourSide = [&] {
          ourInstall.add(install(corpus, *package));
          clearAway(prepared.target);
        };
        inTurns(run, plainSide, ourSide);
      }
      std::printf("  %d runs  install of the %s%s: ours at best %.3f s, plain cut at best %.3f s\n", kQuickRuns,
                  corpus.name.c_str(), form, ourInstall.seconds, plainCut.seconds);
      std::fflush(stdout);
      figures_.add("install, " + corpus.name + form, ourInstall, plainCut, kInstallLimit);
    }
  }

  // The removal wizard on a removal list of every installed file.
  RemovalSeconds remove(const Corpus& corpus, const Prepared& prepared) {
    const fs::path folder = work_ / "removal";
    fs::create_directories(folder);
    // The list as an installation leaves it: its entry's whole-key line at the end, and the
    // entry, which starts this uninstaller, holding the list's digest.
    const AppsEntryKey entry{platform::RegistryRoot::CurrentUser,
                             std::string(kUninstallEntriesKey) + "\\QuillmakerBenchmark"};
    system_.writeString(entry.root, entry.keyPath, "UninstallString",
                        "\"" + utf8(folder / "Uninstall.exe") + "\"");
    std::vector<std::string> lines = targetPaths(corpus, prepared.target);
    lines.push_back(wholeKeyLine("HKEY_CURRENT_USER", entry.keyPath));
    recordRemovalListDigest(system_, entry,
                            writeRemovalList(system_, utf8(folder / "Uninstall.info"), lines,
                                             createdFolders(corpus, prepared.target)));
    std::unique_ptr<WizardWindow> wizard = openWizard(system_, folder, workFolder_.path(), "Uninstall.exe");
    const RemovalSeconds seconds = removeThroughTheWizard(*wizard, lines.size());
    closeWizard(wizard);
    requireRemoved(corpus, prepared.target);
    return seconds;
  }

  // The install engine with the wizard window as its SetupUi, cancelled once every file was
  // written: the whole install log is rolled back.
  double rollBack(const Corpus& corpus, const Prepared& prepared, bool showCosts) {
    std::unique_ptr<WizardWindow> wizard = openWizard(system_, prepared.package, workFolder_.path());
    TimedUi ui(*wizard);
    SetupState state;
    state.programFile = utf8(prepared.package / "setup.exe");
    state.workFolder = workFolder_.path();
    Startup startup(system_, ui, state);
    startup.windowCreated();
    startup.windowShown();
    state.installProgress.setMaximum(state.entryCount);
    InstallEngine engine(system_, ui, state);
    double installSeconds = 0;
    double rollBackSeconds = 0;
    std::string costs;
    const double installStart = now();
    ui.afterPump = [&] {
      if (state.cancelRequested || state.installLog.size() < corpus.files.size()) return;
      installSeconds = now() - installStart;
      costs = "the install step through the engine (" + seconds_(installSeconds) + "):\n" + costsOf(ui, installSeconds);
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
    if (showCosts) {
      costs_ += "\nwhere the time of the last run went:\n" + costs + "the roll-back (" + seconds_(rollBackSeconds) +
                "):\n" + costsOf(ui, rollBackSeconds);
    }
    return rollBackSeconds;
  }

  static std::string seconds_(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
  }

  // The corpus's data as one zlib stream, unpacked with the unpack window shown, against bare
  // inflate; each side's output is deleted before the other side runs.
  void unpack(const Prepared& prepared, std::uint64_t dataBytes) {
    const fs::path folder = work_ / "unpack";
    fs::create_directories(folder);
    const fs::path pack = folder / "setup.pak";
    const fs::path output = folder / "setup.pak.temp";
    const fs::path plainOutput = folder / "plain.out";
    const double start = now();
    compressData(system_, prepared.package / "setup.pak", pack);
    std::printf("compressed stream, level \"Максимум\": %llu MiB, in %.1f s\n",
                static_cast<unsigned long long>(fs::file_size(pack) >> 20), now() - start);
    std::fflush(stdout);
    againstBareInflate("unpack at start, " + std::to_string(dataBytes >> 20) + " MiB", "unpack at start", pack,
                       plainOutput, [&] {
                         const double seconds = unpackOnce(prepared, pack, output, dataBytes);
                         fs::remove(output);
                         return seconds;
                       });
    unpackOneFile(prepared, pack, plainOutput, dataBytes);
  }

  // One of our unpacks of the stream `pack` (which deletes its output and gives its seconds)
  // against bare inflate of it, in turns, each side's output gone before the other side runs.
  void againstBareInflate(const std::string& figure, const std::string& runName, const fs::path& pack,
                          const fs::path& plainOutput, const std::function<double()>& ourUnpack) {
    Best plain;
    Best ours;
    for (int run = 0; run < kRuns; ++run) {
      const auto plainSide = [&] {
        const double plainSeconds = plain_.inflate(pack, plainOutput);
        plain.add(plainSeconds);
        fs::remove(plainOutput);
        showRun("bare inflate", run, plainSeconds);
      };
      const auto ourSide = [&] {
        const double ourSeconds = ourUnpack();
        ours.add(ourSeconds);
        showRun(runName, run, ourSeconds);
      };
      inTurns(run, plainSide, ourSide);
    }
    figures_.add(figure, ours, plain, kUnpackLimit);
  }

  // The compressed package as one setup.exe: with the wizard window open on it, the stream is
  // unpacked with the unpack window shown straight out of the program's own file, its digest
  // taken on the way and checked at the end, as the start of setup.exe alone does. Against bare
  // inflate of the same stream.
  void unpackOneFile(const Prepared& prepared, const fs::path& pack, const fs::path& plainOutput,
                     std::uint64_t dataBytes) {
    const fs::path folder = work_ / "unpack_one_file";
    std::string info = platform::readWholeFile(system_, utf8(prepared.package / "setup.info")).value_or("");
    const std::string stored = text::toCp1251("[8]=Нет\r\n");
    const std::size_t level = info.find(stored);
    if (level == std::string::npos) fail("the benchmark's description names no level");
    info.replace(level, stored.size(), text::toCp1251("[8]=Максимум\r\n"));
    writeOneFileProgram(system_, pack.parent_path(), folder, {{"setup.info", info}, {"setup.pak", ""}});
    const fs::path output = fs::path(workFolder_.path()) / "unpacked";
    againstBareInflate("unpack at start, one setup.exe, " + std::to_string(dataBytes >> 20) + " MiB",
                       "unpack at start, out of setup.exe", pack, plainOutput, [&] {
                         const double seconds = unpackFromProgram(folder, output, dataBytes);
                         fs::remove(output);
                         return seconds;
                       });
  }


  double unpackFromProgram(const fs::path& folder, const fs::path& output, std::uint64_t dataBytes) {
    std::unique_ptr<WizardWindow> wizard = openWizard(system_, folder, workFolder_.path());
    TimedUi ui(*wizard);
    UnpackProgress progress(ui);
    SetupState state;
    state.programFile = utf8(folder / "setup.exe");
    const double start = now();
    loadProgramPayload(system_, state);
    std::unique_ptr<DigestingReader> input;
    package::StreamFiles files;
    std::unique_ptr<SeekableReader> stream = openPackageFile(system_, state.programFile, state.payload, "setup.pak");
    if (!stream) fail("the one-file program carries no stream");
    files.inputSize = stream->size();
    files.openInput = [&]() -> std::unique_ptr<ByteReader> {
      input = std::make_unique<DigestingReader>(std::move(stream));
      return std::make_unique<BorrowedReader>(*input);
    };
    files.openOutput = [&] { return platform::openFileWriter(system_, utf8(output)); };
    ui.showUnpackWindow();
    ui.processPendingMessages();
    const package::StreamResult result = package::decompressFile(files, dataBytes, progress);
    input->readToEnd();
    const bool checked = matchesPayload(state, "setup.pak", input->bytesRead(), input->finish());
    ui.closeUnpackWindow();
    const double seconds = now() - start;
    closeWizard(wizard);
    if (!result) fail("the unpack failed: " + result.message + " " + result.reason);
    if (!checked) fail("the stream carried in setup.exe does not match its digest");
    if (fs::file_size(output) != dataBytes) fail("the unpack gave the wrong size");
    return seconds;
  }

  double unpackOnce(const Prepared& prepared, const fs::path& pack, const fs::path& output, std::uint64_t dataBytes) {
    std::unique_ptr<WizardWindow> wizard = openWizard(system_, prepared.package, workFolder_.path());
    TimedUi ui(*wizard);
    UnpackProgress progress(ui);
    package::StreamFiles files;
    files.openInput = [&] { return platform::openFileReader(system_, utf8(pack)); };
    files.inputSize = fs::file_size(pack);
    files.openOutput = [&] { return platform::openFileWriter(system_, utf8(output)); };
    const double start = now();
    ui.showUnpackWindow();
    ui.processPendingMessages();
    const package::StreamResult result = package::decompressFile(files, dataBytes, progress);
    ui.closeUnpackWindow();
    const double seconds = now() - start;
    closeWizard(wizard);
    if (!result) fail("the unpack failed: " + result.message + " " + result.reason);
    if (fs::file_size(output) != dataBytes) fail("the unpack gave the wrong size");
    return seconds;
  }

  fs::path corpusFolder_;
  fs::path work_;
  platform::WindowsSystem system_;
  // Where the setup program copies and unpacks its package, as it does at every start.
  setup::WorkFolder workFolder_{system_};
  PlainCutter plain_;
  Figures figures_;
  std::string costs_;  // where the time went, printed before the figures
};

}  // namespace
}  // namespace qm::setup::win32

int wmain(int argc, wchar_t** argv) {
  namespace fs = std::filesystem;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: install_bench.exe <corpus folder> [work folder]\n");
    return 2;
  }
  qm::platform::ComApartment apartment;
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  const fs::path corpus = fs::absolute(fs::path(argv[1]));
  const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::path(current) / L"install_bench.work";
  std::error_code error;
  fs::remove_all(work, error);
  fs::create_directories(work);
  int status = 2;
  try {
    status = qm::setup::win32::Benchmark(corpus, fs::absolute(work)).run();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "install_bench: %s\n", failure.what());
  }
  SetCurrentDirectoryW(current);
  fs::remove_all(work, error);
  return status;
}
