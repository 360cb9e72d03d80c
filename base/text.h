#pragma once
// Text inside both programs is UTF-8. Files on disk are code page 1251; the Windows API speaks
// UTF-16. This module is the only place that converts between them.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qm::text {

// Thrown when a UTF-8 text holds a character that code page 1251 cannot represent.
class UnencodableText : public std::runtime_error {
 public:
  UnencodableText(char32_t codePoint, std::size_t position);
  char32_t codePoint() const { return codePoint_; }
  // Position of the offending character, counted in characters from 0.
  std::size_t position() const { return position_; }

 private:
  char32_t codePoint_;
  std::size_t position_;
};

// Code page 1251 bytes to UTF-8. Every byte has a meaning, so this never fails; the byte 0x98,
// unassigned in 1251, becomes U+0098 as on Windows and comes back unchanged.
std::string fromCp1251(std::string_view bytes);

// UTF-8 to code page 1251 bytes. Throws UnencodableText for the first character that has no
// byte; never substitutes "?".
std::string toCp1251(std::string_view utf8);

// The first character of utf8 that code page 1251 cannot hold, or nothing when all can.
std::optional<char32_t> firstUnencodable(std::string_view utf8);

// A clear message, in the programs' language, that names the character that cannot be kept.
std::string unencodableMessage(char32_t codePoint);

// UTF-8 <-> UTF-16. Malformed input (a broken UTF-8 sequence, a lone surrogate) becomes U+FFFD,
// which code page 1251 then refuses, so nothing malformed ever reaches a file.
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// Characters (code points) in a UTF-8 text.
std::size_t characterCount(std::string_view utf8);
// The first / last n characters (all of the text when it has fewer).
std::string_view firstCharacters(std::string_view utf8, std::size_t n);
std::string_view lastCharacters(std::string_view utf8, std::size_t n);
// The text without its first n characters.
std::string_view dropCharacters(std::string_view utf8, std::size_t n);

// Letter case folding for the letters of code page 1251: Latin A-Z and the Cyrillic capitals
// (including Ё, Ђ..Џ, Ґ) become small letters. Everything else is returned unchanged.
char32_t foldCase(char32_t codePoint);
std::string foldCase(std::string_view utf8);
// Equal without regard to letter case, in the sense of foldCase.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// The text with every occurrence of `what` replaced by `with`, left to right; the text as it is
// when `what` is empty.
std::string replaceAll(std::string text, std::string_view what, std::string_view with);

// Decodes one character from the front of utf8 and advances it; U+FFFD for a malformed byte.
char32_t takeCodePoint(std::string_view& utf8);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace qm::text
