/*
 * Turns a RemovalList into the text of the removal list and back. Log lines and folders stand as
 * plain lines, while keys, own items, kept files and kept values open with a tag, with asterisks
 * between fields and value data in hex. removalListText and readRemovalList must agree on this
 * form, so a change to one needs the other. The digest covers the exact bytes written or read,
 * which lets an installation's entry vouch for its list.
 */
#include "setup/removal_list.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "setup/install_log.h"
#include "setup/text_lines.h"

namespace qm::setup {
namespace {

constexpr std::string_view kKeyTag = "*key ";
constexpr std::string_view kOwnTag = "*own ";
constexpr std::string_view kKeptTag = "*kept ";
constexpr std::string_view kKeptValueTag = "*keptvalue ";
// Windows forbids an asterisk in file names, so a path is neither taken for a tagged line nor
// split in its middle.
constexpr char kFieldSeparator = '*';

std::string hexOf(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    // char may be signed: without the cast a byte such as 0xE9 could be negative and index outside
    // kDigits. As 233 it gives 14 and 9, so "e9".
    const auto value = static_cast<unsigned char>(byte);
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0F];
  }
  return text;
}

std::optional<int> hexDigit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return std::nullopt;
}

std::optional<std::string> bytesOfHex(std::string_view text) {
  // An odd length cannot be whole bytes. Empty text is valid and gives empty data.
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t at = 0; at < text.size(); at += 2) {
    const std::optional<int> high = hexDigit(text[at]);
    const std::optional<int> low = hexDigit(text[at + 1]);
    if (!high || !low) return std::nullopt;
    bytes += static_cast<char>(*high << 4 | *low);
  }
  return bytes;
}

// Cuts the text up to the next separator off the front; nothing when there is none.
std::optional<std::string_view> takeField(std::string_view& rest) {
  const std::size_t separator = rest.find(kFieldSeparator);
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string_view field = rest.substr(0, separator);
  rest.remove_prefix(separator + 1);
  return field;
}

std::optional<KeptFile> keptFileOf(std::string_view rest) {
  const std::optional<std::string_view> digestText = takeField(rest);
  const std::optional<std::string_view> kept = digestText ? takeField(rest) : std::nullopt;
  if (!kept || kept->empty() || rest.empty()) return std::nullopt;
  const std::optional<Sha256Digest> digest = digestFromHex(*digestText);
  if (!digest) return std::nullopt;
  return KeptFile{std::string(rest), std::string(*kept), *digest};
}

// The fields are type, hex data and item, as in "4*01000000*" and then the registry line. The item
// comes last and is taken whole, so an asterisk in a value's name does not split it.
std::optional<KeptValue> keptValueOf(std::string_view rest) {
  const std::optional<std::string_view> typeText = takeField(rest);
  const std::optional<std::string_view> dataText = typeText ? takeField(rest) : std::nullopt;
  if (!dataText || !isRegistryLine(rest)) return std::nullopt;
  std::uint32_t type = 0;
  const auto [end, error] = std::from_chars(typeText->data(), typeText->data() + typeText->size(), type);
  // from_chars stops at the first character it cannot use, so the end is compared too: "4x" is
  // refused, as are an empty type and one above 4294967295.
  if (error != std::errc() || end != typeText->data() + typeText->size()) return std::nullopt;
  std::optional<std::string> data = bytesOfHex(*dataText);
  if (!data) return std::nullopt;
  return KeptValue{std::string(rest), platform::StoredValue{type, std::move(*data)}};
}

// A line with an unknown tag, or a kept entry whose fields do not parse, adds nothing, and reading
// goes on. The space that ends "*kept " keeps it from matching "*keptvalue " lines.
void readTaggedLine(std::string_view line, RemovalList& list) {
  if (line.starts_with(kKeyTag)) {
    list.createdKeys.emplace_back(line.substr(kKeyTag.size()));
  } else if (line.starts_with(kOwnTag)) {
    list.ownItems.emplace_back(line.substr(kOwnTag.size()));
  } else if (line.starts_with(kKeptValueTag)) {
    if (std::optional<KeptValue> value = keptValueOf(line.substr(kKeptValueTag.size()))) {
      list.keptValues.push_back(std::move(*value));
    }
  } else if (line.starts_with(kKeptTag)) {
    if (std::optional<KeptFile> file = keptFileOf(line.substr(kKeptTag.size()))) {
      list.keptFiles.push_back(std::move(*file));
    }
  }
}

}  // namespace

std::string removalListText(const RemovalList& list) {
  std::vector<std::string> lines = list.logLines;
  for (std::string folder : list.createdFolders) {
    // The closing backslash marks the line as a folder for the reader. The loop variable is a
    // copy, so the caller's list is not changed.
    if (!folder.ends_with('\\')) folder += '\\';
    lines.push_back(folder);
  }
  for (const std::string& key : list.createdKeys) lines.push_back(std::string(kKeyTag) + key);
  for (const std::string& item : list.ownItems) lines.push_back(std::string(kOwnTag) + item);
  for (const KeptFile& file : list.keptFiles) {
    lines.push_back(std::string(kKeptTag) + hexText(file.digest) + kFieldSeparator + file.kept +
                    kFieldSeparator + file.original);
  }
  for (const KeptValue& value : list.keptValues) {
    lines.push_back(std::string(kKeptValueTag) + std::to_string(value.value.type) + kFieldSeparator +
                    hexOf(value.value.bytes) + kFieldSeparator + value.item);
  }
  return textOfLines(lines);
}

Sha256Digest writeRemovalList(platform::System& system, const std::string& path,
                              const RemovalList& list) {
  // The text is built once, so the digest returned is that of the very bytes handed to
  // replaceFile. If that call throws, the caller gets no digest to record.
  const std::string bytes = removalListText(list);
  replaceFile(system, path, bytes);
  return sha256Of(bytes);
}

Sha256Digest writeRemovalList(platform::System& system, const std::string& path,
                              const std::vector<std::string>& logLines,
                              const std::vector<std::string>& createdFolders) {
  RemovalList list;
  list.logLines = logLines;
  list.createdFolders = createdFolders;
  return writeRemovalList(system, path, list);
}

RemovalList readRemovalList(platform::System& system, const std::string& path) {
  const std::string bytes = readTextFile(system, path);
  RemovalList list;
  // Taken before the bytes are split into lines, so a change in a line that readTaggedLine drops
  // still alters the digest that Removal::loadList compares with the entry's.
  list.digest = sha256Of(bytes);
  for (std::string& line : linesOfText(bytes, path)) {
    if (line.starts_with(kFieldSeparator)) {
      readTaggedLine(line, list);
    } else if (isFolderLine(line)) {
      list.createdFolders.push_back(std::move(line));
    } else {
      list.logLines.push_back(std::move(line));
    }
  }
  return list;
}

}  // namespace qm::setup
