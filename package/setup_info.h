#pragma once
// "setup.info", the package description: the one module that knows its lines and keywords.
// The editor's pack engine writes it through SetupInfoWriter while it copies the file contents;
// the setup program reads it in passes: StartupReading at start (version, total size,
// compression, record count, settings) and InstallReading when the install step runs (records
// one by one, then the registry lines).
//
// Text inside is UTF-8; the file is code page 1251 with CR LF line ends. Keywords are compared
// on the file's bytes, exactly. Readers never trust the file: whatever it holds, they stop at
// its end, keep memory within SetupInfoLimits and report a damaged file by SetupInfoError.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/byte_stream.h"
#include "package/installation_settings.h"

namespace qm::package {

class SetupInfoLines;

inline constexpr std::string_view kSetupInfoFileName = "setup.info";

// Shown when the first line is not this version's; the setup program then ends.
inline constexpr std::string_view kVersionMismatchMessage =
    "Версия файла установки и программы не совпадают, установка прервана!";

// --- Writing ---------------------------------------------------------------------------------

// The format a package is written in. The original one for every package that uses nothing
// newer, so that such a package stays byte for byte what it always was; the extended one for a
// package whose data is LZMA2 ("Ультра") or that holds duplicate records. A setup program that
// knows only the original format refuses an extended package by its version message before it
// unpacks or installs anything.
enum class SetupInfoFormat { original, extended };

// Emits the lines in the order the pack engine produces them:
//   writeHeader(settings)                   version line, "[installinfo]", the fifteen settings
//   beginRecords()                          "[filesinfo]"
//   writeFileRecord / writeShortcutRecord   one record per file copied and per shortcut
//   / writeDuplicateRecord                  (extended format only) a file that repeats an earlier
//                                           one's bytes
//   writeTotalSize(sum of the file sizes)   "[summsize]=..."
//   beginRegistry()                         "[reginfo]"
//   writeKey, then writeValue per value     per key that holds values
// Each call converts its whole text first and writes only then, so a text that code page 1251
// cannot hold (qm::text::UnencodableText) leaves nothing of that call in the file. Errors of the
// underlying writer (std::runtime_error) pass through. Values are written as they are: a line
// break inside one makes it span several physical lines, as multi-line settings do.
class SetupInfoWriter {
 public:
  explicit SetupInfoWriter(ByteWriter& file) : file_(file) {}

  void writeHeader(const InstallationSettings& settings,
                   SetupInfoFormat format = SetupInfoFormat::original);
  void beginRecords();
  // targetPath: the folder's project path followed by the file's name, for example
  // "Моя компания\Мой продукт\app.exe" or "%Desktop%\readme.txt"; size: the bytes copied.
  void writeFileRecord(std::string_view targetPath, std::uint64_t size);
  // shortcutEntry: the encoded entry as the project holds it, beginning with "?link?".
  void writeShortcutRecord(std::string_view shortcutEntry);
  // A file whose content is that of an earlier file: its target path, its size and the offset in
  // the uncompressed data where the earlier file's bytes begin. It takes no bytes of its own:
  //   [Name]=<target path>
  //   [Same]=<size>@<offset>
  // Only in a file written in the extended format.
  void writeDuplicateRecord(std::string_view targetPath, std::uint64_t size, std::uint64_t offset);
  void writeTotalSize(std::uint64_t totalSize);
  void beginRegistry();
  // keyPath: the key's project path, for example "HKEY_CURRENT_USER\Software\Vendor\".
  void writeKey(std::string_view keyPath);
  // valueEntry: the encoded entry, "?reg?type?reg?name?reg?data?reg?".
  void writeValue(std::string_view valueEntry);

 private:
  void writeLines(const std::vector<std::string>& utf8Lines);

  ByteWriter& file_;
};

// --- Reading: limits and errors ----------------------------------------------------------------

// What a reader holds at most, so that a damaged or hostile file cannot make it grow without
// bound. A well-formed package stays far below these.
struct SetupInfoLimits {
  // One physical line, and one record's name rebuilt from several physical lines.
  std::size_t maximumLineBytes = 16u << 20;
  // The licence and description texts together, as UTF-8, each line counted with its bytes
  // plus the cost of keeping it as a separate line.
  std::size_t maximumTextBytes = 64u << 20;
};

enum class SetupInfoFault {
  cannotOpen,            // the file could not be opened for a pass
  missingFilesSection,   // no line "[filesinfo]"
  missingTotalSize,      // no line beginning "[summsize]=" / "[summsize]"
  missingCompression,    // no line beginning "[8]="
  missingRegistrySection,  // no line "[reginfo]" after "[filesinfo]"
  badNumber,             // a total size or file size that is not a decimal number of bytes
  nameWithoutSize,       // a record's name line with no "[Size]=" line before the file ends
  badRepeat,             // a duplicate record that names bytes not yet before it in the data
  lineTooLong,           // a line (or a rebuilt name) longer than maximumLineBytes
  textTooLong,           // licence and description longer than maximumTextBytes
};

// A damaged "setup.info". what() is a message in the programs' language that names the fault and
// the physical line (counted from 1) at which it was found; kind() and lineNumber() are there for
// the engines to decide what to do.
class SetupInfoError : public std::runtime_error {
 public:
  SetupInfoError(SetupInfoFault kind, std::uint64_t lineNumber);
  SetupInfoFault kind() const { return kind_; }
  std::uint64_t lineNumber() const { return lineNumber_; }

