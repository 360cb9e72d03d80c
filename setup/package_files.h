#pragma once
// Where a run finds its package and keeps its own copies of it. The package lies in the
// program's own file (one setup.exe that carries it) or beside that file; nothing of it is
// looked for in the current folder. Before a file of the
// package is used it is copied, or unpacked, into the run's private working folder, its bytes
// checked on the way against the table that the packer attached to the program (their size and
// SHA-256); from then on only that copy is read, so a file changed beside the package while the
// wizard waits changes nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_stream.h"
#include "base/sha256.h"
#include "package/program_payload.h"
#include "platform/system.h"
#include "setup/setup_state.h"

namespace qm::setup {

// The folder of the program's own file, ending with "\".
std::string programFolder(const SetupState& state);
// A file beside the program: where the package and the removal list lie.
std::string besideProgram(const SetupState& state, std::string_view name);
// A file in the run's working folder: the checked copies.
std::string inWorkFolder(const SetupState& state, std::string_view name);

// Reads the table attached to the program's own file into the state. Throws
// package::PayloadError when it is damaged; a program that carries none leaves nothing.
void loadProgramPayload(platform::System& system, SetupState& state);
// The table attached to the program's file; nothing when it carries none or cannot be read.
std::optional<package::ProgramPayload> readPayloadOf(platform::System& system,
                                                     const std::string& programFile);

// Opens a file of the package where it lies: the program's table places it inside the program's
// own file or beside it; without a table it lies beside. nullptr when it is not there or cannot
// be opened. The bytes are those that lie there, not yet checked.
std::unique_ptr<SeekableReader> openPackageFile(platform::System& system, const std::string& programFile,
                                                const std::optional<package::ProgramPayload>& payload,
                                                std::string_view name);
// Whether the package has the file where the table (or, without one, the folder) places it.
bool packageFileExists(platform::System& system, const SetupState& state, std::string_view name);

// The message for a package file whose bytes are not those the packer packed.
std::string changedFileMessage(std::string_view name);
// The message when the working folder cannot be made or written.
std::string workFolderMessage();

enum class Staging {
  copied,      // the copy is in the working folder, checked when the table lists the file
  absent,      // not where the package keeps it, or not in the program's table: it has none
  unreadable,  // there, but it cannot be opened or read
  changed,     // its bytes differ from the table's (or the table lists it and it is missing)
  notCopied,   // the working folder refused the copy (a full disk)
};

// Copies the package file into the working folder, checking it against the table. A file that
// the table lists is required; one it does not list is left alone, whatever lies beside the
// program under that name. Without a table, what lies there is taken as it is. `progress`, when
// given, hears the bytes copied so far after every block.
Staging stagePackageFile(platform::System& system, const SetupState& state, std::string_view name,
                         const std::function<void(std::uint64_t copied, std::uint64_t size)>& progress = {});

// The uninstaller's program as the package carries it: the packer may place the setup program,
// signed without the package, in the table as "Uninstall.exe".
inline constexpr std::string_view kPackedUninstallerName = "Uninstall.exe";

// Writes the uninstaller program to the path: the one the package carries, as start-up checked
// it into the working folder, or else the running program's image alone, without the package it carries (a program
// that is no Windows program is copied as it is). False when it could not be written; nothing
// is left at the path then.
bool writeUninstallerProgram(platform::System& system, const SetupState& state, const std::string& target);

// Whether bytes of that size and digest are the file's as the table gives it; true when the
// program carries no table.
bool matchesPayload(const SetupState& state, std::string_view name, std::uint64_t size,
                    const Sha256Digest& digest);

// A reader that hashes every byte that passes through it: the data file is checked as it is
// unpacked, so the bytes checked are the bytes used.
class DigestingReader final : public ByteReader {
 public:
  explicit DigestingReader(std::unique_ptr<ByteReader> source) : source_(std::move(source)) {}
  std::size_t read(char* buffer, std::size_t size) override;
  // Reads what is left to the end, so that trailing bytes are hashed too.
  void readToEnd();
  std::uint64_t bytesRead() const { return bytesRead_; }
  Sha256Digest finish() { return hash_.finish(); }

 private:
  std::unique_ptr<ByteReader> source_;
  BackgroundSha256 hash_;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace qm::setup
