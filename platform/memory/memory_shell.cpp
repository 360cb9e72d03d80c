// Shell links, shell execute, media playback and message boxes of the in-memory machine.

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/text.h"
#include "platform/memory/memory_state.h"

namespace qm::platform {
namespace {

// A shell link is kept as a small text file whose fields a person can read in a dump.
constexpr std::string_view kLinkHeader = "[memory shell link]\n";
// escapeField's callers rely on this order: linkFileContent and parseLinkFile each pair these
// prefixes by index with an array of pointers to ShellLink members. A new or moved field must
// change here and in both arrays, or text lands in the wrong member or the index runs past an
// array.
constexpr std::string_view kLinkFields[] = {
    "Target=", "Arguments=", "WorkingFolder=", "Description="};

// '%', line feed and carriage return are written as %25, %0A and %0D, so a field stays on its line.
constexpr std::pair<char, std::string_view> kEscapes[] = {
    {'%', "%25"}, {'\n', "%0A"}, {'\r', "%0D"}};

// Escaping '%' itself is what makes the text reversible: a field holding the literal text %0A is
// written as %250A and so is not mistaken for a line feed on reading.
std::string escapeField(std::string_view field) {
  std::string out;
  for (char c : field) {
    const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [c](const auto& pair) { return pair.first == c; });
    if (escape == std::end(kEscapes)) {
      out += c;
    } else {
      out += escape->second;
    }
  }
  return out;
}

std::string unescapeField(std::string_view field) {
  std::string out;
  // Works from left to right and never rereads its own output: %250A gives '%' for the first three
  // characters, then plain 0A.
  while (!field.empty()) {
    const auto escape =
        std::find_if(std::begin(kEscapes), std::end(kEscapes),
                     [field](const auto& pair) { return field.starts_with(pair.second); });
    // A '%' that starts none of the known sequences is kept as it stands. The match is exact, so
    // %0a in lower case also stays literal.
    if (escape == std::end(kEscapes)) {
      out += field.front();
      field.remove_prefix(1);
    } else {
      out += escape->first;
      field.remove_prefix(escape->second.size());
    }
  }
  return out;
}

std::string linkFileContent(const ShellLink& link) {
  const std::string* values[] = {&link.target, &link.arguments, &link.workingFolder,
                                 &link.description};
  std::string content(kLinkHeader);
  for (std::size_t i = 0; i < std::size(kLinkFields); ++i) {
    content += std::string(kLinkFields[i]) + escapeField(*values[i]) + "\n";
  }
  return content;
}

// Strict on layout: the header, then the four fields in the order of kLinkFields, each ended by a
// line feed. A missing or misplaced field gives nothing rather than a half-filled link; text after
// the last field is ignored.
std::optional<ShellLink> parseLinkFile(std::string_view content) {
  if (!content.starts_with(kLinkHeader)) return std::nullopt;
  content.remove_prefix(kLinkHeader.size());
  ShellLink link;
  std::string* values[] = {&link.target, &link.arguments, &link.workingFolder, &link.description};
  for (std::size_t i = 0; i < std::size(kLinkFields); ++i) {
    const std::size_t end = content.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = content.substr(0, end);
    if (!line.starts_with(kLinkFields[i])) return std::nullopt;
    *values[i] = unescapeField(line.substr(kLinkFields[i].size()));
    content.remove_prefix(end + 1);
  }
  return link;
}

// Holds no playback data of its own. The MediaState is shared with the machine's list, which is
// how advanceMedia moves the position that this player reports.
class MemoryMediaPlayer final : public MediaPlayer {
 public:
  explicit MemoryMediaPlayer(std::shared_ptr<MediaState> state) : state_(std::move(state)) {}
  // The state outlives the player in the machine's list, so closing is recorded there;
  // advanceMedia then leaves the entry alone.
  ~MemoryMediaPlayer() override {
    state_->open = false;
    state_->playing = false;
  }
  bool play() override {
    state_->playing = true;
    return true;
  }
  bool playFromStart() override {
    state_->positionMs = 0;
    state_->playing = true;
    return true;
  }
  bool pause() override {
    // The position is kept, so a later play() goes on from here, while playFromStart() goes back
    // to 0.
    state_->playing = false;
    return true;
  }
  std::int64_t position() override { return state_->positionMs; }
  std::int64_t length() override { return state_->lengthMs; }