 private:
  SetupInfoFault kind_;
  std::uint64_t lineNumber_;
};

// Opens "setup.info" from its beginning; nullptr when it cannot be opened.
using OpenSetupInfo = std::function<std::unique_ptr<ByteReader>()>;

// --- Reading at start ----------------------------------------------------------------------------

struct TotalSize {
  std::uint64_t bytes = 0;  // at most the largest signed 64-bit number
  std::string digits;       // the number as written in the file
};

struct StartupSettings {
  InstallationSettings values;  // each setting's first physical line
  // Every physical line of settings 5 and 6, the first one included, for the licence and
  // description pages.
  std::vector<std::string> licenceLines;
  std::vector<std::string> descriptionLines;
};

// The passes the setup program runs at start, in this order. Each pass opens the file anew,
// except the record count, which reads on from where the compression pass stopped.
// Every pass throws SetupInfoError for a damaged file; a failure of the underlying reader
// (std::runtime_error) passes through.
class StartupReading {
 public:
  explicit StartupReading(OpenSetupInfo open, SetupInfoLimits limits = {});
  ~StartupReading();
  StartupReading(const StartupReading&) = delete;
  StartupReading& operator=(const StartupReading&) = delete;

  // Pass 1: whether the first line is exactly the version line of a format this version reads,
  // the original or the extended one. An empty file or one that cannot be opened is not.
  bool versionAccepted();
  // Pass 2: the number behind the first line that begins with "[summsize]=".
  TotalSize totalSize();
  // Pass 3: the text behind the first line that begins with "[8]=".
  std::string compressionSetting();
  // Pass 4: reading on after the compression line, the lines after "[filesinfo]" up to and
  // including "[reginfo]". Runs the compression pass first when it has not run.
  std::uint64_t recordLineCount();
  // Pass 5: the settings, from the third line up to "[filesinfo]".
  StartupSettings settings();

 private:
  class Pass;
  std::unique_ptr<Pass> openPass();

  OpenSetupInfo open_;
  SetupInfoLimits limits_;
  std::unique_ptr<Pass> afterCompression_;
};

// --- Reading at installation ---------------------------------------------------------------------

// A record of the files section. A shortcut's name is its entry ("?link?..."); its size is 0
// and it takes no bytes of the data file. A duplicate record takes no bytes either: its content
// is the `size` bytes at `repeatedOffset` of the data, which the records before it have already
// taken.
struct PackageRecord {
  std::string name;
  std::uint64_t size = 0;
  std::optional<std::uint64_t> repeatedOffset;
  bool isShortcut() const;
  bool isDuplicate() const { return repeatedOffset.has_value(); }
};

// "[Key]=ROOT\sub\path\": the root name as written and the subkey path without its trailing "\".
// The root name is not checked here; the install engine looks it up.
struct RegistryKeyLine {
  std::string rootName;
  std::string subkeyPath;
};

// "[Value]=?reg?type?reg?name?reg?data?reg?". A field whose closing "?reg?" is missing runs to
// the end of the line, and the fields after it are empty.
struct RegistryValueLine {
  std::string type;
  std::string name;
  std::string data;
};

using RegistryLine = std::variant<RegistryKeyLine, RegistryValueLine>;

// Pass 7, over a file opened from its beginning. The calls follow the file:
//   start()              skips up to and including "[filesinfo]"
//   nextRecord()         until it answers nothing: the records are over at "[summsize]"; a
//                        duplicate record whose bytes do not lie wholly in the data of the file
//                        records before it is damage (badRepeat)
//   nextRegistryLine()   until it answers nothing: the end of the file
// Lines of the registry part that are neither key nor value lines are passed over. Throws
// SetupInfoError for a damaged file, and std::logic_error when called out of order.
class InstallReading {
 public:
  explicit InstallReading(ByteReader& file, SetupInfoLimits limits = {});
  ~InstallReading();
  InstallReading(const InstallReading&) = delete;
  InstallReading& operator=(const InstallReading&) = delete;

  void start();
  std::optional<PackageRecord> nextRecord();
  std::optional<RegistryLine> nextRegistryLine();

 private:
  enum class Stage { created, records, registry, finished };

  std::unique_ptr<SetupInfoLines> lines_;
  SetupInfoLimits limits_;
  Stage stage_ = Stage::created;
  // The bytes of data that the file records read so far take.
  std::uint64_t dataBefore_ = 0;
};

}  // namespace qm::package
