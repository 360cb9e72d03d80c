#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "package/setup_info.h"
#include "package/setup_info_keywords.h"
#include "package/setup_info_lines.h"

// Every pass walks the file once, from its beginning or from where the pass before it stopped,
// and stops at the file's end at the latest: a line that a pass looks for and does not find is
// reported as a damaged file, never searched for past the end. Lines are compared as the file
// holds them (code page 1251); only the texts handed on are decoded to UTF-8.

namespace qm::package {

using namespace keywords;

namespace {

std::string faultText(SetupInfoFault kind) {
  switch (kind) {
    case SetupInfoFault::cannotOpen:
      return "файл не открывается";
    case SetupInfoFault::missingFilesSection:
      return "нет строки \"[filesinfo]\"";
    case SetupInfoFault::missingTotalSize:
      return "нет строки \"[summsize]=\"";
    case SetupInfoFault::missingCompression:
      return "нет строки \"[8]=\"";
    case SetupInfoFault::missingRegistrySection:
      return "нет строки \"[reginfo]\"";
    case SetupInfoFault::badNumber:
      return "размер не является числом";
    case SetupInfoFault::nameWithoutSize:
      return "у строки \"[Name]=\" нет строки \"[Size]=\"";
    case SetupInfoFault::badRepeat:
      return "повторяющийся файл ссылается на данные, которых перед ним нет";
    case SetupInfoFault::lineTooLong:
      return "слишком длинная строка";
    case SetupInfoFault::textTooLong:
      return "слишком длинный текст лицензии и описания";
  }
  return "неизвестная ошибка";
}

std::string errorMessage(SetupInfoFault kind, std::uint64_t lineNumber) {
  std::string message = "Файл setup.info поврежден: " + faultText(kind);
  if (lineNumber != 0) message += " (строка " + std::to_string(lineNumber) + ")";
  return message;
}

bool startsWith(std::string_view line, std::string_view prefix) { return line.starts_with(prefix); }

std::string_view behind(std::string_view line, std::string_view tag) {
  return line.substr(std::min(tag.size(), line.size()));
}

// A count of bytes: decimal digits only, within the signed 64-bit range that the install engine
// and the free-space check compare with. Signs, spaces and an empty text are not numbers.
std::optional<std::uint64_t> byteCount(std::string_view digits) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    const std::uint64_t units = static_cast<std::uint64_t>(digit - '0');
    if (value > (kLargest - units) / 10) return std::nullopt;
    value = value * 10 + units;
  }
  return value;
}

// The setting of a settings tag "[N]=" at the start of the line, with the text behind the tag;
// nothing when the line does not begin with such a tag. A number that is no setting's (0, or
// too large) gives a tag without a setting.
struct SettingTag {
  std::optional<Setting> setting;
  std::string_view value;
};

std::optional<SettingTag> settingTagOf(std::string_view line) {
  if (!line.starts_with('[')) return std::nullopt;
  std::size_t position = 1;
  int number = 0;
  while (position < line.size() && line[position] >= '0' && line[position] <= '9') {
    if (number <= kSettingCount) number = number * 10 + (line[position] - '0');
    ++position;
  }
  if (position == 1 || line.substr(position, 2) != "]=") return std::nullopt;
  return SettingTag{settingNumbered(number), line.substr(position + 2)};
}

// Skips lines up to and including "[filesinfo]".
void skipToFilesSection(SetupInfoLines& lines) {
  std::string line;
  while (lines.next(line)) {
    if (line == kFilesSection) return;
  }
  throw SetupInfoError(SetupInfoFault::missingFilesSection, lines.lineNumber());
}

// The licence and description lines, kept within their budget. Each line costs its bytes and
// the bookkeeping of a separate string, so that a file of empty lines cannot grow it either.
class PageText {
 public:
  explicit PageText(std::size_t budget) : budget_(budget) {}
  void append(std::vector<std::string>& page, std::string line, std::uint64_t lineNumber) {
    const std::size_t cost = line.size() + sizeof(std::string);
    if (cost > budget_ - used_) throw SetupInfoError(SetupInfoFault::textTooLong, lineNumber);
    used_ += cost;
    page.push_back(std::move(line));
  }

 private:
  std::size_t budget_;
  std::size_t used_ = 0;
};

RegistryKeyLine keyLineOf(std::string_view line) {
  std::string_view path = behind(line, kKeyTag);
  if (path.ends_with('\\')) path.remove_suffix(1);
  const std::size_t separator = path.find('\\');
  if (separator == std::string_view::npos) return {text::fromCp1251(path), std::string()};
  return {text::fromCp1251(path.substr(0, separator)), text::fromCp1251(path.substr(separator + 1))};
}