 private:
  std::shared_ptr<MediaState> state_;
};

// Looks only for "://", so a target such as one starting with "mailto:" does not count and is
// looked up as a file or folder instead.
bool looksLikeAddress(std::string_view target) {
  return target.find("://") != std::string_view::npos;
}

// The media device is chosen by the file's extension; a file without a media extension opens
// no device.
bool hasMediaExtension(const std::string& path) {
  // The extensions below are in lower case and are compared with the folded path, so SONG.MP3
  // matches as song.mp3 does.
  const std::string folded = nameKey(path);
  for (const char* extension : {".wav", ".mp3", ".wma", ".mid", ".midi"}) {
    if (folded.ends_with(extension)) return true;
  }
  return false;
}

}  // namespace

ShellLinkResult MemorySystem::createShellLink(const ShellLink& link, const std::string& linkPath) {
  if (!state_->shellLinksAvailable) return ShellLinkResult::LinkObjectUnavailable;
  if (state_->failing(Operation::CreateShellLink, linkPath)) return ShellLinkResult::NotSaved;
  const auto resolved = state_->resolve(linkPath);
  if (!resolved) return ShellLinkResult::NotSaved;
  const std::string content = linkFileContent(link);
  Drive* drive = state_->driveOf(*resolved);
  // Checked before createOrTruncate, so a link that does not fit leaves an existing file at that
  // path untouched. An exact fit passes: 120 bytes go into 120 free ones. The cast keeps the
  // comparison signed.
  if (!drive || static_cast<std::int64_t>(content.size()) > drive->space->freeBytes) {
    return ShellLinkResult::NotSaved;
  }
  Node* node = state_->createOrTruncate(*resolved);
  if (!node) return ShellLinkResult::NotSaved;
  node->file->content = content;
  // The file is empty after createOrTruncate, so the whole size of the new content is charged.
  node->file->space->freeBytes -= static_cast<std::int64_t>(content.size());
  return ShellLinkResult::Saved;
}

std::optional<ShellLink> MemorySystem::readShellLink(const std::string& linkPath) {
  if (!state_->shellLinksAvailable || state_->failing(Operation::ReadShellLink, linkPath)) {
    return std::nullopt;
  }
  const std::optional<std::string> content = fileContent(linkPath);
  if (!content) return std::nullopt;
  return parseLinkFile(*content);
}

int MemorySystem::shellOpen(const std::string& target, OwnerWindow owner) {
  // Recorded before the fault check, so failed attempts show up in shellOpenCalls too.
  state_->shellOpenCalls.push_back({target, owner});
  if (state_->failing(Operation::ShellOpen, target)) return 0;
  // A code set by setShellOpenResult wins over the checks below, even for a target that does not
  // exist. The target is matched by its exact text, letter case included.
  if (const auto found = state_->shellOpenResults.find(target);
      found != state_->shellOpenResults.end()) {
    return found->second;
  }
  constexpr int kOpened = 42;  // any value above 32 means success
  constexpr int kFileNotFound = 2;
  if (looksLikeAddress(target) || fileExists(target) || folderExists(target)) return kOpened;
  return kFileNotFound;
}

