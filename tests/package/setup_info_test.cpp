/*
 * Checks the text file that describes a package: its writer, the reading done when setup starts,
 * and the reading done during installation. The writer puts out a version line, fifteen settings,
 * the file records, the total size and the registry lines, in code page 1251 with CR LF ends.
 * StartupReading answers separate questions from a file it gets through an opener, while
 * InstallReading walks one reader forward through start(), the records and then the registry
 * lines. Most tests build a file from lines written here in UTF-8, then compare what is read, or
 * the SetupInfoFault reported for damage. The last tests give both readers endless input to show
 * that their limits hold.
 */
#include "package/setup_info.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "tests/package/test_streams.h"

namespace qm::package {
namespace {

// The file of lines written in UTF-8 here, each followed by CR LF, in code page 1251.
std::string fileOf(std::initializer_list<std::string_view> lines) {
  // Lines are joined in UTF-8 and converted once at the end, so byte positions in the result are
  // those of the one-byte code page.
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text::toCp1251(text);
}

// The lambda keeps its own copy of the bytes, so it can be built from a temporary. Each call gives
// a new reader that starts at the first byte.
OpenSetupInfo opener(const std::string& bytes) {
  return [bytes] { return std::make_unique<StringReader>(bytes); };
}

// Settings left out stay empty, which the writer still puts out as lines such as "[1]=".
InstallationSettings settingsOf(std::initializer_list<std::pair<Setting, std::string_view>> values) {
  InstallationSettings settings;
  for (const auto& [setting, value] : values) settings[setting] = value;
  return settings;
}

// The settings lines as the writer puts them for settingsOf({4 .., 8 Нет, 9 .1.}).
const std::vector<std::string_view> kPlainSettingsLines = {
    "[version]=Quillmaker 1.2.2", "[installinfo]", "[1]=", "[2]=", "[3]=",
    "[4]=%Windows Disk%\\Program Files", "[5]=", "[6]=", "[7]=", "[8]=Нет", "[9]=.1.", "[10]=",
    "[11]=", "[12]=", "[13]=", "[14]=", "[15]="};

// Must describe the same settings as kPlainSettingsLines: the writer tests compare the output for
// one with the text of the other.
InstallationSettings plainSettings() {
  return settingsOf({{Setting::DefaultInstallFolder, "%Windows Disk%\\Program Files"},
                     {Setting::Compression, "Нет"},
                     {Setting::Flags, ".1."}});
}

// Puts the 17 header lines before the given ones: the version, "[installinfo]" and fifteen
// settings. The views may point to temporary strings, since they are copied before the call
// returns.
std::string withPlainSettings(std::initializer_list<std::string_view> rest) {
  std::string text;
  for (std::string_view line : kPlainSettingsLines) text.append(line).append("\r\n");
  for (std::string_view line : rest) text.append(line).append("\r\n");
  return text::toCp1251(text);
}

// What one full installation reading yields, both lists in file order.
struct InstallContents {
  std::vector<PackageRecord> records;
  std::vector<RegistryLine> registry;
};

// Follows the order InstallReading demands: start, records until none is left, then registry lines
// until none is left. Stopping before the last record would make nextRegistryLine throw.
InstallContents readForInstall(const std::string& bytes) {
  StringReader file(bytes);
  InstallReading reading(file);
  reading.start();
  InstallContents contents;
  while (auto record = reading.nextRecord()) contents.records.push_back(*record);
  while (auto line = reading.nextRegistryLine()) contents.registry.push_back(*line);
  return contents;
}

// Runs the call and returns the kind of the SetupInfoError it throws. An exception of another type
// is not caught here and fails the test by itself.
template <typename Call>
SetupInfoFault faultOf(Call call) {
  try {
    call();
  } catch (const SetupInfoError& error) {
    return error.kind();
  }
  // A call that throws nothing marks the test as failed. The value returned after that just
  // satisfies the signature, so a test expecting cannotOpen still fails.
  ADD_FAILURE() << "no SetupInfoError";
  return SetupInfoFault::cannotOpen;
}

// --- Writing -------------------------------------------------------------------------------------

TEST(SetupInfoWriter, EmptyProjectGivesTwentyLines) {
  // The calls follow the order of the file. The writer is told the total and does not put out a
  // section line on its own, hence beginRecords and beginRegistry even for an empty project.
  StringWriter out;
  SetupInfoWriter writer(out);
  writer.writeHeader(plainSettings());
  writer.beginRecords();
  writer.writeTotalSize(0);
  writer.beginRegistry();

  EXPECT_EQ(out.bytes(), withPlainSettings({"[filesinfo]", "[summsize]=0", "[reginfo]"}));
  // "Нет" in code page 1251, CR LF line ends.
  EXPECT_NE(out.bytes().find("[8]=\xCD\xE5\xF2\r\n[9]"), std::string::npos);
  std::size_t lines = 0;
  for (std::size_t at = out.bytes().find("\r\n"); at != std::string::npos; at = out.bytes().find("\r\n", at + 2)) ++lines;
  // 17 header lines plus "[filesinfo]", "[summsize]=0" and "[reginfo]".
  EXPECT_EQ(lines, 20u);

  StartupReading reading(opener(out.bytes()));
  EXPECT_TRUE(reading.versionAccepted());
  EXPECT_EQ(reading.totalSize().bytes, 0u);
  EXPECT_EQ(reading.compressionSetting(), "Нет");
  // Lines are counted after "[filesinfo]" up to and including "[reginfo]", so with no records the
  // count is 2, not 0.
  EXPECT_EQ(reading.recordLineCount(), 2u);
  const InstallContents contents = readForInstall(out.bytes());
  EXPECT_TRUE(contents.records.empty());
  EXPECT_TRUE(contents.registry.empty());
}

// A shortcut is kept in the name of a record. The leading "?link?" marks it as one, and the last
// two fields are empty here.
constexpr std::string_view kShortcut =
    "?link?Моя компания\\Мой продукт\\app.exe?link?Приложение?link?%Desktop%\\?link??link??link?";

// One project goes through the writer, is compared byte for byte, and is then read by both
// readers, so a change of format on one side shows up here.
TEST(SetupInfoWriter, WritesRecordsTotalAndRegistryInOrder) {
  StringWriter out;
  SetupInfoWriter writer(out);
  writer.writeHeader(plainSettings());
  writer.beginRecords();
  writer.writeFileRecord("Моя компания\\Мой продукт\\app.exe", 10);
  writer.writeFileRecord("Моя компания\\empty.txt", 0);
  // Takes no size: the writer adds "[Size]=0" itself, because a shortcut has no bytes in the data.
  writer.writeShortcutRecord(kShortcut);
  writer.writeFileRecord("%Desktop%\\readme.txt", 5);
  // 10 + 0 + 5, the file sizes; the shortcut adds nothing.
  writer.writeTotalSize(15);
  writer.beginRegistry();
  // Keys are written with a trailing backslash, which the reader takes off again.
  writer.writeKey("HKEY_LOCAL_MACHINE\\Software\\Vendor\\");
  writer.writeValue("?reg?string?reg?Путь?reg?C:\\App?reg?");
  writer.writeValue("?reg?dword?reg?Count?reg?42?reg?");
  writer.writeKey("HKEY_LOCAL_MACHINE\\Software\\Vendor\\Sub\\");
  writer.writeValue("?reg?string?reg??reg?default?reg?");

  const std::string expected = withPlainSettings({
      "[filesinfo]",
      "[Name]=Моя компания\\Мой продукт\\app.exe",
      "[Size]=10",
      "[Name]=Моя компания\\empty.txt",
      "[Size]=0",
      "[Name]=?link?Моя компания\\Мой продукт\\app.exe?link?Приложение?link?%Desktop%\\?link??link??link?",
      "[Size]=0",
      "[Name]=%Desktop%\\readme.txt",
      "[Size]=5",
      "[summsize]=15",
      "[reginfo]",
      "[Key]=HKEY_LOCAL_MACHINE\\Software\\Vendor\\",
      "[Value]=?reg?string?reg?Путь?reg?C:\\App?reg?",
      "[Value]=?reg?dword?reg?Count?reg?42?reg?",
      "[Key]=HKEY_LOCAL_MACHINE\\Software\\Vendor\\Sub\\",
      "[Value]=?reg?string?reg??reg?default?reg?",
  });
  EXPECT_EQ(out.bytes(), expected);

  StartupReading reading(opener(out.bytes()));
  EXPECT_EQ(reading.totalSize().bytes, 15u);
  // Four records of two lines each, the total-size line and "[reginfo]".
  EXPECT_EQ(reading.recordLineCount(), 10u);

  const InstallContents contents = readForInstall(out.bytes());
  ASSERT_EQ(contents.records.size(), 4u);
  EXPECT_EQ(contents.records[0].name, "Моя компания\\Мой продукт\\app.exe");
  EXPECT_EQ(contents.records[0].size, 10u);
  EXPECT_FALSE(contents.records[1].isShortcut());
  EXPECT_EQ(contents.records[1].size, 0u);
  EXPECT_TRUE(contents.records[2].isShortcut());
  EXPECT_EQ(contents.records[2].name, kShortcut);
  EXPECT_EQ(contents.records[3].name, "%Desktop%\\readme.txt");
  EXPECT_EQ(contents.records[3].size, 5u);

  ASSERT_EQ(contents.registry.size(), 5u);
  // The registry lines are variants, and std::get throws if the line turned out to be of the other
  // kind, so the type is checked along with the contents.
  const auto& key = std::get<RegistryKeyLine>(contents.registry[0]);
  EXPECT_EQ(key.rootName, "HKEY_LOCAL_MACHINE");
  EXPECT_EQ(key.subkeyPath, "Software\\Vendor");
  const auto& value = std::get<RegistryValueLine>(contents.registry[1]);
  EXPECT_EQ(value.type, "string");
  EXPECT_EQ(value.name, "Путь");
  EXPECT_EQ(value.data, "C:\\App");
  EXPECT_EQ(std::get<RegistryValueLine>(contents.registry[2]).data, "42");
  EXPECT_EQ(std::get<RegistryKeyLine>(contents.registry[3]).subkeyPath, "Software\\Vendor\\Sub");
  // Two "?reg?" markers side by side enclose an empty name; it must come back as empty and not
  // shift the data into its place.
  EXPECT_EQ(std::get<RegistryValueLine>(contents.registry[4]).name, "");
  EXPECT_EQ(std::get<RegistryValueLine>(contents.registry[4]).data, "default");
}

// The text goes out as it is and then gets the line end of its own setting. "A\r\nB\r\n" is
// therefore followed by an empty line, and a description of one line end gives two line ends after
// "[6]=".
TEST(SetupInfoWriter, MultiLineSettingsSpanPhysicalLines) {
  StringWriter out;
  SetupInfoWriter(out).writeHeader(settingsOf({{Setting::Licence, "A\r\nB\r\n"}, {Setting::Description, "\r\n"}}));
  EXPECT_NE(out.bytes().find("\r\n[5]=A\r\nB\r\n\r\n[6]=\r\n\r\n[7]=\r\n"), std::string::npos);
}

// The first size does not fit in 32 bits and the second is the largest unsigned 64-bit number. The
// writer puts out digits for both, though the reader's own bound is lower, at 9223372036854775807.
TEST(SetupInfoWriter, LargeSizesAreWrittenInFull) {
  StringWriter out;
  SetupInfoWriter writer(out);
  writer.writeFileRecord("big.bin", 5'000'000'000ull);
  writer.writeTotalSize(18'446'744'073'709'551'615ull);
  EXPECT_EQ(out.bytes(), "[Name]=big.bin\r\n[Size]=5000000000\r\n[summsize]=18446744073709551615\r\n");
}

TEST(SetupInfoWriter, TextOutsideTheCodePageWritesNothingOfThatCall) {
  StringWriter out;
  SetupInfoWriter writer(out);
  // The picture is setting 15, the last line of the header. Since even the fourteen settings
  // before it leave no trace, the whole text has to be encoded before the first byte is written.
  EXPECT_THROW(writer.writeHeader(settingsOf({{Setting::SetupWindowPicture, "画像.jpg"}})), text::UnencodableText);
  EXPECT_THROW(writer.writeFileRecord("файл\\画像.jpg", 3), text::UnencodableText);
  EXPECT_EQ(out.bytes(), "");
}

// --- Reading at start ----------------------------------------------------------------------------

TEST(SetupInfoStartup, VersionLineMustMatchExactly) {
  // Two versions are accepted, 1.2.2 and 1.3.0, and the line is compared whole.
  const std::string current = fileOf({"[version]=Quillmaker 1.2.2", "[installinfo]"});
  EXPECT_TRUE(StartupReading(opener(current)).versionAccepted());
  EXPECT_TRUE(StartupReading(opener(fileOf({"[version]=Quillmaker 1.3.0", "[installinfo]"}))).versionAccepted());
  const std::string bare = "[version]=Quillmaker 1.2.2";  // a last line without its end counts
  EXPECT_TRUE(StartupReading(opener(bare)).versionAccepted());
  // Near misses: a shorter or later version, a trailing space, a capital letter in the tag and a
  // byte order mark before it. An empty file and a first line of a megabyte are refused as well,
  // without an exception.
  for (const std::string& file :
       {fileOf({"[version]=Quillmaker 1.2", "[installinfo]"}), fileOf({"[version]=Quillmaker 1.2.2 "}),
        fileOf({"[Version]=Quillmaker 1.2.2"}), fileOf({"[version]=Quillmaker 1.3"}),
        fileOf({"[version]=Quillmaker 1.3.1"}), std::string("\xEF\xBB\xBF") + current, std::string(),
        std::string(1 << 20, 'x')}) {
    EXPECT_FALSE(StartupReading(opener(file)).versionAccepted()) << file.substr(0, 40);
  }
  // An opener that returns no reader means "not accepted" here, whereas totalSize reports the same
  // case as cannotOpen.
  EXPECT_FALSE(StartupReading([] { return std::unique_ptr<ByteReader>(); }).versionAccepted());
}

// The bytes are the number and digits the text as it stood in the file, so "007" keeps its zeros.
// The last value, 2^63 - 1, is the largest that is accepted.
TEST(SetupInfoStartup, TotalSizeIsTheFirstSummsizeLine) {
  const TotalSize total =
      StartupReading(opener(withPlainSettings({"[filesinfo]", "[summsize]=1536000", "[summsize]=7", "[reginfo]"})))
          .totalSize();
  EXPECT_EQ(total.bytes, 1536000u);
  EXPECT_EQ(total.digits, "1536000");
  EXPECT_EQ(StartupReading(opener(fileOf({"[summsize]=007"}))).totalSize().digits, "007");
  EXPECT_EQ(StartupReading(opener(fileOf({"[summsize]=9223372036854775807"}))).totalSize().bytes,
            9223372036854775807u);
}

// Signs, spaces and hexadecimal are refused, so a value is plain digits and nothing else.
// 9223372036854775808 is one above the bound, and the longer numbers must be recognised as too
// large instead of wrapping round to a small size.
TEST(SetupInfoStartup, TotalSizeThatIsNotAByteCountIsReported) {
  for (std::string_view value : {"", "-5", "+5", " 5", "5 ", "12a", "0x10", "9223372036854775808",
                                 "18446744073709551616", "99999999999999999999999999"}) {
    const std::string file = fileOf({"[version]=Quillmaker 1.2.2", "[summsize]=" + std::string(value)});
    // Caught by hand and not through faultOf, because the line number and the message are checked
    // too. The total is on the second line of the file, and lines count from 1.
    try {
      StartupReading(opener(file)).totalSize();
      ADD_FAILURE() << "accepted " << value;
    } catch (const SetupInfoError& error) {
      EXPECT_EQ(error.kind(), SetupInfoFault::badNumber) << value;
      EXPECT_EQ(error.lineNumber(), 2u);
      EXPECT_NE(std::string(error.what()).find("строка 2"), std::string::npos) << error.what();
    }
  }
}

// Each question names the first line it misses.
TEST(SetupInfoStartup, MissingLinesAreReportedNotSearchedPast) {
  const std::string noTotal = withPlainSettings({"[filesinfo]", "[reginfo]"});
  EXPECT_EQ(faultOf([&] { StartupReading(opener(noTotal)).totalSize(); }), SetupInfoFault::missingTotalSize);

  const std::string noCompression = fileOf({"[version]=Quillmaker 1.2.2", "[installinfo]", "[7]=", "[filesinfo]"});
  EXPECT_EQ(faultOf([&] { StartupReading(opener(noCompression)).compressionSetting(); }),
            SetupInfoFault::missingCompression);
  // A fresh reading asked for the count alone looks for the compression line first, so its absence
  // is what gets reported, although "[filesinfo]" is there.
  EXPECT_EQ(faultOf([&] { StartupReading(opener(noCompression)).recordLineCount(); }),
            SetupInfoFault::missingCompression);

  const std::string noFiles = withPlainSettings({"[summsize]=0", "[reginfo]"});
  EXPECT_EQ(faultOf([&] { StartupReading(opener(noFiles)).recordLineCount(); }), SetupInfoFault::missingFilesSection);
  // The settings run up to "[filesinfo]", so without that line they count as cut short and are not
  // returned.
  EXPECT_EQ(faultOf([&] { StartupReading(opener(noFiles)).settings(); }), SetupInfoFault::missingFilesSection);

  const std::string noRegistry = withPlainSettings({"[filesinfo]", "[Name]=a", "[Size]=1", "[summsize]=1"});
  EXPECT_EQ(faultOf([&] { StartupReading(opener(noRegistry)).recordLineCount(); }),
            SetupInfoFault::missingRegistrySection);

  EXPECT_EQ(faultOf([] { StartupReading([] { return std::unique_ptr<ByteReader>(); }).totalSize(); }),
            SetupInfoFault::cannotOpen);
  // An opened but empty file is a different fault from one that could not be opened.
  EXPECT_EQ(faultOf([] { StartupReading(opener("")).settings(); }), SetupInfoFault::missingFilesSection);
}

TEST(SetupInfoStartup, RecordCountReadsOnFromTheCompressionLine) {
  // Continuation lines of a name count like any other line.
  const std::string wrapped = withPlainSettings(
      {"[filesinfo]", "[Name]=Папка\\длинное", "имя.txt", "[Size]=3", "[summsize]=3", "[reginfo]", "[Key]=x\\y\\"});
  // Both questions go to the same object, so the count carries on from where the compression line
  // was found. The five lines are the name's two, the size, the total and "[reginfo]"; the "[Key]"
  // line comes after the end.
  StartupReading reading(opener(wrapped));
  EXPECT_EQ(reading.compressionSetting(), "Нет");
  EXPECT_EQ(reading.recordLineCount(), 5u);

  // "[filesinfo]" before the first "[8]=" line is behind the point where counting starts.
  const std::string filesFirst =
      fileOf({"[version]=Quillmaker 1.2.2", "[filesinfo]", "[8]=Нет", "[summsize]=0", "[reginfo]"});
  // The compression setting is still found, but its line comes after the only "[filesinfo]", and
  // the count does not go back for it.
  StartupReading late(opener(filesFirst));
  EXPECT_EQ(late.compressionSetting(), "Нет");
  EXPECT_EQ(faultOf([&] { late.recordLineCount(); }), SetupInfoFault::missingFilesSection);
}

// The search goes by the start of the line and knows nothing of settings that span lines. A
// licence line that begins with "[8]=" therefore wins over the real setting below it.
TEST(SetupInfoStartup, CompressionIsTheFirstLineBeginningWithItsTag) {
  const std::string file = fileOf({"[version]=Quillmaker 1.2.2", "[installinfo]", "[5]=Лицензия",
                                   "[8]=Максимум в тексте", "[8]=Нет", "[filesinfo]"});
  EXPECT_EQ(StartupReading(opener(file)).compressionSetting(), "Максимум в тексте");
}

// A text of several lines comes back in two forms: values holds one line of it, and licenceLines
// or descriptionLines holds the page line by line.
TEST(SetupInfoStartup, SettingsKeepFirstLinesAndPagesKeepEveryLine) {
  StringWriter out;
  InstallationSettings written = plainSettings();
  written[Setting::Vendor] = "ООО «Вендор»";
  written[Setting::Licence] = "A\r\nB\r\n";  // licence of two lines
  written[Setting::Description] = "\r\n";    // empty description as the editor reads it back
  written[Setting::WebSite] = "http://example.test/";
  SetupInfoWriter writer(out);
  writer.writeHeader(written);
  // Writes "[filesinfo]", without which settings() would report a missing section.
  writer.beginRecords();

  const StartupSettings settings = StartupReading(opener(out.bytes())).settings();
  EXPECT_EQ(settings.values[Setting::Vendor], "ООО «Вендор»");
  EXPECT_EQ(settings.values[Setting::DefaultInstallFolder], "%Windows Disk%\\Program Files");
  EXPECT_EQ(settings.values[Setting::Licence], "A");
  // The last, empty element comes from the text's own final line end followed by the one the
  // writer adds.
  EXPECT_EQ(settings.licenceLines, (std::vector<std::string>{"A", "B", ""}));
  EXPECT_EQ(settings.values[Setting::Description], "");
  EXPECT_EQ(settings.descriptionLines, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(settings.values[Setting::WebSite], "http://example.test/");
  EXPECT_EQ(settings.values[Setting::Compression], "Нет");
  EXPECT_EQ(settings.values[Setting::Flags], ".1.");
}

// A tag is digits in brackets followed by "=" at the start of a line. Other bracketed texts, as
// well as a tag in mid-line, continue the open setting. Such lines are kept for the licence and
// the description and dropped for single-line settings.
TEST(SetupInfoStartup, SettingsTagsAndContinuationLines) {
  const std::string file = fileOf({
      "[version]=anything",
      "[1]=passed over as the second line",
      "before any tag",
      "[5]=Лицензия",
      "[см. пункт 2]=замечание",
      "текст [3]=внутри строки",
      "[]=пусто",
      "[1a]=буква",
      "[05]=снова пятая",
      "[2]=Программа",
      "continuation of 2, dropped",
      "[16]=unknown",
      "continuation of 16, dropped",
      "[99999999999999999999999]=huge",
      "[6]=Описание",
      "[filesinfo]",
      "[7]=after the settings",
  });
  // The version text plays no part here, and the second line is skipped whatever it holds, so the
  // vendor stays empty.
  const StartupSettings settings = StartupReading(opener(file)).settings();
  EXPECT_EQ(settings.values[Setting::Vendor], "");
  EXPECT_EQ(settings.values[Setting::ProgramName], "Программа");
  EXPECT_EQ(settings.values[Setting::ProgramVersion], "");
  // "[05]" reads as number 5, so a repeated tag replaces the value while the page below keeps the
  // lines of both. Unknown numbers, even one too long for an integer, close the open setting and
  // swallow their continuation lines.
  EXPECT_EQ(settings.values[Setting::Licence], "снова пятая");
  EXPECT_EQ(settings.values[Setting::WebSite], "");
  EXPECT_EQ(settings.licenceLines,
            (std::vector<std::string>{"Лицензия", "[см. пункт 2]=замечание", "текст [3]=внутри строки", "[]=пусто",
                                      "[1a]=буква", "снова пятая"}));
  EXPECT_EQ(settings.descriptionLines, (std::vector<std::string>{"Описание"}));
}

TEST(SetupInfoStartup, LineEndsAndDecoding) {
  // A lone LF ends a line too; a lone CR is part of the line; bytes decode from code page 1251.
  const std::string file = "[version]=Quillmaker 1.2.2\n[installinfo]\r\n[1]=a\rb\n[2]=\xCF\xF0\xE8\xE2\xE5\xF2\x98\r\n[filesinfo]";
  // The file also ends without a line end, and its "[filesinfo]" still counts.
  const StartupSettings settings = StartupReading(opener(file)).settings();
  EXPECT_EQ(settings.values[Setting::Vendor], "a\rb");
  // Byte 0x98 has no character in code page 1251; it decodes to U+0098 instead of failing.
  EXPECT_EQ(settings.values[Setting::ProgramName], "Привет\u0098");
  EXPECT_TRUE(StartupReading(opener(file)).versionAccepted());
}

// --- Reading at installation ---------------------------------------------------------------------

TEST(SetupInfoInstall, NamesSpanningSeveralLinesAreRejoined) {
  // Lines after "[Name]=" are joined without a separator until the "[Size]=" line, so the line
  // ends are lost: "Моя", " папка\\" and "файл.txt" make one path. The space at the start of the
  // second line is part of the name and must not be trimmed.
  const InstallContents contents = readForInstall(withPlainSettings({
      "[filesinfo]",
      "[Name]=Моя",
      " папка\\",
      "файл.txt",
      "[Size]=12",
      "[Name]=?link?a?link?",
      "b?link?c?link??link??link?",
      "[Size]=0",
      "[summsize]=12",
      "[reginfo]",
  }));
  ASSERT_EQ(contents.records.size(), 2u);
  EXPECT_EQ(contents.records[0].name, "Моя папка\\файл.txt");
  EXPECT_EQ(contents.records[0].size, 12u);
  EXPECT_EQ(contents.records[1].name, "?link?a?link?b?link?c?link??link??link?");
  EXPECT_TRUE(contents.records[1].isShortcut());
}

// Size 0 cannot tell the two apart, so the marker at the start of the name decides; "link.txt"
// lacks the question marks and is a file. For a shortcut the size line must be present but its
// value is not parsed, or the text here would be a badNumber.
TEST(SetupInfoInstall, ShortcutAndEmptyFileDifferOnlyByTheMarker) {
  const InstallContents contents = readForInstall(withPlainSettings({
      "[filesinfo]", "[Name]=?link?x?link?", "[Size]=not read for a shortcut", "[Name]=link.txt", "[Size]=0",
      "[Name]=big.iso", "[Size]=5000000000", "[summsize]=5000000000", "[reginfo]"}));
  ASSERT_EQ(contents.records.size(), 3u);
  EXPECT_TRUE(contents.records[0].isShortcut());
  EXPECT_EQ(contents.records[0].size, 0u);
  EXPECT_FALSE(contents.records[1].isShortcut());
  EXPECT_EQ(contents.records[1].size, 0u);
  EXPECT_EQ(contents.records[2].size, 5'000'000'000u);
}

// A duplicate record names bytes that the file records before it have put into the data; an
// original-format reader refuses the whole file by its first line before it meets one.
TEST(SetupInfoFormats, DuplicateRecordsAreWrittenInTheExtendedFormatAndReadBack) {
  // A duplicate names a size and an offset in the data, written as "[Same]=10@0". The first file
  // takes bytes 0 to 9 and the empty one takes none, so b.txt starts at 10, which is the offset
  // its duplicate gives.
  StringWriter out;
  SetupInfoWriter writer(out);
  writer.writeHeader(plainSettings(), SetupInfoFormat::extended);
  writer.beginRecords();
  writer.writeFileRecord("Моя папка\\a.dll", 10);
  writer.writeFileRecord("Моя папка\\пусто.txt", 0);
  writer.writeDuplicateRecord("Другая\\a.dll", 10, 0);
  writer.writeFileRecord("b.txt", 6000000000);
  writer.writeDuplicateRecord("%Desktop%\\b.txt", 6000000000, 10);
  // 10 + 6000000000: the two duplicates are left out of the total.
  writer.writeTotalSize(6000000010);
  writer.beginRegistry();
  // A copy with the version line replaced; the settings lines are the same in both formats.
  std::vector<std::string_view> lines = kPlainSettingsLines;
  lines.front() = "[version]=Quillmaker 1.3.0";
  std::string expected;
  for (std::string_view line : lines) expected.append(line).append("\r\n");
  expected += "[filesinfo]\r\n[Name]=Моя папка\\a.dll\r\n[Size]=10\r\n[Name]=Моя папка\\пусто.txt\r\n[Size]=0\r\n"
              "[Name]=Другая\\a.dll\r\n[Same]=10@0\r\n[Name]=b.txt\r\n[Size]=6000000000\r\n"
              "[Name]=%Desktop%\\b.txt\r\n[Same]=6000000000@10\r\n[summsize]=6000000010\r\n[reginfo]\r\n";
  EXPECT_EQ(out.bytes(), text::toCp1251(expected));

  StartupReading startup(opener(out.bytes()));
  EXPECT_TRUE(startup.versionAccepted());
  EXPECT_EQ(startup.totalSize().bytes, 6000000010u);  // the data's length: repeats take none of it
  EXPECT_EQ(startup.recordLineCount(), 12u);           // two lines a record, as ever

  const InstallContents contents = readForInstall(out.bytes());
  ASSERT_EQ(contents.records.size(), 5u);
  EXPECT_FALSE(contents.records[0].isDuplicate());
  EXPECT_FALSE(contents.records[1].isDuplicate());
  EXPECT_EQ(contents.records[2].name, "Другая\\a.dll");
  EXPECT_EQ(contents.records[2].size, 10u);
  // Offset 0 is a real place in the data, so isDuplicate, not the offset, has to tell a duplicate
  // from a plain file.
  EXPECT_EQ(contents.records[2].repeatedOffset, 0u);
  EXPECT_FALSE(contents.records[2].isShortcut());
  EXPECT_EQ(contents.records[4].size, 6000000000u);
  EXPECT_EQ(contents.records[4].repeatedOffset, 10u);

  // Without the extended format nothing of a package changes: the original version line.
  StringWriter original;
  SetupInfoWriter(original).writeHeader(plainSettings());
  EXPECT_TRUE(original.bytes().starts_with("[version]=Quillmaker 1.2.2\r\n"));
}

// A repeat must satisfy offset + size <= 15 here. 5@11 ends at 16 and fails, and 0@16 fails
// although it names no bytes.
TEST(SetupInfoFormats, DuplicateRecordsOutsideTheDataBeforeThemAreDamage) {
  struct Case {
    std::string_view what;
    std::string_view repeat;
    SetupInfoFault fault;
  };
  // Two file records of 10 and 5 bytes come before the repeat: it may name bytes 0 to 14.
  const Case cases[] = {
      {"past the data before it", "[Same]=5@11", SetupInfoFault::badRepeat},
      {"an offset past the data", "[Same]=0@16", SetupInfoFault::badRepeat},
      {"the largest size", "[Same]=9223372036854775807@1", SetupInfoFault::badRepeat},
      {"a size beyond 64 bits", "[Same]=18446744073709551615@1", SetupInfoFault::badNumber},
      {"no offset", "[Same]=5", SetupInfoFault::badNumber},
      {"an offset that is no number", "[Same]=5@x", SetupInfoFault::badNumber},
      {"a signed size", "[Same]=-5@0", SetupInfoFault::badNumber},
  };
  for (const Case& test : cases) {
    const std::string file = withPlainSettings({"[filesinfo]", "[Name]=a", "[Size]=10", "[Name]=b", "[Size]=5",
                                                "[Name]=c", test.repeat, "[summsize]=15", "[reginfo]"});
    StringReader reader(file);
    InstallReading reading(reader);
    std::size_t records = 0;
    EXPECT_EQ(faultOf([&] {
                reading.start();
                while (reading.nextRecord()) ++records;
              }),
              test.fault)
        << test.what;
    // The fault belongs to the third record; the two before it have been handed out by then.
    EXPECT_EQ(records, 2u) << test.what;
  }
  // The whole of the data before it is fine; a repeat counts for nothing itself.
  const InstallContents contents = readForInstall(withPlainSettings(
      {"[filesinfo]", "[Name]=a", "[Size]=10", "[Name]=b", "[Size]=5", "[Name]=c", "[Same]=15@0", "[Name]=d",
       "[Same]=0@15", "[summsize]=15", "[reginfo]"}));
  ASSERT_EQ(contents.records.size(), 4u);
  EXPECT_EQ(contents.records[3].repeatedOffset, 15u);
}

// Finding the end of the records consumes two lines, the total and the one after it, without
// looking at what the second one says. The first key therefore vanishes here, in the place where
// "[reginfo]" normally stands.
TEST(SetupInfoInstall, RegistryLinesAreSplitAndOthersPassedOver) {
  const InstallContents contents = readForInstall(withPlainSettings({
      "[filesinfo]",
      "[summsize]=0",
      "[Key]=HKEY_USERS\\lost\\",  // read together with the total-size line: not a registry line
      "[Key]=HKEY_CURRENT_USER\\Software\\Vendor\\",
      "[Value]=?reg?string?reg?Имя?reg?много",
      "строк?reg?",
      "[Key]=HKEY_CLASSES_ROOT",
      "[Key]=HKEY_CURRENT_CONFIG\\A\\\\",
      "[Value]=?reg?dword?reg?n",
      "[Value]=x",
      "[Value]=?XXX?string?reg?name?reg?data?reg?extra",
  }));
  // Seven of the lines begin with a tag; "строк?reg?" does not and yields nothing.
  ASSERT_EQ(contents.registry.size(), 7u);
  // Copies the line out as a key, and throws if it is a value, so the order of kinds is checked as
  // well.
  const auto key = [&](std::size_t index) { return std::get<RegistryKeyLine>(contents.registry[index]); };
  const auto value = [&](std::size_t index) { return std::get<RegistryValueLine>(contents.registry[index]); };
  EXPECT_EQ(key(0).rootName, "HKEY_CURRENT_USER");
  EXPECT_EQ(key(0).subkeyPath, "Software\\Vendor");
  EXPECT_EQ(value(1).type, "string");
  EXPECT_EQ(value(1).name, "Имя");
  EXPECT_EQ(value(1).data, "много");  // the data's second line is passed over
  EXPECT_EQ(key(2).rootName, "HKEY_CLASSES_ROOT");
  // Without a backslash the whole text is the root name and the subkey path is empty.
  EXPECT_EQ(key(2).subkeyPath, "");
  EXPECT_EQ(key(3).rootName, "HKEY_CURRENT_CONFIG");
  EXPECT_EQ(key(3).subkeyPath, "A\\");  // only one trailing "\" is removed
  EXPECT_EQ(value(4).type, "dword");
  EXPECT_EQ(value(4).name, "n");
  // A missing marker is no fault: the name runs to the end of the line and the data stays empty.
  EXPECT_EQ(value(4).data, "");
  EXPECT_EQ(value(5).type, "");
  // "[Value]=" is 8 characters and the marker 5, which makes the 13. What follows the marker after
  // the data, "extra", is ignored.
  EXPECT_EQ(value(6).type, "string");  // the thirteen characters are skipped whatever they hold
  EXPECT_EQ(value(6).data, "data");
}

TEST(SetupInfoInstall, DamagedFilesAreReported) {
  struct Case {
    std::string_view what;
    std::string file;
    SetupInfoFault fault;
    // How many records must be delivered before the fault. Records are read one at a time, so
    // damage further on does not hold back those before it.
    std::size_t recordsFirst;
  };
  // In the case without a size line, the following lines are joined to the name up to the end of
  // the file, which is why the fault is nameWithoutSize and not a missing total.
  const std::vector<Case> cases = {
      {"no files section", withPlainSettings({"[summsize]=0", "[reginfo]"}), SetupInfoFault::missingFilesSection, 0},
      {"empty file", "", SetupInfoFault::missingFilesSection, 0},
      {"ends after the records", withPlainSettings({"[filesinfo]", "[Name]=a", "[Size]=1"}),
       SetupInfoFault::missingTotalSize, 1},
      {"name line at the end", withPlainSettings({"[filesinfo]", "[Name]=a", "[Size]=1", "[Name]=b"}),
       SetupInfoFault::nameWithoutSize, 1},
      {"name line without its size line",
       withPlainSettings({"[filesinfo]", "[Name]=a", "[summsize]=0", "[reginfo]", "[Key]=x\\y\\"}),
       SetupInfoFault::nameWithoutSize, 0},
      {"size not a number", withPlainSettings({"[filesinfo]", "[Name]=a", "[Size]=ten", "[summsize]=0"}),
       SetupInfoFault::badNumber, 0},
      {"negative size", withPlainSettings({"[filesinfo]", "[Name]=a", "[Size]=-1", "[summsize]=0"}),
       SetupInfoFault::badNumber, 0},
      {"size beyond 64 bits",
       withPlainSettings({"[filesinfo]", "[Name]=a", "[Size]=1", "[Name]=b", "[Size]=99999999999999999999"}),
       SetupInfoFault::badNumber, 1},
  };
  for (const Case& test : cases) {
    StringReader file(test.file);
    InstallReading reading(file);
    std::size_t records = 0;
    // Runs through the three stages, so a fault may come from whichever stage meets the damage
    // first. records lives outside the lambda and keeps its count when the exception leaves it.
    const SetupInfoFault fault = faultOf([&] {
      reading.start();
      while (reading.nextRecord()) ++records;
      while (reading.nextRegistryLine()) {
      }
    });
    EXPECT_EQ(fault, test.fault) << test.what;
    EXPECT_EQ(records, test.recordsFirst) << test.what;
  }
}

// A wrong order of calls throws std::logic_error, apart from the SetupInfoError that a damaged
// file gives. The registry is closed until nextRecord has returned nothing once; after the end,
// both calls may be repeated and keep returning nothing.
TEST(SetupInfoInstall, CallsOutOfOrderAreProgrammingErrors) {
  StringReader file(withPlainSettings({"[filesinfo]", "[summsize]=0", "[reginfo]"}));
  InstallReading reading(file);
  EXPECT_THROW(reading.nextRecord(), std::logic_error);
  reading.start();
  EXPECT_THROW(reading.nextRegistryLine(), std::logic_error);
  EXPECT_FALSE(reading.nextRecord());
  EXPECT_FALSE(reading.nextRecord());
  EXPECT_FALSE(reading.nextRegistryLine());
  EXPECT_FALSE(reading.nextRegistryLine());
}

// --- Limits --------------------------------------------------------------------------------------

// Endless input stops the readers at their limits, not at the end of memory.
TEST(SetupInfoLimits, EndlessInputStopsAtTheLimits) {
  // The first limit is for one line, the second for text gathered over several lines.
  const SetupInfoLimits limits{.maximumLineBytes = 4096, .maximumTextBytes = 64 * 1024};
  const std::string header = fileOf({"[version]=Quillmaker 1.2.2", "[installinfo]", "[5]=licence"});
  const std::string records = withPlainSettings({"[filesinfo]", "[Name]=a"});

  // One line without end.
  const auto endlessLine = [](std::string head) {
    // The reader computes each byte from its offset and claims a length of 2^64 - 1, so the
    // endless file takes no memory.
    return [head] {
      return std::make_unique<test_streams::GeneratedReader>(~0ull, [head](std::uint64_t offset) {
        return offset < head.size() ? head[offset] : 'x';
      });
    };
  };
  EXPECT_EQ(faultOf([&] { StartupReading(endlessLine(""), limits).totalSize(); }), SetupInfoFault::lineTooLong);
  // The line begins like an accepted version but runs on, and this question answers false where
  // totalSize reports lineTooLong.
  EXPECT_FALSE(StartupReading(endlessLine("[version]=Quillmaker 1.2.2"), limits).versionAccepted());

  // Endless empty licence lines.
  const auto endlessLines = [](std::string head, char fill) {
    // After the head, the fill character and a line feed alternate. With a carriage return as fill
    // that makes empty lines, far too short for the line limit, so the limit on gathered text has
    // to stop them. The head ends in a licence setting, which is what collects them.
    return [head, fill] {
      return std::make_unique<test_streams::GeneratedReader>(~0ull, [head, fill](std::uint64_t offset) {
        if (offset < head.size()) return head[offset];
        return (offset - head.size()) % 2 == 0 ? fill : '\n';
      });
    };
  };
  EXPECT_EQ(faultOf([&] { StartupReading(endlessLines(header, '\r'), limits).settings(); }),
            SetupInfoFault::textTooLong);

  // A name line followed by endless lines that are never its size line.
  auto file = endlessLines(records, 'y')();
  // Reads through the reader that file owns, so file has to outlive it.
  InstallReading reading(*file, limits);
  reading.start();
  // Each line is one byte long, but the lines are joined to the name, and the line limit applies
  // to the joined text.
  EXPECT_EQ(faultOf([&] { reading.nextRecord(); }), SetupInfoFault::lineTooLong);
}

// The limit is inclusive and leaves the line end out: 7 + 57 = 64 bytes pass, and one more "n"
// makes 65 and fails.
TEST(SetupInfoLimits, LinesUpToTheLimitAreRead) {
  const SetupInfoLimits limits{.maximumLineBytes = 64, .maximumTextBytes = 1024};
  const std::string name(57, 'n');  // "[Name]=" and 57 bytes: exactly 64
  const std::string file = withPlainSettings({"[filesinfo]", "[Name]=" + name, "[Size]=0", "[summsize]=0", "[reginfo]"});
  StringReader reader(file);
  InstallReading reading(reader, limits);
  reading.start();
  EXPECT_EQ(reading.nextRecord()->name, name);

  const std::string longer = withPlainSettings({"[filesinfo]", "[Name]=" + name + "n", "[Size]=0", "[summsize]=0"});
  StringReader longerReader(longer);
  InstallReading longerReading(longerReader, limits);
  // start() succeeds because the lines up to "[filesinfo]" are short; the fault comes with the
  // record itself.
  longerReading.start();
  EXPECT_EQ(faultOf([&] { longerReading.nextRecord(); }), SetupInfoFault::lineTooLong);
}

}  // namespace
}  // namespace qm::package