// The next field of a value line: the text up to the next "?reg?", which is consumed with it;
// the whole rest when there is none.
std::string takeValueField(std::string_view& rest) {
  const std::size_t end = rest.find(kValueMarker);
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + kValueMarker.size());
  return text::fromCp1251(field);
}

RegistryValueLine valueLineOf(std::string_view line) {
  // The fields start after the tag and the opening "?reg?", thirteen characters whatever they hold.
  constexpr std::size_t kFieldsStart = kValueTag.size() + kValueMarker.size();
  std::string_view rest = line.substr(std::min(kFieldsStart, line.size()));
  RegistryValueLine value;
  value.type = takeValueField(rest);
  value.name = takeValueField(rest);
  value.data = takeValueField(rest);
  return value;
}

}  // namespace

SetupInfoError::SetupInfoError(SetupInfoFault kind, std::uint64_t lineNumber)
    : std::runtime_error(errorMessage(kind, lineNumber)), kind_(kind), lineNumber_(lineNumber) {}

// --- Reading at start ----------------------------------------------------------------------------

class StartupReading::Pass {
 public:
  Pass(std::unique_ptr<ByteReader> file, std::size_t maximumLineBytes)
      : file_(std::move(file)), lines_(*file_, maximumLineBytes) {}
  SetupInfoLines& lines() { return lines_; }

 private:
  std::unique_ptr<ByteReader> file_;
  SetupInfoLines lines_;
};

StartupReading::StartupReading(OpenSetupInfo open, SetupInfoLimits limits)
    : open_(std::move(open)), limits_(limits) {}

StartupReading::~StartupReading() = default;

std::unique_ptr<StartupReading::Pass> StartupReading::openPass() {
  std::unique_ptr<ByteReader> file = open_();
  if (!file) throw SetupInfoError(SetupInfoFault::cannotOpen, 0);
  return std::make_unique<Pass>(std::move(file), limits_.maximumLineBytes);
}

bool StartupReading::versionAccepted() {
  std::unique_ptr<ByteReader> file = open_();
  if (!file) return false;
  // A first line longer than the version line cannot be it; no more of it is read.
  static_assert(kExtendedVersionLine.size() == kVersionLine.size());
  SetupInfoLines lines(*file, kVersionLine.size());
  std::string line;
  try {
    return lines.next(line) && (line == kVersionLine || line == kExtendedVersionLine);
  } catch (const SetupInfoError&) {
    return false;
  }
}

TotalSize StartupReading::totalSize() {
  const std::unique_ptr<Pass> pass = openPass();
  SetupInfoLines& lines = pass->lines();
  std::string line;
  while (lines.next(line)) {
    if (!startsWith(line, kTotalSizeTag)) continue;
    const std::string_view digits = behind(line, kTotalSizeTag);
    const std::optional<std::uint64_t> bytes = byteCount(digits);
    if (!bytes) throw SetupInfoError(SetupInfoFault::badNumber, lines.lineNumber());
    return TotalSize{*bytes, std::string(digits)};
  }
  throw SetupInfoError(SetupInfoFault::missingTotalSize, lines.lineNumber());
}

std::string StartupReading::compressionSetting() {
  std::unique_ptr<Pass> pass = openPass();
  const std::string tag = settingTag(Setting::Compression);
  std::string line;
  while (pass->lines().next(line)) {
    if (!startsWith(line, tag)) continue;
    afterCompression_ = std::move(pass);
    return text::fromCp1251(behind(line, tag));
  }
  throw SetupInfoError(SetupInfoFault::missingCompression, pass->lines().lineNumber());
}

std::uint64_t StartupReading::recordLineCount() {
  if (!afterCompression_) compressionSetting();
  const std::unique_ptr<Pass> pass = std::move(afterCompression_);
  SetupInfoLines& lines = pass->lines();
  skipToFilesSection(lines);
  std::uint64_t count = 0;
  std::string line;
  while (lines.next(line)) {
    ++count;
    if (line == kRegistrySection) return count;
  }
  throw SetupInfoError(SetupInfoFault::missingRegistrySection, lines.lineNumber());
}

