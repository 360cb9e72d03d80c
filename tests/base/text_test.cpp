/*
 * Checks text conversion between UTF-8, code page 1251 and UTF-16, then counting, cutting and case
 * folding by code point. The conversion tests go both ways where the text is valid, and pin what
 * happens to text that the target cannot hold. The tests share no state.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace qm::text {
namespace {

// The count of 256 shows that each byte, zero included, becomes exactly one code point.
TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string utf8 = fromCp1251(all);
  EXPECT_EQ(characterCount(utf8), 256u);
  EXPECT_EQ(toCp1251(utf8), all);
}

TEST(Cp1251, DecodesTheLettersAndSymbolsOfTheCodePage) {
  struct Case {
    std::string bytes;
    std::string utf8;
  };
  // Byte 0x98 has no character in 1251, so it maps to the control U+0098 to stay reversible.
  const Case cases[] = {
      {"\xCC\xEE\xFF \xEA\xEE\xEC\xEF\xE0\xED\xE8\xFF", "Моя компания"},
      {"\xA8\xB8", "Ёё"},
      {"\xB9", "№"},
      {"\x88", "€"},
      {"\x98", "\u0098"},
      {"\xA5\xB4", "Ґґ"},
      {"\x80\x90", "Ђђ"},
      {"C:\\Work\\app.exe", "C:\\Work\\app.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fromCp1251(c.bytes), c.utf8);
    EXPECT_EQ(toCp1251(c.utf8), c.bytes);
  }
}

TEST(Cp1251, RefusesTextItCannotHoldInsteadOfWritingQuestionMarks) {
  const std::string chinese = "app\u4E2D.exe";
  EXPECT_EQ(firstUnencodable(chinese), U'\u4E2D');
  try {
    toCp1251(chinese);
    FAIL() << "expected UnencodableText";
  } catch (const UnencodableText& error) {
    EXPECT_EQ(error.codePoint(), U'\u4E2D');
    // "app" fills positions 0 to 2.
    EXPECT_EQ(error.position(), 3u);
    EXPECT_NE(std::string(error.what()).find("U+4E2D"), std::string::npos);
  }
  // C1 controls other than U+0098 have no byte in 1251.
  EXPECT_THROW(toCp1251("\u0081"), UnencodableText);
  // A malformed UTF-8 byte decodes as U+FFFD and is refused too.
  EXPECT_THROW(toCp1251("\xFF"), UnencodableText);
  EXPECT_EQ(firstUnencodable("Мой продукт"), std::nullopt);
}

TEST(Utf16, RoundTripsIncludingSurrogatePairs) {
  const std::string utf8 = "Мой продукт \U0001F600 x";
  const std::u16string utf16 = toUtf16(utf8);
  // 11 units for the two words and their space, 1 space, 2 for the emoji, 1 space and 1 for "x"
  // make 16.
  EXPECT_EQ(utf16.size(), 16u);  // the emoji takes two units
  EXPECT_EQ(fromUtf16(utf16), utf8);
}

TEST(Utf16, LoneSurrogateBecomesReplacementCharacter) {
  // Built from units because a literal cannot spell a lone surrogate; the "b" after it must
  // survive.
  const std::u16string broken = {u'a', char16_t(0xD800), u'b'};
  EXPECT_EQ(fromUtf16(broken), "a\uFFFDb");
}

TEST(Characters, CountAndCutByCodePointsNotBytes) {
  EXPECT_EQ(characterCount("Мой"), 3u);
  EXPECT_EQ(firstCharacters("Мой продукт", 3), "Мой");
  EXPECT_EQ(lastCharacters("файл.qmp", 4), ".qmp");
  EXPECT_EQ(lastCharacters("ab", 4), "ab");
  // The five characters take 8 bytes; dropping 5 bytes instead would leave "й%X".
  EXPECT_EQ(dropCharacters("%Мой%X", 5), "X");
  EXPECT_EQ(dropCharacters("ab", 5), "");
}

TEST(Case, FoldsLatinAndCyrillicOnly) {
  EXPECT_TRUE(equalsIgnoreCase("Мой продукт", "мой ПРОДУКТ"));
  EXPECT_TRUE(equalsIgnoreCase("Новый(0)", "новый(0)"));
  // These capitals lie outside the А to Я block, where adding 32 gives the small letter: Ё needs
  // 80 and Ґ needs 1.
  EXPECT_TRUE(equalsIgnoreCase("ЁЂЏҐ", "ёђџґ"));
  EXPECT_TRUE(equalsIgnoreCase("App.EXE", "app.exe"));
  EXPECT_FALSE(equalsIgnoreCase("Мой", "Моя"));
  EXPECT_FALSE(equalsIgnoreCase("Мой", "Мой "));
  EXPECT_FALSE(equalsIgnoreCase("е", "ё"));  // different letters, not case variants
  EXPECT_EQ(foldCase("ПАПКА Dir"), "папка dir");
}

}  // namespace
}  // namespace qm::text
