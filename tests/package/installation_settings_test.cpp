/*
 * Checks the numbers, texts and lookups by which a package's installation settings, option flags
 * and compression levels are stored and read back. Tables in the tests hold the expected number,
 * token, version or codec, and loops compare them with the library's own lists place by place, so
 * a new flag or level needs a row here at the same place. The flag tests go from single tokens to
 * written combinations, because hasFlag searches text that flagsText joins without separators. The
 * settings tests then show which of the fifteen texts the flags are read from, and the compression
 * tests pair the names stored in setting 8 with codecs and zlib levels.
 */
#include "package/installation_settings.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qm::package {
namespace {

// --- Option flags --------------------------------------------------------------------------------

// The one table of what each flag is: its number, its token in setting 9, and the Windows version
// it accepts when it is a system flag.
struct FlagRow {
  // Compared with kAllFlags at the same index, so the row's place matters as much as its contents.
  Flag flag;
  int number;
  // The number between two dots. The dots belong to the token, which keeps ".1." from being found
  // in ".11.".
  const char* token;
  // Empty for a flag that is no system flag; the rows that have a version must together make up
  // kSystemFlags, in the same order.
  std::optional<WindowsVersion> version;
};

constexpr WindowsVersion kXp{5, 1};
constexpr WindowsVersion kServer2003{5, 2};
constexpr WindowsVersion kVista{6, 0};
constexpr WindowsVersion kWindows7{6, 1};
constexpr WindowsVersion kWindows8{6, 2};
constexpr WindowsVersion kWindows81{6, 3};
constexpr WindowsVersion kWindows10{10, 0};
// Shares 10.0 with Windows 10, so the build is the one thing that tells the two rows apart.
constexpr WindowsVersion kWindows11{10, 0, 22000};

// Kept in the order of kAllFlags, which is also ascending by number. System flags are not
// contiguous: they are numbers 1, 2, 4 and 12 to 16.
const FlagRow kFlagTable[] = {
    {Flag::WindowsXp, 1, ".1.", kXp},
    {Flag::WindowsServer2003, 2, ".2.", kServer2003},
    {Flag::Uninstall, 3, ".3.", std::nullopt},
    {Flag::WindowsVista, 4, ".4.", kVista},
    {Flag::ConfirmDesktopShortcuts, 5, ".5.", std::nullopt},
    {Flag::ConfirmStartMenuShortcuts, 6, ".6.", std::nullopt},
    {Flag::RunProgram, 7, ".7.", std::nullopt},
    {Flag::ConfirmRunProgram, 8, ".8.", std::nullopt},
    {Flag::FullScreenPicture, 9, ".9.", std::nullopt},
    {Flag::Music, 10, ".10.", std::nullopt},
    {Flag::SetupWindowPicture, 11, ".11.", std::nullopt},
    {Flag::Windows7, 12, ".12.", kWindows7},
    {Flag::Windows8, 13, ".13.", kWindows8},
    {Flag::Windows81, 14, ".14.", kWindows81},
    {Flag::Windows10, 15, ".15.", kWindows10},
    {Flag::Windows11, 16, ".16.", kWindows11},
    {Flag::OneFile, 17, ".17.", std::nullopt},
};

TEST(OptionFlags, EachFlagHasItsNumberTokenAndWindowsVersion) {
  // Has to stop the test on a mismatch, since the loop below indexes kFlagTable by places of
  // kAllFlags and would read past a shorter table.
  ASSERT_EQ(std::size(kFlagTable), kAllFlags.size());
  std::vector<Flag> systemFlags;
  for (std::size_t place = 0; place < kAllFlags.size(); ++place) {
    const FlagRow& row = kFlagTable[place];
    SCOPED_TRACE(row.token);
    EXPECT_EQ(kAllFlags[place], row.flag);
    EXPECT_EQ(flagNumber(row.flag), row.number);
    // Number to flag and flag to number are checked as inverses, so two flags sharing a number
    // would fail here.
    EXPECT_EQ(flagNumbered(row.number), row.flag);
    EXPECT_EQ(flagToken(row.flag), row.token);
    EXPECT_EQ(windowsVersionOf(row.flag), row.version);
    if (row.version) systemFlags.push_back(row.flag);
  }
  EXPECT_EQ(systemFlags, std::vector<Flag>(kSystemFlags.begin(), kSystemFlags.end()));
  // 0 and 18 lie directly outside the range 1 to 17, where a wrong bound in the lookup would show
  // first.
  EXPECT_EQ(flagNumbered(0), std::nullopt);
  EXPECT_EQ(flagNumbered(18), std::nullopt);
}

// Which system flag accepts a running Windows: one flag at most, by major and minor number, and
// for 10.0 by the build, since Windows 11 kept the number of Windows 10; every version after
// 10.0 is taken by the newest system's flag, so a package made today installs on the next
// Windows.
TEST(OptionFlags, EachRunningWindowsIsAcceptedByOneSystemFlagAtMost) {
  struct Case {
    WindowsVersion running;
    // Empty when the running version must be refused by the whole set of flags.
    std::optional<Flag> accepting;
  };
  // The rows sit on the borders: build 21999 still belongs to Windows 10 and 22000 to Windows 11,
  // while 10.1 with build 0 already counts as newer than 10.0 and goes to Windows 11 without a
  // look at the build.
  const Case cases[] = {
      {{5, 0, 2195}, std::nullopt},
      {{5, 1, 2600}, Flag::WindowsXp},
      {{5, 2, 3790}, Flag::WindowsServer2003},
      {{6, 0, 6002}, Flag::WindowsVista},
      {{6, 1, 7601}, Flag::Windows7},
      {{6, 2, 9200}, Flag::Windows8},
      {{6, 3, 9600}, Flag::Windows81},
      {{6, 4, 9841}, std::nullopt},
      {{10, 0, 10240}, Flag::Windows10},
      {{10, 0, 19045}, Flag::Windows10},
      {{10, 0, 21999}, Flag::Windows10},
      {{10, 0, 22000}, Flag::Windows11},
      {{10, 0, 26100}, Flag::Windows11},
      {{10, 0, 0}, Flag::Windows10},  // a system that reports no build is not taken for 11
      {{10, 1, 0}, Flag::Windows11},
      {{11, 0, 0}, Flag::Windows11},
      {{12, 3, 30000}, Flag::Windows11},
      {{1, 6, 0}, std::nullopt},  // major and minor are not interchangeable
  };
  for (const Case& c : cases) {
    for (const Flag flag : kAllFlags) {
      // An empty optional compares unequal to a flag, so a row without an accepting flag demands a
      // refusal from each of them. A row with one demands acceptance from that flag and refusal
      // from the rest.
      EXPECT_EQ(flagAcceptsWindows(flag, c.running), c.accepting == flag)
          << c.running.major << "." << c.running.minor << "." << c.running.build << " flag "
          << flagNumber(flag);
    }
  }
}

// Neighbouring tokens may share a dot: ".1.9.10." holds ".1.", ".9." and ".10.", although
// flagsText would write ".1..9..10.". Splitting the text into tokens instead of searching it would
// lose such flags. In ".1.12." flag 2 stays absent, because "2." there follows a 1 and not a dot.
TEST(OptionFlags, AreFoundOnlyAsWholeTokens) {
  struct Case {
    const char* flags;
    std::vector<int> present;
  };
  // Texts as old files may hold them: every one reads by plain substring search.
  for (const Case& row : {Case{"", {}}, Case{".1..4..10.", {1, 4, 10}}, Case{".10.", {10}},
                          Case{".11.", {11}}, Case{".1..11.", {1, 11}}, Case{"..", {}},
                          Case{".2..3..5..6..7..8..9.", {2, 3, 5, 6, 7, 8, 9}},
                          Case{".1.9.10.", {1, 9, 10}}, Case{"x.7.y", {7}},
                          Case{".1..12..16.", {1, 12, 16}}, Case{".1.12.", {1, 12}},
                          Case{".4..11..15.", {4, 11, 15}}}) {
    SCOPED_TRACE(row.flags);
    for (const Flag flag : kAllFlags) {
      const bool present = std::find(row.present.begin(), row.present.end(), flagNumber(flag)) !=
                           row.present.end();
      EXPECT_EQ(hasFlag(row.flags, flag), present) << flagNumber(flag);
    }
  }
}

// The order and repeats of the argument don't reach the text: Music comes first and WindowsXp
// twice, yet the result is ".1..4..10.". An empty list gives an empty text.
TEST(OptionFlags, TextListsEachTokenOnceInAscendingOrder) {
  EXPECT_EQ(flagsText({}), "");
  EXPECT_EQ(flagsText({Flag::Music, Flag::WindowsXp, Flag::WindowsVista, Flag::WindowsXp}),
            ".1..4..10.");
  EXPECT_EQ(flagsText(kAllFlags), ".1..2..3..4..5..6..7..8..9..10..11..12..13..14..15..16..17.");
}

// No token occurs inside another or across the seam of two: for every combination the editor can
// write, the substring test finds exactly the flags that were written.
TEST(OptionFlags, EveryWrittenCombinationReadsBackExactly) {
  // Bit n-1 of the mask stands for flag n. Mask 513, which is 512 + 1, writes flags 10 and 1 and
  // gives ".1..10."; mask 0 covers the empty text.
  for (unsigned mask = 0; mask < (1u << kFlagCount); ++mask) {
    std::vector<Flag> written;
    for (const Flag flag : kAllFlags) {
      if (mask & (1u << (flagNumber(flag) - 1))) written.push_back(flag);
    }
    const std::string text = flagsText(written);
    for (const Flag flag : kAllFlags) {
      const bool wasWritten = std::find(written.begin(), written.end(), flag) != written.end();
      // An assertion rather than an expectation, so a broken token ends the test at the first bad
      // combination instead of reporting it for thousands of masks.
      ASSERT_EQ(hasFlag(text, flag), wasWritten) << text << " flag " << flagNumber(flag);
    }
  }
}

// --- Settings ------------------------------------------------------------------------------------

TEST(InstallationSettings, AreNumberedOneToFifteen) {
  ASSERT_EQ(kAllSettings.size(), 15u);
  for (int number = 1; number <= kSettingCount; ++number) {
    // Numbers start at 1 and places at 0, hence the shift; setting 15 is at place 14.
    const Setting setting = kAllSettings[static_cast<std::size_t>(number - 1)];
    EXPECT_EQ(settingNumber(setting), number);
    EXPECT_EQ(settingNumbered(number), setting);
    // Settings 5 and 6 are the two whose text may span several lines, which the reader of the
    // settings file depends on.
    EXPECT_EQ(isMultiLine(setting), number == 5 || number == 6) << number;
  }
  EXPECT_EQ(settingNumber(Setting::Compression), 8);
  EXPECT_EQ(settingNumber(Setting::Flags), 9);
  EXPECT_EQ(settingNumber(Setting::SetupWindowPicture), 15);
  EXPECT_EQ(settingNumbered(0), std::nullopt);
  EXPECT_EQ(settingNumbered(16), std::nullopt);
  EXPECT_EQ(settingNumbered(-1), std::nullopt);
}

TEST(InstallationSettings, StartEmptyAndNewProjectsHaveTheDefaultFolderAlone) {
  const InstallationSettings empty;
  const InstallationSettings defaults = InstallationSettings::defaults();
  for (const Setting setting : kAllSettings) {
    SCOPED_TRACE(settingNumber(setting));
    EXPECT_EQ(empty[setting], "");
    EXPECT_EQ(defaults[setting],
              setting == Setting::DefaultInstallFolder ? "%Windows Disk%\\Program Files" : "");
  }
  // Works on a copy: changing one setting must make the two unequal and leave the other settings
  // as they were.
  InstallationSettings changed = defaults;
  changed[Setting::Music] = "C:\\m.wav";
  EXPECT_NE(changed, defaults);
  EXPECT_EQ(changed[Setting::DefaultInstallFolder], defaults[Setting::DefaultInstallFolder]);
}

// ".7." and ".3." are the tokens of RunProgram and Uninstall. Put into other settings they must
// not switch the flags on, so has() may look at setting 9 alone.
TEST(InstallationSettings, HasLooksAtTheOptionFlagsOnly) {
  InstallationSettings settings;
  settings[Setting::ProgramToStart] = ".7.";
  settings[Setting::Compression] = ".3.";
  EXPECT_FALSE(settings.has(Flag::RunProgram));
  EXPECT_FALSE(settings.has(Flag::Uninstall));
  settings[Setting::Flags] = flagsText({Flag::WindowsXp, Flag::RunProgram});
  EXPECT_TRUE(settings.has(Flag::RunProgram));
  EXPECT_TRUE(settings.has(Flag::WindowsXp));
  EXPECT_FALSE(settings.has(Flag::Uninstall));
}

// --- Compression ---------------------------------------------------------------------------------

TEST(CompressionLevels, EachLevelHasItsNameAndCodec) {
  struct Row {
    CompressionLevel level;
    const char* name;
    DataCodec codec;
    // Optional because no negative number could mean "no zlib level": Z_DEFAULT_COMPRESSION is
    // itself -1. None has level 0 although its codec is stored, and Ultra has no level since its
    // data is lzma2.
    std::optional<int> zlibLevel;
  };
  const Row table[] = {
      {CompressionLevel::None, "Нет", DataCodec::stored, 0},
      {CompressionLevel::Minimum, "Минимум", DataCodec::zlib, 1},
      {CompressionLevel::Medium, "Среднее", DataCodec::zlib, Z_DEFAULT_COMPRESSION},
      {CompressionLevel::Maximum, "Максимум", DataCodec::zlib, 9},
      {CompressionLevel::Ultra, "Ультра", DataCodec::lzma2, std::nullopt},
  };
  ASSERT_EQ(std::size(table), kCompressionLevels.size());
  for (std::size_t place = 0; place < kCompressionLevels.size(); ++place) {
    const Row& row = table[place];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kCompressionLevels[place], row.level);
    EXPECT_EQ(static_cast<std::size_t>(row.level), place);  // the item of the editor's list
    EXPECT_EQ(compressionLevelName(row.level), row.name);
    // The name is what gets stored, so it must lead back to the same level.
    EXPECT_EQ(compressionLevelNamed(row.name), row.level);
    EXPECT_EQ(zlibLevel(row.level), row.zlibLevel);
    EXPECT_EQ(dataCodecOf(row.level), row.codec);
    // The setup program reads the name back to the same codec.
    EXPECT_EQ(dataCodecOfSetting(row.name), row.codec);
    EXPECT_TRUE(isKnownCompressionSetting(row.name));
  }
  // The levels are 0 to 4, so these are the nearest values outside. They give an empty result
  // instead of a neighbour's level or name.
  for (const int outside : {-1, 5}) {
    EXPECT_EQ(zlibLevel(static_cast<CompressionLevel>(outside)), std::nullopt) << outside;
    EXPECT_EQ(compressionLevelName(static_cast<CompressionLevel>(outside)), "") << outside;
  }
  // Names are matched exactly: a different case, a space at either end or one more character is
  // enough to miss.
  for (const char* other : {"", "нет", "Максимум ", " Среднее", "Unknown", "ультра", "Ультра2"}) {
    EXPECT_EQ(compressionLevelNamed(other), std::nullopt) << other;
  }
  // Packing takes an empty setting as "Нет", as it always did, and refuses any other text.
  EXPECT_TRUE(isKnownCompressionSetting(""));
  for (const char* other : {"нет", "Максимум ", "Гипер", "ультра"}) {
    EXPECT_FALSE(isKnownCompressionSetting(other)) << other;
  }
}

// isCompressed is false for one exact text, "Нет". A different case or a trailing space already
// makes the answer true, and in dataCodecOfSetting the same strictness sends near misses of
// "Ультра" to zlib rather than to lzma2.
TEST(CompressionLevels, OnlyNetMeansTheStoredFormAndOnlyUltraLzma2) {
  EXPECT_FALSE(isCompressed("Нет"));
  for (std::string_view setting : {"Минимум", "Среднее", "Максимум", "Ультра", "", "нет", "Нет ", "НЕТ"}) {
    EXPECT_TRUE(isCompressed(setting)) << setting;
  }
  // Any other text, as setup programs have always read it, is a zlib stream.
  for (std::string_view setting : {"", "ультра", "Ультра ", "Гипер"}) {
    EXPECT_EQ(dataCodecOfSetting(setting), DataCodec::zlib) << setting;
  }
}

}  // namespace
}  // namespace qm::package