StartupSettings StartupReading::settings() {
  const std::unique_ptr<Pass> pass = openPass();
  SetupInfoLines& lines = pass->lines();
  StartupSettings settings;
  PageText pageText(limits_.maximumTextBytes);
  std::string line;
  // The version line and "[installinfo]" are passed over whatever they hold.
  for (int skipped = 0; skipped < 2; ++skipped) {
    if (!lines.next(line)) throw SetupInfoError(SetupInfoFault::missingFilesSection, lines.lineNumber());
  }
  // The setting begun last; none before the first tag and after an unknown one.
  std::optional<Setting> current;
  while (lines.next(line)) {
    if (line == kFilesSection) return settings;
    std::string_view pageLine = line;
    if (const std::optional<SettingTag> tag = settingTagOf(line)) {
      current = tag->setting;
      if (current) settings.values[*current] = text::fromCp1251(tag->value);
      pageLine = tag->value;
    }
    if (current == Setting::Licence) {
      pageText.append(settings.licenceLines, text::fromCp1251(pageLine), lines.lineNumber());
    } else if (current == Setting::Description) {
      pageText.append(settings.descriptionLines, text::fromCp1251(pageLine), lines.lineNumber());
    }
  }
  throw SetupInfoError(SetupInfoFault::missingFilesSection, lines.lineNumber());
}

// --- Reading at installation ---------------------------------------------------------------------

bool PackageRecord::isShortcut() const { return name.starts_with(kShortcutMarker); }

InstallReading::InstallReading(ByteReader& file, SetupInfoLimits limits)
    : lines_(std::make_unique<SetupInfoLines>(file, limits.maximumLineBytes)), limits_(limits) {}

InstallReading::~InstallReading() = default;

void InstallReading::start() {
  if (stage_ != Stage::created) throw std::logic_error("InstallReading::start called twice");
  skipToFilesSection(*lines_);
  stage_ = Stage::records;
}

std::optional<PackageRecord> InstallReading::nextRecord() {
  if (stage_ == Stage::created) throw std::logic_error("InstallReading::nextRecord before start");
  if (stage_ != Stage::records) return std::nullopt;
  // Two lines at a time: the name line and the line after it. A name that spans several
  // physical lines is rebuilt by appending each following line, without a separator, until a
  // size line follows.
  std::string name;
  std::string next;
  if (!lines_->next(name)) throw SetupInfoError(SetupInfoFault::missingTotalSize, lines_->lineNumber());
  bool hasNext = lines_->next(next);
  for (;;) {
    if (startsWith(name, kTotalSizeMark)) {
      // The line read with it (normally "[reginfo]") is not part of the registry lines.
      stage_ = Stage::registry;
      return std::nullopt;
    }
    if (!hasNext) throw SetupInfoError(SetupInfoFault::nameWithoutSize, lines_->lineNumber());
    if (startsWith(next, kSizeTag) || startsWith(next, kRepeatTag)) break;
    if (next.size() > limits_.maximumLineBytes - name.size()) {
      throw SetupInfoError(SetupInfoFault::lineTooLong, lines_->lineNumber());
    }
    name += next;
    hasNext = lines_->next(next);
  }
  PackageRecord record;
  record.name = text::fromCp1251(startsWith(name, kNameTag) ? behind(name, kNameTag) : name);
  if (record.isShortcut()) return record;
  if (startsWith(next, kRepeatTag)) {
    const std::string_view numbers = behind(next, kRepeatTag);
    const std::size_t separator = numbers.find(kRepeatSeparator);
    const std::optional<std::uint64_t> size = byteCount(numbers.substr(0, separator));
    const std::optional<std::uint64_t> offset =
        separator == std::string_view::npos ? std::nullopt : byteCount(numbers.substr(separator + 1));
    if (!size || !offset) throw SetupInfoError(SetupInfoFault::badNumber, lines_->lineNumber());
    if (*offset > dataBefore_ || *size > dataBefore_ - *offset) {
      throw SetupInfoError(SetupInfoFault::badRepeat, lines_->lineNumber());
    }
    record.size = *size;
    record.repeatedOffset = *offset;
    return record;
  }
  const std::optional<std::uint64_t> size = byteCount(behind(next, kSizeTag));
  if (!size) throw SetupInfoError(SetupInfoFault::badNumber, lines_->lineNumber());
  record.size = *size;
  // Kept within the range of the sizes, so that a damaged file cannot wrap it around.
  dataBefore_ = *size > std::numeric_limits<std::uint64_t>::max() - dataBefore_ ? std::numeric_limits<std::uint64_t>::max()
                                                                                  : dataBefore_ + *size;
  return record;
}

std::optional<RegistryLine> InstallReading::nextRegistryLine() {
  if (stage_ == Stage::created || stage_ == Stage::records) {
    throw std::logic_error("InstallReading::nextRegistryLine before the records are over");
  }
  std::string line;
  while (stage_ == Stage::registry && lines_->next(line)) {
    if (startsWith(line, kKeyTag)) return keyLineOf(line);
    if (startsWith(line, kValueTag)) return valueLineOf(line);
  }
  stage_ = Stage::finished;
  return std::nullopt;
}

}  // namespace qm::package