std::unique_ptr<MediaPlayer> MemorySystem::openMedia(const std::string& path) {
  if (state_->failing(Operation::OpenMedia, path) || !hasMediaExtension(path) ||
      !fileExists(path)) {
    return nullptr;
  }
  auto media = std::make_shared<MediaState>();
  media->path = path;
  // Both this lookup and setMediaLength go through filePathKey, so the two spellings of a path
  // need not be identical. The length is copied at opening: a later setMediaLength does not reach
  // players already open. Without an entry it is 60'000 ms, one minute.
  const auto length = state_->mediaLengths.find(state_->filePathKey(path));
  media->lengthMs = length == state_->mediaLengths.end() ? 60'000 : length->second;
  state_->mediaPlayers.push_back(media);
  return std::make_unique<MemoryMediaPlayer>(media);
}

CommandResult MemorySystem::runCommandOnFile(const std::string& commandLine,
                                             std::string_view placeholder, const std::string& file) {
  // The file is put in quotes so that a path with spaces stays one argument: with the placeholder
  // %1, view %1 becomes view "C:\My Files\a.txt".
  const std::string line = text::replaceAll(commandLine, placeholder, "\"" + file + "\"");
  state_->commandsRun.push_back(line);
  // Calling an empty std::function would throw, so without a runner the command is only recorded
  // and a default CommandResult comes back.
  if (!state_->commandRunner) return {};
  return state_->commandRunner(line);
}

MessageButton MemorySystem::showMessage(OwnerWindow owner, const std::string& text,
                                        const std::string& title, MessageIcon icon,
                                        MessageButtons buttons) {
  state_->messageBoxes.push_back({owner, text, title, icon, buttons});
  // Comes before the queue is touched, so a failing box does not use up an answer meant for a
  // later one.
  if (state_->failing(Operation::ShowMessage, {})) return MessageButton::None;
  // Answers are taken in the order answerMessageBox queued them, and are not checked against the
  // buttons the box offers.
  if (!state_->messageBoxAnswers.empty()) {
    const MessageButton answer = state_->messageBoxAnswers.front();
    state_->messageBoxAnswers.pop_front();
    return answer;
  }
  // With no answer queued, only a box with a lone OK button has an obvious reply; others report
  // None.
  return buttons == MessageButtons::Ok ? MessageButton::Ok : MessageButton::None;
}

void MemorySystem::setShellLinksAvailable(bool available) {
  state_->shellLinksAvailable = available;
}

// The reference is to the live list, which grows with later calls; references to its elements may
// not survive that growth.
const std::vector<ShellOpenCall>& MemorySystem::shellOpenCalls() const {
  return state_->shellOpenCalls;
}

void MemorySystem::setShellOpenResult(const std::string& target, int code) {
  state_->shellOpenResults[target] = code;
}

void MemorySystem::setCommandRunner(std::function<CommandResult(const std::string&)> runner) {
  state_->commandRunner = std::move(runner);
}

const std::vector<std::string>& MemorySystem::commandsRun() const { return state_->commandsRun; }

const std::vector<MessageBoxCall>& MemorySystem::messageBoxes() const {
  return state_->messageBoxes;
}

void MemorySystem::answerMessageBox(MessageButton button) {
  state_->messageBoxAnswers.push_back(button);
}

void MemorySystem::setMediaLength(const std::string& path, std::int64_t lengthMs) {
  state_->mediaLengths[state_->filePathKey(path)] = lengthMs;
}

// Moves only players that are open and playing, and stops at the length: at 59'000 of 60'000 ms, a
// step of 5'000 ends at 60'000. The playing flag stays set at the end.
void MemorySystem::advanceMedia(std::int64_t milliseconds) {
  for (const auto& media : state_->mediaPlayers) {
    if (media->open && media->playing) {
      media->positionMs = std::min(media->positionMs + milliseconds, media->lengthMs);
    }
  }
}

// Returns copies, a snapshot in the order of opening that later playback does not change. Closed
// players are included.
std::vector<MediaState> MemorySystem::mediaPlayers() const {
  std::vector<MediaState> players;
  for (const auto& media : state_->mediaPlayers) players.push_back(*media);
  return players;
}

}  // namespace qm::platform
