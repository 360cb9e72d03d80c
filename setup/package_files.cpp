/*
 * Finds the files of the package, either inside the program file or beside it, and copies them
 * into the working folder while checking them against the program's payload table.
 * loadProgramPayload has to run first, because the later steps take an empty payload in the state
 * to mean that there is no table: names are then looked up beside the program and no digest is
 * compared. Reading goes through openPackageFile, which hides where a file lies, and
 * stagePackageFile turns read, write and comparison failures into separate outcomes.
 */
#include "setup/package_files.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/file_streams.h"

namespace qm::setup {
namespace {

// An empty folder stays empty, since a lone "\" would point at the root of the current drive.
std::string withTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

constexpr std::size_t kCopyBlockBytes = 256 * 1024;

// The folder of a file, ending with "\"; nothing for a bare name.
std::string folderOf(const std::string& file) {
  // Both kinds of separator count, and the last one is kept: "C:/a\b.exe" gives "C:/a\".
  const std::size_t separator = file.find_last_of("\\/");
  if (separator == std::string::npos) return {};
  return file.substr(0, separator + 1);
}

}  // namespace

std::string programFolder(const SetupState& state) { return folderOf(state.programFile); }

std::string besideProgram(const SetupState& state, std::string_view name) {
  return programFolder(state) + std::string(name);
}

std::string inWorkFolder(const SetupState& state, std::string_view name) {
  return withTrailingSeparator(state.workFolder) + std::string(name);
}

namespace {

std::optional<package::ProgramPayload> payloadOf(platform::System& system, const std::string& programFile) {
  const std::unique_ptr<SeekableReader> program = platform::openFileReader(system, programFile);
  if (!program) return std::nullopt;
  // Only a Windows program carries a table; anything else (the tests' stand-ins) carries none.
  if (!package::programImageEnd(*program)) return std::nullopt;
  return package::readProgramPayload(*program);
}

// Null covers three cases alike: no table, a name not listed, and a listed file that is placed
// outside the program.
const package::PayloadFile* placedInside(const std::optional<package::ProgramPayload>& payload,
                                         std::string_view name) {
  const package::PayloadFile* listed = payload ? payload->find(name) : nullptr;
  return listed && listed->placement == package::Placement::inside ? listed : nullptr;
}

}  // namespace

// The old payload is dropped before reading, so if payloadOf throws, the state holds none rather
// than a stale one. The exception goes on to the caller, unlike in readPayloadOf, where a failed
// read looks the same as a program without a table.
void loadProgramPayload(platform::System& system, SetupState& state) {
  state.payload.reset();
  state.payload = payloadOf(system, state.programFile);
}

std::optional<package::ProgramPayload> readPayloadOf(platform::System& system,
                                                     const std::string& programFile) {
  try {
    return payloadOf(system, programFile);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

std::unique_ptr<SeekableReader> openPackageFile(platform::System& system, const std::string& programFile,
                                                const std::optional<package::ProgramPayload>& payload,
                                                std::string_view name) {
  if (const package::PayloadFile* inside = placedInside(payload, name)) {
    std::unique_ptr<SeekableReader> program = platform::openFileReader(system, programFile);
    if (!program) return nullptr;
    // Offsets in the table count from the payload's start, not from the start of the program:
    // start 1000 and offset 200 put the slice at byte 1200. The slice takes over the program's
    // reader.
    return std::make_unique<SliceReader>(std::move(program), payload->start + inside->offset, inside->size);
  }
  return platform::openFileReader(system, folderOf(programFile) + std::string(name));
}

bool packageFileExists(platform::System& system, const SetupState& state, std::string_view name) {
  return placedInside(state.payload, name) != nullptr || system.fileExists(besideProgram(state, name));
}

std::string changedFileMessage(std::string_view name) {
  return "Файл " + std::string(name) +
         " изменен или поврежден после упаковки, установка прервана!";
}

std::string workFolderMessage() {
  return "Не удалось подготовить рабочую папку во временной папке пользователя, установка "
         "прервана!";
}

// Without a table there is nothing to compare with, so every file matches. With one, a name that
// is not listed never matches.
bool matchesPayload(const SetupState& state, std::string_view name, std::uint64_t size,
                    const Sha256Digest& digest) {
  if (!state.payload) return true;
  const package::PayloadFile* listed = state.payload->find(name);
  return listed && listed->size == size && listed->digest == digest;
}

Staging stagePackageFile(platform::System& system, const SetupState& state, std::string_view name,
                         const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  const package::PayloadFile* listed = state.payload ? state.payload->find(name) : nullptr;
  if (state.payload && !listed) return Staging::absent;
  // A file that the table lists but that is not there counts as changed, not absent, because the
  // package was made with it. Absent is left for names the package does not claim.
  if (!packageFileExists(system, state, name)) return listed ? Staging::changed : Staging::absent;
  // Without a working folder inWorkFolder would return the bare name, and the copy would land in
  // the current directory.
  if (state.workFolder.empty()) return Staging::notCopied;
  const std::string copy = inWorkFolder(state, name);

  std::unique_ptr<SeekableReader> reader;
  try {
    reader = openPackageFile(system, state.programFile, state.payload, name);
  } catch (const std::runtime_error&) {
    return Staging::unreadable;
  }
  if (!reader) return Staging::unreadable;
  std::unique_ptr<ByteWriter> writer = platform::openFileWriter(system, copy);
  if (!writer) return Staging::notCopied;
  std::uint64_t size = 0;
  try {
    size = reader->size();
  } catch (const std::runtime_error&) {
    return Staging::unreadable;
  }
  BackgroundSha256 hash;
  std::uint64_t copied = 0;
  std::vector<char> buffer(kCopyBlockBytes);
  Staging outcome = Staging::copied;
  try {
    for (;;) {
      std::size_t count = 0;
      // Reading has its own try so that a failing source is reported as unreadable; a
      // runtime_error from the writer reaches the outer catch and becomes notCopied.
      try {
        count = reader->read(buffer.data(), buffer.size());
      } catch (const std::runtime_error&) {
        outcome = Staging::unreadable;
        break;
      }
      if (count == 0) break;
      hash.update(buffer.data(), count);
      writer->write(buffer.data(), count);
      copied += count;
      if (progress) progress(copied, size);
    }
    // Closing belongs inside the try: an error that shows only here still makes the copy fail.
    writer->close();
  } catch (const std::runtime_error&) {
    outcome = Staging::notCopied;
  }
  // The writer is released before the copy may be deleted below, so that it no longer holds the
  // file open.
  writer.reset();
  // The comparison uses the bytes really copied, not the size asked for at the start, which serves
  // only the progress calls.
  if (outcome == Staging::copied && !matchesPayload(state, name, copied, hash.finish())) {
    outcome = Staging::changed;
  }
  // Whatever went wrong in the loop or the comparison, no partial or differing copy stays in the
  // working folder under the file's name.
  if (outcome != Staging::copied) system.deleteFile(copy);
  return outcome;
}

// Takes the packed uninstaller when the table lists one, and otherwise makes the target from the
// running program itself. False means that the target was not written in full.
bool writeUninstallerProgram(platform::System& system, const SetupState& state, const std::string& target) {
  if (state.payload && state.payload->find(kPackedUninstallerName)) {
    // Checked into the working folder at start.
    const std::string staged = inWorkFolder(state, kPackedUninstallerName);
    if (!system.fileExists(staged) &&
        stagePackageFile(system, state, kPackedUninstallerName) != Staging::copied) {
      return false;
    }
    return system.copyFile(staged, target);
  }
  const std::unique_ptr<SeekableReader> program = platform::openFileReader(system, state.programFile);
  if (!program) return false;
  try {
    // A program file without a recognised image end is copied whole; otherwise copyProgramImage
    // does the writing.
    if (!package::programImageEnd(*program)) return system.copyFile(state.programFile, target);
    // Looking for the image end may have moved the reader, and the copy has to begin at the first
    // byte.
    program->seek(0);
    std::unique_ptr<ByteWriter> writer = platform::openFileWriter(system, target);
    if (!writer) return false;
    // This inner try covers the time when the target is open: a half-written program is closed and
    // then deleted. The outer one handles failures before that, when this branch has written
    // nothing to clean up.
    try {
      package::copyProgramImage(*program, *writer);
      writer->close();
      return true;
    } catch (const std::runtime_error&) {
      writer.reset();
      system.deleteFile(target);
      return false;
    }
  } catch (const std::runtime_error&) {
    return false;
  }
}

// Hashes and counts just the bytes handed out, in the order they are read.
std::size_t DigestingReader::read(char* buffer, std::size_t size) {
  const std::size_t count = source_->read(buffer, size);
  hash_.update(buffer, count);
  bytesRead_ += count;
  return count;
}

// Takes in what the consumer left unread, so that the digest and the byte count cover the source
// to its end. The bytes themselves are thrown away.
void DigestingReader::readToEnd() {
  std::vector<char> buffer(kCopyBlockBytes);
  while (read(buffer.data(), buffer.size()) > 0) {
  }
}

}  // namespace qm::setup
