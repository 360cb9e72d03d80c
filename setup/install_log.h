#pragma once
// The lines of the install log, which is also the removal list "Uninstall.info": a file path,
// a registry line "ROOT\subkey : value name", or an error note containing "Ошибка:". A line is
// recognised by two substring tests only, in this order: an error note first, then a registry
// line; anything else is a file path. The removal list adds one more kind after the log's lines:
// a folder that the installation made, which ends with "\" as no file path does.
//
// A registry line whose subkey ends with "\" names a whole key, to be deleted with everything
// in it (the Apps & features entry). The install step never writes such a subkey, since the
// package's key paths lose their last "\" when read, so every older list reads as it did.

#include <string>
#include <string_view>

namespace qm::setup {

inline constexpr std::string_view kErrorMark = "Ошибка:";
inline constexpr std::string_view kRegistryMark = " : ";
inline constexpr std::string_view kRemovalListName = "Uninstall.info";

bool isErrorLine(std::string_view line);
bool isRegistryLine(std::string_view line);
// Neither an error note nor a registry line, and ending with "\".
bool isFolderLine(std::string_view line);

// "Ошибка:" followed directly by the text.
std::string errorLine(std::string_view text);
// The root name, "\", the subkey path, " : " and the value name.
std::string registryLine(std::string_view rootName, std::string_view subkeyPath,
                         std::string_view valueName);

struct RegistryLineParts {
  std::string rootName;    // the text before the first "\"
  std::string subkeyPath;  // after that "\" up to " : "
  std::string valueName;   // after " : "
};
RegistryLineParts splitRegistryLine(std::string_view line);

// What a whole-key line shows in place of a value name.
inline constexpr std::string_view kWholeKeyLabel = "(весь раздел)";
// The root name, "\", the subkey path and "\", " : " and kWholeKeyLabel.
std::string wholeKeyLine(std::string_view rootName, std::string_view subkeyPath);
// A registry line whose subkey part ends with "\".
bool isWholeKeyLine(std::string_view line);

}  // namespace qm::setup
