#include "setup/package_files.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/file_streams.h"

namespace qm::setup {
namespace {

std::string withTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

constexpr std::size_t kCopyBlockBytes = 256 * 1024;

}  // namespace

std::string programFolder(const SetupState& state) {
  const std::size_t separator = state.programFile.find_last_of("\\/");
  if (separator == std::string::npos) return {};
  return state.programFile.substr(0, separator + 1);
}

std::string besideProgram(const SetupState& state, std::string_view name) {
  return programFolder(state) + std::string(name);
}

std::string inWorkFolder(const SetupState& state, std::string_view name) {
  return withTrailingSeparator(state.workFolder) + std::string(name);
}

void loadProgramPayload(platform::System& system, SetupState& state) {
  state.payload.reset();
  const std::unique_ptr<SeekableReader> program = platform::openFileReader(system, state.programFile);
  if (!program) return;
  // Only a Windows program carries a table; anything else (the tests' stand-ins) carries none.
  if (!package::programImageEnd(*program)) return;
  state.payload = package::readProgramPayload(*program);
}

std::string changedFileMessage(std::string_view name) {
  return "Файл " + std::string(name) +
         " изменен или поврежден после упаковки, установка прервана!";
}

std::string workFolderMessage() {
  return "Не удалось подготовить рабочую папку во временной папке пользователя, установка "
         "прервана!";
}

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
  const std::string source = besideProgram(state, name);
  if (!system.fileExists(source)) return listed ? Staging::changed : Staging::absent;
  if (state.workFolder.empty()) return Staging::notCopied;
  const std::string copy = inWorkFolder(state, name);

  const std::unique_ptr<SeekableReader> reader = platform::openFileReader(system, source);
  if (!reader) return Staging::unreadable;
  std::unique_ptr<ByteWriter> writer = platform::openFileWriter(system, copy);
  if (!writer) return Staging::notCopied;
  std::uint64_t size = 0;
  try {
    size = reader->size();
  } catch (const std::runtime_error&) {
    return Staging::unreadable;
  }
  Sha256 hash;
  std::uint64_t copied = 0;
  std::vector<char> buffer(kCopyBlockBytes);
  Staging outcome = Staging::copied;
  try {
    for (;;) {
      std::size_t count = 0;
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
    writer->close();
  } catch (const std::runtime_error&) {
    outcome = Staging::notCopied;
  }
  writer.reset();
  if (outcome == Staging::copied && !matchesPayload(state, name, copied, hash.finish())) {
    outcome = Staging::changed;
  }
  if (outcome != Staging::copied) system.deleteFile(copy);
  return outcome;
}

std::size_t DigestingReader::read(char* buffer, std::size_t size) {
  const std::size_t count = source_->read(buffer, size);
  hash_.update(buffer, count);
  bytesRead_ += count;
  return count;
}

void DigestingReader::readToEnd() {
  std::vector<char> buffer(kCopyBlockBytes);
  while (read(buffer.data(), buffer.size()) > 0) {
  }
}

}  // namespace qm::setup
