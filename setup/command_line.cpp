/*
 * Reads the command tail into SetupArguments and writes the tails for the program's further runs.
 * The two sides depend on each other: what the writers join is split again by the parser's quoting
 * rules, so a change to one needs the other checked. Parsing is one pass from left to right, ended
 * by the folder switch. A number that cannot be read becomes nothing rather than an error, and
 * whether the folder is a full path is left to a separate check.
 */
#include "setup/command_line.h"

#include <cctype>

#include "base/text.h"

namespace qm::setup {
namespace {

constexpr std::string_view kFolderSwitch = "/D=";
constexpr std::string_view kLogSwitch = "/LOG=";

bool isSpace(char character) { return character == ' ' || character == '\t'; }

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The text without the quotes around it, when it has them.
std::string_view unquoted(std::string_view text) {
  // A lone quote is both front and back; without the length check it would be stripped to nothing.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

// One argument from `position` on: up to the next space outside quotes, the quotes dropped.
std::string nextArgument(std::string_view line, std::size_t& position) {
  std::string argument;
  bool quoted = false;
  for (; position < line.size(); ++position) {
    const char character = line[position];
    // Quotes may open anywhere, so /LOG="C:\My Logs\a.txt" and "/LOG=C:\My Logs\a.txt" read the
    // same. A backslash does not escape a quote, and an unclosed quote runs to the end of the
    // line.
    if (character == '"') {
      quoted = !quoted;
    } else if (isSpace(character) && !quoted) {
      break;
    } else {
      argument += character;
    }
  }
  return argument;
}

// A number of up to 19 decimal digits; nothing for any other text.
std::optional<std::uint64_t> decimalNumber(std::string_view digits) {
  // Nineteen nines still fit in 64 unsigned bits, twenty digits may not, so this check keeps the
  // sum below from overflowing.
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  std::uint64_t number = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return number;
}

std::optional<std::string> nonEmpty(std::string_view value) {
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

}  // namespace

SetupArguments parseSetupArguments(std::string_view commandTail) {
  SetupArguments arguments;
  std::size_t position = 0;
  while (position < commandTail.size()) {
    if (isSpace(commandTail[position])) {
      ++position;
      continue;
    }
    std::string_view rest = commandTail.substr(position);
    // The folder takes the rest of the line, spaces and all, whether or not the whole argument
    // stands in quotes.
    const bool quotedWhole = rest.starts_with('"') && startsWithIgnoringCase(rest.substr(1), kFolderSwitch);
    if (quotedWhole || startsWithIgnoringCase(rest, kFolderSwitch)) {
      while (!rest.empty() && isSpace(rest.back())) rest.remove_suffix(1);
      if (quotedWhole) {
        // "/D=C:\My App" loses its outer quotes here; in /D="C:\My App" they stand after the
        // switch and go in unquoted().
        rest.remove_prefix(1);
        if (rest.ends_with('"')) rest.remove_suffix(1);
      }
      std::string_view folder = rest.substr(kFolderSwitch.size());
      arguments.installFolder = nonEmpty(unquoted(folder));
      // The position has not moved past the folder, so another round would read the same switch
      // forever.
      break;
    }
    const std::string argument = nextArgument(commandTail, position);
    // This switch and the next must match whole, so /SX is ignored; those ending in "=" match by
    // prefix and keep what follows.
    if (text::equalsIgnoreCase(argument, kSilentSwitch)) {
      arguments.silent = true;
    } else if (text::equalsIgnoreCase(argument, kRestartedElevatedSwitch)) {
      arguments.restartedElevated = true;
    } else if (startsWithIgnoringCase(argument, kHandBackSwitch)) {
      arguments.handBackWindow = decimalNumber(std::string_view(argument).substr(kHandBackSwitch.size()));
    } else if (startsWithIgnoringCase(argument, kAfterExitSwitch)) {
      arguments.afterExitOf = decimalNumber(std::string_view(argument).substr(kAfterExitSwitch.size()));
    } else if (startsWithIgnoringCase(argument, kRemoveAfterExitSwitch)) {
      const std::string_view path = std::string_view(argument).substr(kRemoveAfterExitSwitch.size());
      if (!path.empty()) arguments.removeAfterExit.emplace_back(path);
    } else if (startsWithIgnoringCase(argument, kLogSwitch)) {
      arguments.logFile = nonEmpty(std::string_view(argument).substr(kLogSwitch.size()));
    }
  }
  return arguments;
}

std::string withInstallFolder(std::string_view commandTail, std::string_view folder) {
  // "/D=" starts an argument: at the line's start or after a space, outside quotes.
  std::size_t cut = commandTail.size();
  bool quoted = false;
  for (std::size_t position = 0; position < commandTail.size(); ++position) {
    const char character = commandTail[position];
    if (character == '"') quoted = !quoted;
    const bool argumentStart = position == 0 || isSpace(commandTail[position - 1]);
    if (!quoted && argumentStart && startsWithIgnoringCase(commandTail.substr(position), kFolderSwitch)) {
      cut = position;
      break;
    }
  }
  std::string tail(commandTail.substr(0, cut));
  while (!tail.empty() && isSpace(tail.back())) tail.pop_back();
  if (!tail.empty()) tail += ' ';
  // With the folder C:\New App, the tail "/S /D=C:\Old" becomes "/S /D=C:\New App". The folder
  // needs no quotes, since the parser takes it to the end of the line.
  tail += kFolderSwitch;
  tail += folder;
  return tail;
}

std::string afterExitCommandTail(std::uint64_t processId, const std::vector<std::string>& paths) {
  std::string tail(kAfterExitSwitch);
  tail += std::to_string(processId);
  for (const std::string& path : paths) {
    // The quotes stand around the whole argument, so spaces in the path survive. A folder's final
    // "\" may touch the closing quote, because nextArgument treats a backslash as an ordinary
    // character.
    tail += " \"";
    tail += kRemoveAfterExitSwitch;
    tail += path;
    tail += '"';
  }
  return tail;
}

std::string restartCommandTail(std::string_view commandTail, std::uint64_t handBackWindow) {
  // The program's own switches go first: a /D= in the given tail swallows everything after it, so
  // switches added at the end would become part of the folder name.
  std::string tail(kRestartedElevatedSwitch);
  tail += ' ';
  tail += kHandBackSwitch;
  tail += std::to_string(handBackWindow);
  if (!commandTail.empty()) tail += ' ';
  tail += commandTail;
  return tail;
}

std::optional<std::string> installFolderArgumentProblem(std::string_view folder) {
  // The cast matters because std::isalpha is undefined for negative values, which UTF-8 bytes can
  // be as plain char. "C:" and "C:App" fail, as neither has a separator after the colon.
  const bool drivePath = folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
                         folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
  const bool sharePath = folder.size() > 2 && folder.starts_with("\\\\") &&
                         folder.find('\\', 2) != std::string_view::npos;
  if (drivePath || sharePath) return std::nullopt;
  return "Папка для установки должна быть указана полным путем, например /D=C:\\Program "
         "Files\\Программа, а не «" + std::string(folder) + "». Установка прервана.";
}

}  // namespace qm::setup
