/*
 * Converts between UTF-8, code page 1251 and UTF-16, and counts, cuts, folds and replaces UTF-8
 * text by characters. Reading UTF-8 rests on takeCodePoint(), which shortens the caller's view by
 * what it consumed, so the loops here run until the view is empty. Writing it rests on
 * appendUtf8(). Malformed input turns into U+FFFD, which has no byte in the 1251 table, so
 * toCp1251() refuses it without a separate check.
 */
#include "base/text.h"

#include <array>
#include <cstdio>

namespace qm::text {
namespace {

// Code page 1251, bytes 0x80 to 0xBF. 0xC0..0xFF are U+0410..U+044F; 0x00..0x7F are ASCII.
// 0x98 is unassigned; Windows maps it to U+0098 and so do we.
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

constexpr char32_t kReplacement = 0xFFFD;

char32_t byteToCodePoint(unsigned char byte) {
  if (byte < 0x80) return byte;
  // The letters А to я are contiguous in both encodings: byte 0xC6 gives 0x0410 + 6 = U+0416, Ж.
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kHighHalf[byte - 0x80];
}

std::optional<unsigned char> codePointToByte(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  if (codePoint >= 0x0410 && codePoint <= 0x044F) {
    return static_cast<unsigned char>(0xC0 + (codePoint - 0x0410));
  }
  // The inverse of the table lookup, done by search: the index found plus 0x80 is the byte, so
  // U+0402 at index 0 gives 0x80.
  for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
    if (kHighHalf[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// Length in bytes of the first `characters` characters. It stops early at the end of the text, so
// a count that is too large gives the whole size and the substr() calls built on it stay in range.
std::size_t prefixLength(std::string_view utf8, std::size_t characters) {
  std::string_view rest = utf8;
  for (std::size_t i = 0; i < characters && !rest.empty(); ++i) takeCodePoint(rest);
  return utf8.size() - rest.size();
}

}  // namespace

UnencodableText::UnencodableText(char32_t codePoint, std::size_t position)
    : std::runtime_error(unencodableMessage(codePoint)), codePoint_(codePoint), position_(position) {}

std::string unencodableMessage(char32_t codePoint) {
  // Room for "U+", the eight hexadecimal digits a 32-bit value can need, and the closing zero.
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
  std::string message = "Символ «";
  appendUtf8(message, codePoint);
  message += "» (";
  message += code;
  message += ") нельзя сохранить в кодировке Windows-1251. Используйте только русские и латинские буквы.";
  return message;
}

// The view must not be empty, because front() is read unchecked. Malformed input costs exactly one
// byte, so callers' loops always advance and decoding can resume at the next valid lead byte.
char32_t takeCodePoint(std::string_view& utf8) {
  const auto lead = static_cast<unsigned char>(utf8.front());
  std::size_t length;
  char32_t value;
  if (lead < 0x80) {
    utf8.remove_prefix(1);
    // Leads 0xC0 and 0xC1 could only start overlong forms and those above 0xF4 only values beyond
    // Unicode, so they fall through to the malformed case. That is also why two-byte forms need no
    // overlong check later.
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    utf8.remove_prefix(1);
    return kReplacement;
  }
  // A sequence cut off by the end of the text; without this check the loop below would read past
  // the view.
  if (utf8.size() < length) {
    utf8.remove_prefix(1);
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[i]);
    if ((next & 0xC0) != 0x80) {
      utf8.remove_prefix(1);
      return kReplacement;
    }
    // Each continuation byte adds six bits. For D0 96 the lead leaves 0x10, and 0x10 << 6 | 0x16 =
    // 0x416, Ж.
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are malformed.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    utf8.remove_prefix(1);
    return kReplacement;
  }
  utf8.remove_prefix(length);
  return value;
}

// The code point is written as given, with no check for surrogates or values past U+10FFFF;
// callers pass valid ones.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::string fromCp1251(std::string_view bytes) {
  std::string out;
  // A starting size, not a limit: characters such as U+20AC take three bytes.
  out.reserve(bytes.size() * 2);
  for (const char byte : bytes) appendUtf8(out, byteToCodePoint(static_cast<unsigned char>(byte)));
  return out;
}

std::string toCp1251(std::string_view utf8) {
  std::string out;
  // A character takes at least one byte in UTF-8 and exactly one in 1251, so this is enough.
  out.reserve(utf8.size());
  std::size_t position = 0;
  while (!utf8.empty()) {
    const char32_t codePoint = takeCodePoint(utf8);
    const auto byte = codePointToByte(codePoint);
    if (!byte) throw UnencodableText(codePoint, position);
    out += static_cast<char>(*byte);
    // Counts characters, not bytes, because UnencodableText reports the position that way.
    ++position;
  }
  return out;
}

std::optional<char32_t> firstUnencodable(std::string_view utf8) {
  while (!utf8.empty()) {
    const char32_t codePoint = takeCodePoint(utf8);
    if (!codePointToByte(codePoint)) return codePoint;
  }
  return std::nullopt;
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const char32_t codePoint = takeCodePoint(utf8);
    if (codePoint >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
      // give 0xDE00.
      const char32_t offset = codePoint - 0x10000;
      out += static_cast<char16_t>(0xD800 + (offset >> 10));
      out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      out += static_cast<char16_t>(codePoint);
    }
  }
  return out;
}

std::string fromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 2);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    // A pair counts only when a low surrogate follows directly; the bounds test comes first, so a
    // high surrogate at the very end is not paired with a unit past it.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      // The low half is already used; without this step it would be read again as a lone
      // surrogate.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  while (!utf8.empty()) {
    takeCodePoint(utf8);
    ++count;
  }
  return count;
}

std::string_view firstCharacters(std::string_view utf8, std::size_t n) {
  return utf8.substr(0, prefixLength(utf8, n));
}

std::string_view lastCharacters(std::string_view utf8, std::size_t n) {
  const std::size_t total = characterCount(utf8);
  // The comparison also keeps total - n from wrapping below zero. For six characters and n = 2,
  // the first four are dropped.
  return total <= n ? utf8 : dropCharacters(utf8, total - n);
}

std::string_view dropCharacters(std::string_view utf8, std::size_t n) {
  return utf8.substr(prefixLength(utf8, n));
}

// Each range is a fixed distance from its small letters: Ё is U+0401, and 0x0401 + 0x50 = U+0451,
// ё.
char32_t foldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;  // А..Я
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ѐ..Џ, Ё among them
  if (c == 0x0490) return 0x0491;                   // Ґ
  return c;
}

std::string foldCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) appendUtf8(out, foldCase(takeCodePoint(utf8)));
  return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    if (foldCase(takeCodePoint(a)) != foldCase(takeCodePoint(b))) return false;
  }
  // The loop stops when either text runs out, so equality also needs both to end together;
  // otherwise a prefix would match.
  return a.empty() && b.empty();
}

std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
  // An empty `what` is found at any position, so the loop below would not end.
  if (what.empty()) return text;
  // The search resumes after the inserted text, so a replacement that contains `what` is not
  // replaced again: "a" with "aa" turns "aba" into "aabaa".
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace qm::text
