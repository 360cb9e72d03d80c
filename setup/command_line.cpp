#include "setup/command_line.h"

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
    const std::string_view rest = commandTail.substr(position);
    if (startsWithIgnoringCase(rest, kFolderSwitch)) {
      std::string_view folder = rest.substr(kFolderSwitch.size());
      while (!folder.empty() && isSpace(folder.back())) folder.remove_suffix(1);
      arguments.installFolder = nonEmpty(unquoted(folder));
      break;
    }
    const std::string argument = nextArgument(commandTail, position);
    if (text::equalsIgnoreCase(argument, kSilentSwitch)) {
      arguments.silent = true;
    } else if (text::equalsIgnoreCase(argument, kRestartedElevatedSwitch)) {
      arguments.restartedElevated = true;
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
  tail += kFolderSwitch;
  tail += folder;
  return tail;
}

std::string restartCommandTail(std::string_view commandTail) {
  std::string tail(kRestartedElevatedSwitch);
  if (!commandTail.empty()) tail += ' ';
  tail += commandTail;
  return tail;
}

}  // namespace qm::setup
