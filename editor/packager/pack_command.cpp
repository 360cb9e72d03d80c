#include "editor/packager/pack_command.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/byte_stream.h"
#include "base/sha256.h"
#include "base/text.h"
#include "base/windows_path.h"
#include "editor/packager/duplicate_files.h"
#include "package/compression.h"
#include "package/data_file.h"
#include "package/program_payload.h"
#include "package/install_targets.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"

namespace qm::editor::packager {
namespace {

constexpr std::string_view kBrowseTitle = "Выберите папку";
constexpr std::string_view kBrowseLabel = "Текущая папка";

constexpr std::string_view kNoSystemMessage = "Выберите хотя бы одну поддерживаемую систему";
constexpr std::string_view kNoCompressionMessage = "Выберите сжатие";
constexpr std::string_view kFolderUnavailableMessage = "Выбранная директория недоступна";
constexpr std::string_view kAbortedMessage = "Прервано пользователем!";
constexpr std::string_view kReplaceDataFileQuestion =
    "Файл setup.pak уже существует! Перезаписать?";
constexpr std::string_view kReplaceDescriptionQuestion =
    "Файл setup.info уже существует! Перезаписать?";
constexpr std::string_view kCannotCreateDataFileMessage =
    "Не удается создать файл setup.pak, возможно у вас нет прав на запись в сохраняемый каталог";
constexpr std::string_view kCannotCreateDescriptionMessage =
    "Не удается создать файл setup.info, возможно у вас нет прав на запись в сохраняемый каталог";

constexpr std::string_view kSetupProgramName = "setup.exe";
// The compressed data until it is complete; then it takes the name "setup.pak".
constexpr std::string_view kCompressedDataFileName = "setup.pak.new";
constexpr std::string_view kSetupProgramCopyFailedMessage =
    "Файл \"Setup.exe\" невозможно скопировать в конечную папку, попробуйте сделать это вручную";
constexpr std::string_view kSetupProgramMissingMessageStart =
    "Файл \"Setup.exe\" не найден в папке программы (";
constexpr std::string_view kSetupProgramMissingMessageEnd =
    "), поэтому он не может быть скопирован в конечную папку";

constexpr std::string_view kUninstallerName = "Uninstall.exe";
constexpr std::string_view kSigningFolderMessage =
    "Не удалось создать временную папку для подписи программы удаления";
constexpr std::string_view kOneFileNeedsProgramMessage =
    "Пакет одним файлом собирается только с программой установки Windows, пакет не собран";
// Authenticode finds the signature through 32-bit file offsets: a signed file ends before 4 GiB.
constexpr std::uint64_t kSignableFileBytes = 0xFFFF'FFFFull;
// Room for the certificate table, "setup.info" and the table of digests when the size of a
// signed one-file package is judged before it is written.
constexpr std::uint64_t kSignedPackageReserveBytes = 16ull * 1024 * 1024;

// A picture or the music that an option flag adds to the package under a fixed name.
struct OptionalFile {
  Flag flag;
  Setting setting;
  std::string_view packageName;  // followed by the source's extension
  bool isPicture;
  std::string_view missingQuestion;
  std::string_view copyFailedMessage;
};

constexpr std::array<OptionalFile, 3> kOptionalFiles = {{
    {Flag::FullScreenPicture, Setting::FullScreenPicture, "setup_bk", true,
     "Файл заднего полноэкранного фона недоступен! Продолжить?",
     "Файл заднего полноэкранного фона невозможно скопировать в конечную папку, попробуйте "
     "сделать это вручную"},
    {Flag::Music, Setting::Music, "setup", false, "Файл фоновой музыки недоступен! Продолжить?",
     "Файл фоновой музыки невозможно скопировать в конечную папку, попробуйте сделать это "
     "вручную"},
    {Flag::SetupWindowPicture, Setting::SetupWindowPicture, "setup", true,
     "Файл фона программы установки недоступен! Продолжить?",
     "Файл фона программы установки невозможно скопировать в конечную папку, попробуйте "
     "сделать это вручную"},
}};

// File contents travel through one buffer of this size, so memory stays the same whatever the
// size of the files. Smaller blocks cost a system call pair per block: at 64 KiB packing ran at
// about two thirds of the speed of a plain copy, at 2 KiB at a tenth.
constexpr std::size_t kCopyBlockBytes = 256 * 1024;

// A file of the package as it was written, for the table of digests that the setup program
// carries: its name, size and SHA-256.
struct WrittenFile {
  explicit WrittenFile(std::string fileName) : name(std::move(fileName)) {}
  std::string name;
  Sha256 hash;
  std::uint64_t bytes = 0;
};

// A row of the setup program's table, and where the bytes of a file carried inside it come from.
struct CarriedFile {
  package::PayloadFile entry;
  std::string source;
};

// Ends the writing of a package: the author answered No, or a move failed. Carries the message
// to show once the package files are gone.
struct PackingAborted {
  std::string message;
};

std::string_view fileNameOf(std::string_view path) {
  const auto separator = path.rfind('\\');
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The extension of a path as it stands, dot included; empty when the file name has no dot.
std::string extensionOf(std::string_view path) {
  const std::string_view name = fileNameOf(path);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// The setup program looks for its pictures as ".jpg" and ".bmp" only, so a ".jpeg" picture goes
// into the package as ".jpg" (its letters keeping their case) to be shown at all.
std::string packagePictureExtension(std::string extension) {
  if (text::equalsIgnoreCase(extension, ".jpeg")) extension.erase(3, 1);
  return extension;
}

// The level setting 8 names; an empty setting is packed like "Нет", stored. Any other text that
// names no level is refused before packing starts.
CompressionLevel compressionLevelOf(const InstallationSettings& settings) {
  return package::compressionLevelNamed(settings[Setting::Compression])
      .value_or(CompressionLevel::None);
}

bool anySystemTicked(const InstallationSettings& settings) {
  return std::any_of(package::kSystemFlags.begin(), package::kSystemFlags.end(),
                     [&settings](Flag flag) { return settings.has(flag); });
}

// The nodes whose item lists go into the package, in tree order. The folder tree's root never
// holds entries; it is left out all the same.
std::vector<const Node*> nodesWithEntries(const Tree& tree) {
  std::vector<const Node*> nodes;
  tree.walk([&nodes](const Node& node) {
    if (node.parent && !node.items.empty()) nodes.push_back(&node);
    return true;
  });
  return nodes;
}

std::uint64_t countEntries(const Project& project) {
  std::uint64_t total = 0;
  for (const Tree* tree : {&project.folderTree, &project.keyTree}) {
    for (const Node* node : nodesWithEntries(*tree)) total += node->items.size();
  }
  return total;
}

std::string fileTargetPath(const Node& folder, std::string_view sourcePath) {
  return projectPath(folder) + std::string(fileNameOf(sourcePath));
}

// Every text that "setup.info" will hold, as it will be written.
std::vector<std::string> packageTexts(const Project& project) {
  std::vector<std::string> texts;
  for (const Setting setting : package::kAllSettings) texts.push_back(project.settings[setting]);
  for (const Node* folder : nodesWithEntries(project.folderTree)) {
    for (const std::string& entry : folder->items) {
      texts.push_back(isShortcutEntry(entry) ? entry : fileTargetPath(*folder, entry));
    }
  }
  for (const Node* key : nodesWithEntries(project.keyTree)) {
    texts.push_back(projectPath(*key));
    texts.insert(texts.end(), key->items.begin(), key->items.end());
  }
  return texts;
}

// The message for the first text that code page 1251 cannot hold, naming the character and the
// text; nothing when every text can be written.
std::optional<std::string> unencodableTextMessage(const Project& project) {
  for (const std::string& text : packageTexts(project)) {
    if (const auto character = text::firstUnencodable(text)) {
      return text::unencodableMessage(*character) + "\n" + text;
    }
  }
  return std::nullopt;
}

// The size and digest of a file, read through a fixed buffer; nothing when it cannot be read.
std::optional<package::PayloadFile> digestOf(platform::System& system, const std::string& path,
                                             const std::string& name) {
  try {
    const std::unique_ptr<SeekableReader> file = platform::openFileReader(system, path);
    if (!file) return std::nullopt;
    Sha256 hash;
    package::PayloadFile digested{name, package::Placement::beside, 0, 0, {}};
    std::vector<char> buffer(64 * 1024);
    while (const std::size_t count = file->read(buffer.data(), buffer.size())) {
      hash.update(buffer.data(), count);
      digested.size += count;
    }
    digested.digest = hash.finish();
    return digested;
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// The size of a file as it lies; 0 when it cannot be told.
std::uint64_t sizeOf(platform::System& system, const std::string& path) {
  try {
    const std::unique_ptr<SeekableReader> file = platform::openFileReader(system, path);
    return file ? file->size() : 0;
  } catch (const std::runtime_error&) {
    return 0;
  }
}

std::string signFailedMessage(std::string_view name, const platform::CommandResult& result) {
  std::string message = result.exitCode
                            ? "Команда подписи файла «" + std::string(name) + "» завершилась с кодом " +
                                  std::to_string(*result.exitCode) + ", пакет не собран"
                            : "Команду подписи файла «" + std::string(name) +
                                  "» не удалось запустить, пакет не собран";
  std::string output = result.output;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  if (!output.empty()) message += ":\n" + output;
  return message;
}

// The message for the first entry that the setup program could not install safely (a ".." name,
// a drive, a device name ...), naming the entry and what is wrong with it; nothing when every
// entry can be installed where its folder says.
std::optional<std::string> unsafeTargetMessage(const Project& project) {
  for (const Node* folder : nodesWithEntries(project.folderTree)) {
    for (const std::string& entry : folder->items) {
      const bool shortcut = isShortcutEntry(entry);
      const auto unsafe = package::unsafeTargetOf(shortcut ? entry : fileTargetPath(*folder, entry));
      if (!unsafe) continue;
      const std::string what =
          shortcut ? "Ярлык «" + shortcutFields(entry).name + "» в папке «" + projectPath(*folder) + "»"
                   : "Файл «" + entry + "»";
      return what + " нельзя упаковать: " + package::unsafeTargetText(*unsafe);
    }
  }
  return std::nullopt;
}

// "N файлов из T - P%", P truncated to a whole number.
std::string progressTitle(std::uint64_t done, std::uint64_t total) {
  return std::to_string(done) + " файлов из " + std::to_string(total) + " - " +
         std::to_string(done * 100 / total) + "%";
}

// The packing window from its creation to its closing. The main window's title is saved when
// the window is created and put back when it is closed, whichever way the command ends.
class PackingWindow {
 public:
  PackingWindow(PackUi& ui, std::uint64_t total) : ui_(ui) {
    ui_.createPackingWindow();
    ui_.setProgress(0, total);
    savedTitle_ = ui_.mainWindowTitle();
  }
  ~PackingWindow() { close(); }
  PackingWindow(const PackingWindow&) = delete;
  PackingWindow& operator=(const PackingWindow&) = delete;

  void close() {
    if (!open_) return;
    open_ = false;
    ui_.closePackingWindow();
    ui_.setMainWindowTitle(savedTitle_);
  }

 private:
  PackUi& ui_;
  std::string savedTitle_;
  bool open_ = true;
};

// The sources of the project's files, in the order they are packed.
std::vector<std::string> fileSources(const Project& project) {
  std::vector<std::string> sources;
  for (const Node* folder : nodesWithEntries(project.folderTree)) {
    for (const std::string& entry : folder->items) {
      if (!isShortcutEntry(entry)) sources.push_back(entry);
    }
  }
  return sources;
}

// A file that later files repeat, as it went into the data.
struct PackedOriginal {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  Sha256Digest digest{};
};

class Packer {
 public:
  Packer(Editor& editor, PackUi& ui, platform::System& system, const std::string& editorFolder,
         const std::string& setupProgramName, const PackOptions& options)
      : editor_(editor),
        ui_(ui),
        system_(system),
        editorFolder_(paths::withTrailingSeparator(editorFolder)),
        setupProgramName_(setupProgramName),
        options_(options) {}
  ~Packer() {
    if (signingFolder_) platform::removeFolderTree(system_, *signingFolder_);
  }
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  PackOutcome run();

 private:
  const Project& project() const { return editor_.project(); }
  const InstallationSettings& settings() const { return editor_.project().settings; }
  std::string packagePath(std::string_view name) const { return folder_ + std::string(name); }

  void showTab(Tab tab);
  bool collectSettings();
  std::optional<std::string> choosePackageFolder();
  bool confirmMissingOptionalFiles();
  bool confirmReplacingPackage();
  bool confirmMissingFiles();
  bool signing() const { return !options_.signCommand.empty(); }
  std::string setupProgramSource() const { return editorFolder_ + setupProgramName_; }
  bool fitsSignature();
  bool prepareSignedUninstaller();
  bool signFile(const std::string& path, std::string_view shownName);

  PackOutcome writePackage();
  bool createDataFile(CompressionLevel level);
  ByteWriter& data() { return compressor_ ? static_cast<ByteWriter&>(*compressor_) : *dataFile_; }
  void writeDescriptionAndData(std::uint64_t total, package::SetupInfoFormat format);
  void packEntry(const Node& folder, const std::string& entry,
                 package::SetupInfoWriter& description);
  bool packAsDuplicate(std::size_t fileIndex, const std::string& targetPath,
                       const std::string& sourcePath, package::SetupInfoWriter& description);
  std::optional<std::uint64_t> copyContents(const std::string& sourcePath, Sha256* hash);
  void makeSourceWritable(const std::string& sourcePath);
  void confirmSkipping(PackQuestion question, const std::string& text);
  void showEntryDone(std::uint64_t done, std::uint64_t total);
  void finishCompression();
  void storeDataFile();
  bool takeCompressedData();
  void abandonPackage(const std::string& message);
  PackOutcome finishPackage(bool optionalFilesCopied);
  bool copySetupProgram();
  void appendCarriedFile(const CarriedFile& file, ByteWriter& output);
  bool signSetupProgram();
  void removeWrittenPackage();
  bool copyOptionalFiles();
  // The package's files with their digests, in the order they were written, then the signed
  // uninstaller; those carried inside the program with their offsets set. Once, when the package
  // files are complete: it ends their digests.
  std::vector<CarriedFile> tableFiles();
  std::vector<package::PayloadFile> tableRows() const;

  Editor& editor_;
  PackUi& ui_;
  platform::System& system_;
  std::string editorFolder_;
  std::string setupProgramName_;
  PackOptions options_;
  // One setup.exe that carries the package, by the project's option or the caller's.
  bool oneFile_ = false;
  std::string folder_;  // the package folder, ending with "\"
  // The signed uninstaller, in a private folder that goes with the packer.
  std::optional<std::string> signingFolder_;
  std::optional<CarriedFile> signedUninstaller_;
  // The rows of setup.exe's table and the sources of the files it carries.
  std::vector<CarriedFile> carried_;
  // Each package file is hashed as it is written; what is finally in the folder is what the
  // table of the setup program vouches for.
  WrittenFile descriptionWritten_{std::string(package::kSetupInfoFileName)};
  // The uncompressed data, which is "setup.pak" when it is stored; the compressed stream.
  WrittenFile dataWritten_{std::string(package::kDataFileName)};
  std::optional<WrittenFile> compressedWritten_;
  std::vector<package::PayloadFile> optionalWritten_;
  // The data file being written: "setup.pak.temp" when the data is stored, the compressed
  // stream's "setup.pak.new" otherwise, which the compressor writes into.
  std::unique_ptr<ByteWriter> dataFile_;
  std::unique_ptr<package::DataCompressor> compressor_;
  std::unique_ptr<ByteWriter> description_;
  // The bytes of file contents in the data so far: the offset of the next file's bytes.
  std::uint64_t runningSum_ = 0;
  DuplicateFiles duplicates_;
  // The files that later ones repeat, by their place among the package's files, once packed.
  std::map<std::size_t, PackedOriginal> packedOriginals_;
  std::size_t fileIndex_ = 0;  // the place of the next file among the package's files
  std::vector<char> buffer_;
  // The optional files whose absence the author accepted.
  std::vector<const OptionalFile*> acceptedMissing_;
};

PackOutcome Packer::run() {
  // Before the tabs store their controls, which would put a level the list shows in its place.
  if (!package::isKnownCompressionSetting(settings()[Setting::Compression])) {
    ui_.showError(unknownCompressionLevelMessage(settings()[Setting::Compression]));
    return PackOutcome::Refused;
  }
  if (const auto problem = signCommandProblem(options_.signCommand); signing() && problem) {
    ui_.showError(*problem);
    return PackOutcome::Refused;
  }
  if (!collectSettings()) return PackOutcome::Refused;
  oneFile_ = options_.oneFile || settings().has(Flag::OneFile);
  if (signing() && oneFile_ && !fitsSignature()) return PackOutcome::Refused;
  const std::optional<std::string> chosen = choosePackageFolder();
  if (!chosen) return PackOutcome::Refused;
  if (!confirmMissingOptionalFiles()) return PackOutcome::Refused;
  folder_ = paths::withTrailingSeparator(*chosen);
  if (!confirmReplacingPackage()) return PackOutcome::Refused;
  if (ui_.checksFilesBeforeWriting() && !confirmMissingFiles()) return PackOutcome::Refused;
  return writePackage();
}

// A signed file cannot pass 4 GiB. The compressed size is not known before the data is
// written, so the sizes of the project's files as they are stand for it: a package that could
// grow past the limit is refused before anything is written.
bool Packer::fitsSignature() {
  std::uint64_t bound = kSignedPackageReserveBytes + 2 * sizeOf(system_, setupProgramSource());
  std::uint64_t data = 0;
  for (const Node* folder : nodesWithEntries(project().folderTree)) {
    for (const std::string& entry : folder->items) {
      if (!isShortcutEntry(entry)) data += sizeOf(system_, entry);
    }
  }
  // Neither zlib nor any other stream grows incompressible data by a sixty-fourth.
  bound += data + data / 64;
  for (const OptionalFile& file : kOptionalFiles) {
    if (settings().has(file.flag)) bound += sizeOf(system_, settings()[file.setting]);
  }
  if (bound <= kSignableFileBytes) return true;
  ui_.showError("Подписанный setup.exe не может быть больше 4 ГБ, а этот пакет одним файлом может "
                "занять до " + std::to_string(bound) +
                " байт. Соберите его папкой (подпись setup.exe покроет контрольные суммы файлов) "
                "или одним файлом без подписи.");
  return false;
}

// The uninstaller is the setup program's image alone, signed by the author and carried inside
// setup.exe, so that the Uninstall.exe an installation leaves bears the author's signature too.
// True with nothing done when there is no Windows program to sign (reported later).
bool Packer::prepareSignedUninstaller() {
  try {
    const std::unique_ptr<SeekableReader> program = platform::openFileReader(system_, setupProgramSource());
    if (!program || !package::programImageEnd(*program)) return true;
    signingFolder_ = system_.createPrivateFolder();
    if (!signingFolder_) {
      ui_.showError(std::string(kSigningFolderMessage));
      return false;
    }
    const std::string path = platform::joinPath(*signingFolder_, std::string(kUninstallerName));
    std::unique_ptr<ByteWriter> output = platform::openFileWriter(system_, path);
    if (!output) {
      ui_.showError(std::string(kSigningFolderMessage));
      return false;
    }
    package::copyProgramImage(*program, *output);
    output->close();
    if (!signFile(path, kUninstallerName)) return false;
    std::optional<package::PayloadFile> digested = digestOf(system_, path, std::string(kUninstallerName));
    if (!digested) {
      ui_.showError("Подписанная программа удаления недоступна, пакет не собран");
      return false;
    }
    digested->placement = package::Placement::inside;
    signedUninstaller_ = CarriedFile{*digested, path};
    return true;
  } catch (const std::runtime_error& failure) {
    ui_.showError(std::string("Программу удаления не удалось подготовить к подписи: ") + failure.what());
    return false;
  }
}

// Runs the author's command on the file; false after its output was shown when it failed or left
// no Windows program behind.
bool Packer::signFile(const std::string& path, std::string_view shownName) {
  ui_.setMainWindowTitle("Подпись файла " + std::string(shownName));
  ui_.processPendingMessages();
  const platform::CommandResult result =
      system_.runCommandOnFile(options_.signCommand, kSignedFilePlaceholder, path);
  if (!result.exitCode || *result.exitCode != 0) {
    ui_.showError(signFailedMessage(shownName, result));
    return false;
  }
  try {
    const std::unique_ptr<SeekableReader> signedFile = platform::openFileReader(system_, path);
    if (signedFile && package::programImageEnd(*signedFile)) return true;
  } catch (const std::runtime_error&) {
  }
  ui_.showError("После команды подписи файл «" + std::string(shownName) +
                "» не является программой Windows, пакет не собран");
  return false;
}

void Packer::showTab(Tab tab) {
  editor_.showTab(tab);
  ui_.activeTabChanged(tab);
}

// Leaving the Properties and Description tabs stores their controls into the settings, which
// every check below and "setup.info" then read.
bool Packer::collectSettings() {
  for (const Tab tab : {Tab::Properties, Tab::Description, Tab::Registry, Tab::Files}) {
    showTab(tab);
  }
  if (!anySystemTicked(settings())) {
    showTab(Tab::Properties);
    ui_.showError(std::string(kNoSystemMessage));
    return false;
  }
  if (settings()[Setting::Compression].empty()) {
    showTab(Tab::Properties);
    ui_.showError(std::string(kNoCompressionMessage));
    return false;
  }
  // Refused before the folder is even chosen, so that nothing is created for a package that
  // could not be written.
  if (const auto message = unencodableTextMessage(project())) {
    ui_.showError(*message);
    return false;
  }
  if (const auto message = unsafeTargetMessage(project())) {
    ui_.showError(*message);
    return false;
  }
  return true;
}

std::optional<std::string> Packer::choosePackageFolder() {
  const auto chosen = ui_.browseForFolder(std::string(kBrowseTitle), std::string(kBrowseLabel));
  if (!chosen || chosen->empty()) return std::nullopt;
  if (!system_.folderExists(*chosen)) system_.createFolder(*chosen);
  if (!system_.folderExists(*chosen)) {
    ui_.showError(std::string(kFolderUnavailableMessage));
    return std::nullopt;
  }
  return chosen;
}

bool Packer::confirmMissingOptionalFiles() {
  for (const OptionalFile& file : kOptionalFiles) {
    if (!settings().has(file.flag)) continue;
    if (system_.fileExists(settings()[file.setting])) continue;
    if (!ui_.ask(PackQuestion::MissingOptionalFile, std::string(file.missingQuestion))) {
      ui_.showError(std::string(kAbortedMessage));
      return false;
    }
    acceptedMissing_.push_back(&file);
  }
  return true;
}

bool Packer::confirmReplacingPackage() {
  const std::pair<std::string_view, std::string_view> existingFiles[] = {
      {package::kDataFileName, kReplaceDataFileQuestion},
      {package::kSetupInfoFileName, kReplaceDescriptionQuestion}};
  for (const auto& [name, question] : existingFiles) {
    if (!system_.fileExists(packagePath(name))) continue;
    if (!ui_.ask(PackQuestion::ExistingPackageFile, std::string(question))) {
      ui_.showError(std::string(kAbortedMessage));
      return false;
    }
  }
  return true;
}

std::string missingFileQuestion(const std::string& sourcePath) {
  return "Файл " + sourcePath + " не найден! Продолжить?";
}

// The same question that packing asks when it comes to a missing file, asked for every one
// before the folder is touched. A Yes is asked again, and answered the same, when packing
// comes to that file.
bool Packer::confirmMissingFiles() {
  for (const Node* folder : nodesWithEntries(project().folderTree)) {
    for (const std::string& entry : folder->items) {
      if (isShortcutEntry(entry) || system_.fileExists(entry)) continue;
      if (!ui_.ask(PackQuestion::MissingFile, missingFileQuestion(entry))) {
        ui_.showError(std::string(kAbortedMessage));
        return false;
      }
    }
  }
  return true;
}

PackOutcome Packer::writePackage() {
  const std::uint64_t total = countEntries(project());
  PackingWindow window(ui_, total);
  buffer_.resize(kCopyBlockBytes);
  const CompressionLevel level = compressionLevelOf(settings());
  // The uninstaller is signed before the package is written: a signing command that fails
  // leaves the folder as it was.
  if (signing() && !prepareSignedUninstaller()) return PackOutcome::Abandoned;

  // Before anything is written: whether "setup.info" holds duplicate records decides its first
  // line.
  duplicates_ = DuplicateFiles::find(system_, fileSources(project()), [this] { ui_.processPendingMessages(); });
  const package::SetupInfoFormat format =
      level == CompressionLevel::Ultra || !duplicates_.empty() ? package::SetupInfoFormat::extended
                                                               : package::SetupInfoFormat::original;

  try {
    if (!createDataFile(level)) {
      ui_.showError(std::string(kCannotCreateDataFileMessage));
      return PackOutcome::Refused;
    }
  } catch (const package::CodecFailure&) {
    ui_.showErrorWithoutOwner(std::string(package::compress_step::kCreateStreamsFailed));
    dataFile_.reset();
    system_.deleteFile(packagePath(kCompressedDataFileName));
    return PackOutcome::Refused;
  }
  description_ = platform::openFileWriter(system_, packagePath(package::kSetupInfoFileName));
  if (description_) {
    description_ = std::make_unique<DigestingWriter>(std::move(description_), descriptionWritten_.hash,
                                                     descriptionWritten_.bytes);
  }
  if (!description_) {
    ui_.showError(std::string(kCannotCreateDescriptionMessage));
    compressor_.reset();
    dataFile_.reset();
    system_.deleteFile(packagePath(package::kTemporaryDataFileName));
    system_.deleteFile(packagePath(kCompressedDataFileName));
    return PackOutcome::Refused;
  }

  // Reading a source file or writing a package file can fail halfway; the streams then throw
  // with the operation and the path, and the package is given up like one the author aborted.
  try {
    writeDescriptionAndData(total, format);
    if (compressor_) {
      finishCompression();
    } else {
      storeDataFile();
    }
  } catch (const PackingAborted& aborted) {
    abandonPackage(aborted.message);
    return PackOutcome::Abandoned;
  } catch (const package::CodecFailure&) {
    ui_.showErrorWithoutOwner(std::string(package::compress_step::kCompressFailed));
    abandonPackage({});
    return PackOutcome::Abandoned;
  } catch (const std::runtime_error& failure) {
    abandonPackage(failure.what());
    return PackOutcome::Abandoned;
  }
  if (level != CompressionLevel::None && !takeCompressedData()) return PackOutcome::Abandoned;

  system_.deleteFile(packagePath(package::kTemporaryDataFileName));
  // The optional files first: the setup program's table holds their digests too.
  const bool optionalFilesCopied = copyOptionalFiles();
  return finishPackage(optionalFilesCopied);
}

// The setup program goes last, with the table of what the package holds; a one-file package then
// takes in the files that it carries, which leave the folder.
PackOutcome Packer::finishPackage(bool optionalFilesCopied) {
  carried_ = tableFiles();
  const bool programCopied = copySetupProgram();
  if (oneFile_ && !programCopied) {
    removeWrittenPackage();
    return PackOutcome::Abandoned;
  }
  if (programCopied && signing() && !signSetupProgram()) {
    removeWrittenPackage();
    return PackOutcome::Abandoned;
  }
  if (oneFile_) {
    for (const CarriedFile& carried : carried_) {
      if (carried.source == packagePath(carried.entry.name)) system_.deleteFile(carried.source);
    }
  }
  return programCopied && optionalFilesCopied ? PackOutcome::Packed
                                              : PackOutcome::PackedWithCopyFailures;
}

// Stored, the data goes into "setup.pak.temp", which takes the name "setup.pak" at the end;
// compressed, it goes straight through the compressor into "setup.pak.new": nothing is written
// and read back before it is compressed. False when the file cannot be created; CodecFailure
// when the compressor cannot be.
bool Packer::createDataFile(CompressionLevel level) {
  const bool compressed = level != CompressionLevel::None;
  const std::string path =
      packagePath(compressed ? kCompressedDataFileName : package::kTemporaryDataFileName);
  // One left behind by an interrupted packing is hidden, and Windows refuses to empty a hidden
  // file that is opened without asking for that mark: take the marks off so it is emptied.
  const auto leftover = system_.attributes(path);
  if (leftover && *leftover != platform::FileAttributes{}) system_.setAttributes(path, {});
  dataFile_ = platform::openFileWriter(system_, path);
  if (!dataFile_ || !system_.fileExists(path)) {
    dataFile_.reset();
    return false;
  }
  // What is written is "setup.pak": its bytes are hashed for the setup program's table.
  WrittenFile& written = compressed ? compressedWritten_.emplace(std::string(package::kDataFileName)) : dataWritten_;
  dataFile_ = std::make_unique<DigestingWriter>(std::move(dataFile_), written.hash, written.bytes);
  if (compressed) {
    compressor_ = package::DataCompressor::create(level, *dataFile_, [this] { ui_.processPendingMessages(); });
    return true;
  }
  platform::FileAttributes attributes =
      system_.attributes(path).value_or(platform::FileAttributes());
  attributes.hidden = true;
  attributes.readOnly = false;
  system_.setAttributes(path, attributes);
  return true;
}

void Packer::writeDescriptionAndData(std::uint64_t total, package::SetupInfoFormat format) {
  package::SetupInfoWriter description(*description_);
  // A one-file package says so in its options, whether the project or the caller asked for it,
  // so that both give the same bytes.
  InstallationSettings written = settings();
  if (oneFile_ && !written.has(Flag::OneFile)) {
    std::vector<Flag> flags;
    for (const Flag flag : package::kAllFlags) {
      if (written.has(flag) || flag == Flag::OneFile) flags.push_back(flag);
    }
    written[Setting::Flags] = package::flagsText(flags);
  }
  description.writeHeader(written, format);
  ui_.showPackingWindow();

  description.beginRecords();
  std::uint64_t done = 0;
  for (const Node* folder : nodesWithEntries(project().folderTree)) {
    for (const std::string& entry : folder->items) {
      packEntry(*folder, entry, description);
      showEntryDone(++done, total);
    }
  }

  // Registry values count in the total but never move the bar.
  description.writeTotalSize(runningSum_);
  description.beginRegistry();
  for (const Node* key : nodesWithEntries(project().keyTree)) {
    description.writeKey(projectPath(*key));
    for (const std::string& entry : key->items) description.writeValue(entry);
  }

  description_->close();
  description_.reset();
  if (!compressor_) {
    dataFile_->close();
    dataFile_.reset();
  }
  ui_.setPackingText(std::string(kCompressingText));
}

void Packer::packEntry(const Node& folder, const std::string& entry,
                       package::SetupInfoWriter& description) {
  if (isShortcutEntry(entry)) {
    description.writeShortcutRecord(entry);
    return;
  }
  const std::size_t fileIndex = fileIndex_++;
  const std::string targetPath = fileTargetPath(folder, entry);
  if (packAsDuplicate(fileIndex, targetPath, entry, description)) return;
  const std::uint64_t offset = runningSum_;
  // A file that later ones repeat is hashed as it goes into the data: they are stored as repeats
  // only of the content it was found with.
  std::optional<Sha256> hash;
  if (duplicates_.isRepeated(fileIndex)) hash.emplace();
  const std::optional<std::uint64_t> size = copyContents(entry, hash ? &*hash : nullptr);
  if (!size) return;
  description.writeFileRecord(targetPath, *size);
  runningSum_ += *size;
  if (hash) packedOriginals_[fileIndex] = PackedOriginal{offset, *size, hash->finish()};
  ui_.showBytesPacked(runningSum_);
}

// Writes the record of a file that repeats an earlier one's content, which is already in the
// data as it was found; false when the file is to be packed as any other.
bool Packer::packAsDuplicate(std::size_t fileIndex, const std::string& targetPath,
                             const std::string& sourcePath, package::SetupInfoWriter& description) {
  const std::optional<std::size_t> original = duplicates_.originalOf(fileIndex);
  if (!original) return false;
  const auto packed = packedOriginals_.find(*original);
  if (packed == packedOriginals_.end() || packed->second.size != duplicates_.sizeOf(*original) ||
      packed->second.digest != duplicates_.digestOf(*original) || !system_.fileExists(sourcePath)) {
    return false;
  }
  makeSourceWritable(sourcePath);
  description.writeDuplicateRecord(targetPath, packed->second.size, packed->second.offset);
  return true;
}

void Packer::makeSourceWritable(const std::string& sourcePath) {
  if (const auto attributes = system_.attributes(sourcePath); attributes && attributes->readOnly) {
    platform::FileAttributes writable = *attributes;
    writable.readOnly = false;
    system_.setAttributes(sourcePath, writable);
  }
}

// Appends a source file to the data: its size, or nothing when the author chose to skip a file
// that is missing or cannot be opened. The bytes also go into `hash` when there is one.
std::optional<std::uint64_t> Packer::copyContents(const std::string& sourcePath, Sha256* hash) {
  if (!system_.fileExists(sourcePath)) {
    confirmSkipping(PackQuestion::MissingFile, missingFileQuestion(sourcePath));
    return std::nullopt;
  }
  makeSourceWritable(sourcePath);
  const std::unique_ptr<ByteReader> source = platform::openFileReader(system_, sourcePath);
  if (!source) {
    confirmSkipping(PackQuestion::UnreadableFile, "Файл " + sourcePath + " недоступен! Продолжить?");
    return std::nullopt;
  }
  ByteWriter& target = data();
  std::uint64_t size = 0;
  while (const std::size_t count = source->read(buffer_.data(), buffer_.size())) {
    target.write(buffer_.data(), count);
    if (hash) hash->update(buffer_.data(), count);
    size += count;
  }
  return size;
}

void Packer::confirmSkipping(PackQuestion question, const std::string& text) {
  if (!ui_.ask(question, text)) {
    throw PackingAborted{std::string(kAbortedMessage)};
  }
}

void Packer::showEntryDone(std::uint64_t done, std::uint64_t total) {
  ui_.setProgress(done, total);
  ui_.setMainWindowTitle(progressTitle(done, total));
  ui_.processPendingMessages();
}

void Packer::storeDataFile() {
  const std::string temporaryPath = packagePath(package::kTemporaryDataFileName);
  const std::string dataPath = packagePath(package::kDataFileName);
  // The data is already complete; should it not take the final name, the new "setup.info" must
  // not stay beside an old "setup.pak" that does not match it.
  if (!system_.moveFile(temporaryPath, dataPath)) {
    throw PackingAborted{"Не удалось переименовать файл «" + temporaryPath + "» в «" + dataPath +
                         "»"};
  }
  ui_.processPendingMessages();
  // The data took the hidden mark of the temporary file: left hidden, it would not be seen, nor
  // copied with the package by whoever copies what they see.
  if (!system_.setAttributes(dataPath, {})) {
    ui_.showError("Не удалось снять атрибут «скрытый» с файла «" + dataPath +
                  "», снимите его вручную");
  }
}

// Ends the compressed stream: the blocks still on the threads are written, then the file is
// closed. The bar runs over the data's bytes meanwhile and ends full.
void Packer::finishCompression() {
  ui_.setMainWindowTitle(std::string(package::compress_step::kCompress));
  ui_.setProgress(compressor_->bytesDone(), runningSum_);
  ui_.processPendingMessages();
  compressor_->close();
  ui_.setProgress(1, 1);
  ui_.setMainWindowTitle(std::string(package::compress_step::kSave));
  ui_.processPendingMessages();
  compressor_.reset();
  dataFile_->close();
  dataFile_.reset();
}

// The stream went into a file beside "setup.pak" that takes its name only once it is complete,
// so that a packing that fails never leaves the new "setup.info" beside an earlier "setup.pak"
// that does not match it, and that earlier one stays as it was. False when the package was
// given up.
bool Packer::takeCompressedData() {
  const std::string compressedPath = packagePath(kCompressedDataFileName);
  const std::string dataPath = packagePath(package::kDataFileName);
  if (!system_.moveFile(compressedPath, dataPath)) {
    abandonPackage("Не удалось переименовать файл «" + compressedPath + "» в «" + dataPath + "»");
    return false;
  }
  return true;
}

// The way out once the package files exist: nothing half-written stays behind. An existing
// "setup.pak" belongs to an earlier package and is left as it is.
// An empty message: the failure was reported already.
void Packer::abandonPackage(const std::string& message) {
  compressor_.reset();
  dataFile_.reset();
  description_.reset();
  system_.deleteFile(packagePath(package::kTemporaryDataFileName));
  system_.deleteFile(packagePath(kCompressedDataFileName));
  system_.deleteFile(packagePath(package::kSetupInfoFileName));
  if (!message.empty()) ui_.showError(message);
}

// False when the setup program could not be copied (reported).
bool Packer::copySetupProgram() {
  const std::string source = setupProgramSource();
  if (!system_.fileExists(source)) {
    ui_.showError(std::string(kSetupProgramMissingMessageStart) + editorFolder_ +
                  std::string(kSetupProgramMissingMessageEnd));
    return false;
  }
  const std::string target = packagePath(kSetupProgramName);
  // The program goes into the package with the table of the package's digests behind its image,
  // so that setup.exe checks its package before it uses it, and an author who signs setup.exe
  // signs the digests too; the files it carries follow the table. A file that is no Windows
  // program carries no table; it is copied as it is, and can carry no package.
  bool copied = false;
  std::string reason;
  try {
    const std::unique_ptr<SeekableReader> program = platform::openFileReader(system_, source);
    if (program && package::programImageEnd(*program)) {
      std::unique_ptr<ByteWriter> output = platform::openFileWriter(system_, target);
      if (output) {
        package::copyProgramImage(*program, *output);
        const std::string table = package::payloadTable(tableRows());
        output->write(table.data(), table.size());
        for (const CarriedFile& file : carried_) {
          if (file.entry.placement == package::Placement::inside) appendCarriedFile(file, *output);
        }
        output->close();
        copied = true;
      }
    } else if (program && !oneFile_) {
      copied = system_.copyFile(source, target);
    } else if (program) {
      reason = std::string(kOneFileNeedsProgramMessage);
    }
  } catch (const std::runtime_error& failure) {
    copied = false;
    reason = failure.what();
  }
  if (!copied) {
    system_.deleteFile(target);
    ui_.showError(std::string(kSetupProgramCopyFailedMessage) + (reason.empty() ? "" : "\n" + reason));
    return false;
  }
  return true;
}

// The bytes of a file that setup.exe carries, checked against the digest taken when the file was
// written: a file changed in between would be refused by every installation.
void Packer::appendCarriedFile(const CarriedFile& file, ByteWriter& output) {
  const std::unique_ptr<SeekableReader> input = platform::openFileReader(system_, file.source);
  if (!input) throw std::runtime_error("Файл «" + file.source + "» недоступен");
  Sha256 hash;
  std::uint64_t size = 0;
  while (const std::size_t count = input->read(buffer_.data(), buffer_.size())) {
    hash.update(buffer_.data(), count);
    output.write(buffer_.data(), count);
    size += count;
  }
  if (size != file.entry.size || hash.finish() != file.entry.digest) {
    throw std::runtime_error("Файл «" + file.source + "» изменился во время упаковки");
  }
}

// Signs the finished setup.exe; false after the failure was shown, also when the command changed
// more than the signature: the table must still be where it was, with the same rows.
bool Packer::signSetupProgram() {
  const std::string path = packagePath(kSetupProgramName);
  if (!signFile(path, kSetupProgramName)) return false;
  try {
    const std::unique_ptr<SeekableReader> signedProgram = platform::openFileReader(system_, path);
    const std::optional<package::ProgramPayload> payload =
        signedProgram ? package::readProgramPayload(*signedProgram) : std::nullopt;
    if (payload && payload->files == tableRows()) return true;
  } catch (const std::runtime_error&) {
  }
  ui_.showError("Команда подписи изменила в файле «setup.exe» не только подпись, пакет не собран");
  return false;
}

// No package is left: every file that this packing put into the folder goes.
void Packer::removeWrittenPackage() {
  system_.deleteFile(packagePath(kSetupProgramName));
  system_.deleteFile(packagePath(package::kSetupInfoFileName));
  system_.deleteFile(packagePath(package::kDataFileName));
  for (const package::PayloadFile& file : optionalWritten_) system_.deleteFile(packagePath(file.name));
}

std::vector<package::PayloadFile> Packer::tableRows() const {
  std::vector<package::PayloadFile> rows;
  for (const CarriedFile& file : carried_) rows.push_back(file.entry);
  return rows;
}

std::vector<CarriedFile> Packer::tableFiles() {
  const package::Placement placement = oneFile_ ? package::Placement::inside : package::Placement::beside;
  std::vector<CarriedFile> files;
  WrittenFile& data = compressedWritten_ ? *compressedWritten_ : dataWritten_;
  for (WrittenFile* written : {&descriptionWritten_, &data}) {
    files.push_back({{written->name, placement, 0, written->bytes, written->hash.finish()},
                     packagePath(written->name)});
  }
  for (package::PayloadFile optional : optionalWritten_) {
    optional.placement = placement;
    files.push_back({optional, packagePath(optional.name)});
  }
  if (signedUninstaller_) files.push_back(*signedUninstaller_);
  // Offsets count from the table's start; the files follow it in the table's order.
  std::vector<package::PayloadFile> rows;
  for (const CarriedFile& file : files) rows.push_back(file.entry);
  std::uint64_t offset = package::payloadTableSize(rows);
  for (CarriedFile& file : files) {
    if (file.entry.placement != package::Placement::inside) continue;
    file.entry.offset = offset;
    offset += file.entry.size;
  }
  return files;
}

// Every failure is reported; false when a file that the author did not accept as missing could
// not be copied.
bool Packer::copyOptionalFiles() {
  bool allCopied = true;
  for (const OptionalFile& file : kOptionalFiles) {
    if (!settings().has(file.flag)) continue;
    const std::string& source = settings()[file.setting];
    std::string extension = extensionOf(source);
    if (file.isPicture) extension = packagePictureExtension(extension);
    const std::string name = std::string(file.packageName) + extension;
    const std::optional<package::PayloadFile> copy =
        system_.copyFile(source, packagePath(name)) ? digestOf(system_, packagePath(name), name)
                                                    : std::nullopt;
    if (!copy) {
      ui_.showError(std::string(file.copyFailedMessage));
      if (std::find(acceptedMissing_.begin(), acceptedMissing_.end(), &file) ==
          acceptedMissing_.end()) {
        allCopied = false;
      }
      continue;
    }
    optionalWritten_.push_back(*copy);
  }
  return allCopied;
}

}  // namespace

std::optional<std::string> signCommandProblem(std::string_view command) {
  if (command.find(kSignedFilePlaceholder) != std::string_view::npos) return std::nullopt;
  return "В команде подписи нет {file}: на его место подставляется путь к подписываемому файлу";
}

PackOutcome packProject(Editor& editor, PackUi& ui, platform::System& system,
                        const std::string& editorFolder, const std::string& setupProgramName,
                        const PackOptions& options) {
  return Packer(editor, ui, system, editorFolder, setupProgramName, options).run();
}

}  // namespace qm::editor::packager
