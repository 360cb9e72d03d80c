/*
 * Feeds path texts through the parser and reads the results back as text, names and flags, mostly
 * from tables with one row per case. Parsing keeps what was written, normalising resolves it, and
 * comparing, containing and resolving are expected to see the normalised meaning. The last test
 * checks single names on their own, without a path around them. All inputs are literals, so no
 * test here needs files or folders on disk.
 */
#include "base/windows_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm::paths {
namespace {

// Turns paths into their texts so that a whole list can be compared with plain strings and a
// failure prints readable values.
std::vector<std::string> texts(const std::vector<WindowsPath>& paths) {
  std::vector<std::string> result;
  for (const WindowsPath& path : paths) result.push_back(path.text());
  return result;
}

TEST(WindowsPath, ParsesEachFormAndKeepsTheNamesAsWritten) {
  struct Case {
    std::string text;
    PathForm form;
    char drive;
    std::vector<std::string> names;
    bool endsWithSeparator;
    std::string asText;
  };
  // The drive is reported in upper case while the text keeps the letter as typed: "c:a\b" gives
  // 'C' and "c:a\b". Separators are rebuilt as single backslashes, so "a//b" comes back as "a\b".
  // Server and share belong to the root of a network path, so "//server/share" has no names at
  // all.
  const Case cases[] = {
      {"C:\\Моя компания\\app.exe", PathForm::driveAbsolute, 'C', {"Моя компания", "app.exe"}, false,
       "C:\\Моя компания\\app.exe"},
      {"c:a\\b", PathForm::driveRelative, 'C', {"a", "b"}, false, "c:a\\b"},
      {"C:", PathForm::driveRelative, 'C', {}, false, "C:"},
      {"z:\\", PathForm::driveAbsolute, 'Z', {}, false, "z:\\"},
      {"\\Windows\\", PathForm::rooted, 0, {"Windows"}, true, "\\Windows"},
      {"a//b\\\\.\\..\\c/", PathForm::relative, 0, {"a", "b", ".", "..", "c"}, true, "a\\b\\.\\..\\c"},
      {"", PathForm::relative, 0, {}, false, ""},
      {"1:\\x", PathForm::relative, 0, {"1:", "x"}, false, "1:\\x"},  // no drive letter
      {"\\\\server\\share\\dir\\f.txt", PathForm::network, 0, {"dir", "f.txt"}, false,
       "\\\\server\\share\\dir\\f.txt"},
      {"//server/share", PathForm::network, 0, {}, false, "\\\\server\\share"},
      {"\\\\?\\C:\\x", PathForm::device, 0, {"C:", "x"}, false, "\\\\?\\C:\\x"},
      {"\\\\.\\COM1", PathForm::device, 0, {"COM1"}, false, "\\\\.\\COM1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WindowsPath path = WindowsPath::parse(c.text);
    EXPECT_EQ(path.form(), c.form);
    EXPECT_EQ(path.drive(), c.drive);
    EXPECT_EQ(path.names(), c.names);
    // The separator of a bare root is part of the root and does not count: "z:\" expects false,
    // "\Windows\" expects true.
    EXPECT_EQ(path.endsWithSeparator(), c.endsWithSeparator);
    EXPECT_EQ(path.text(), c.asText);
  }
}

TEST(WindowsPath, NormalisingResolvesDotNamesAndDropsTrailingDotsAndSpaces) {
  struct Case {
    std::string text;
    std::string normal;
  };
  // A ".." cancels the nearest name kept before it. In "..\a\..\..\b" the second ".." removes "a",
  // the third finds only the leading ".." and stays, which gives "..\..\b". On a rooted, drive or
  // network path a ".." with nothing left to cancel is dropped instead.
  const Case cases[] = {
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"C:\\..\\..\\a", "C:\\a"},  // never above the root
      {"\\a\\..\\..\\b", "\\b"},
      {"\\\\server\\share\\..\\x", "\\\\server\\share\\x"},
      {"..\\a\\..\\..\\b", "..\\..\\b"},  // what a relative path cannot resolve stays
      {"C:\\Папка.\\Файл.txt. ", "C:\\Папка\\Файл.txt"},
      {"C:\\a\\...\\b", "C:\\a\\...\\b"},  // only dots: kept as written
      {"C:\\Windows\\x\\..\\Templates\\", "C:\\Windows\\Templates"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowsPath::parse(c.text).normalised().text(), c.normal) << c.text;
  }
  // Only "." and ".." count as dot names; "..." is an ordinary name to this check, although
  // nameProblem rejects it.
  EXPECT_TRUE(WindowsPath::parse("a\\..\\b").hasDotNames());
  EXPECT_FALSE(WindowsPath::parse("a\\..\\b").normalised().hasDotNames());
  EXPECT_FALSE(WindowsPath::parse("a\\...\\b").hasDotNames());
}

TEST(WindowsPath, ComparesWithoutLetterCaseAndContainsOnlyAtASeparator) {
  struct Case {
    std::string outer;
    std::string inner;
    bool same;
    bool contains;
  };
  // Both sides are compared in normalised form: "C:\a\b\..\c" means "C:\a\c" and so lies outside
  // "C:\a\b", and "C:\App." equals "C:\app". A path contains itself, as the first row shows, and
  // "C:\Program" does not contain "C:\Program Files" because the match must end at a whole name.
  const Case cases[] = {
      {"C:\\Program Files\\Моя Компания", "c:/PROGRAM FILES/моя компания/", true, true},
      {"C:\\Ёлка\\Ђак", "c:\\ёЛКА\\ђАК\\x", false, true},  // Cyrillic beyond А..Я too
      {"C:\\WINDOWS\\Templates", "C:\\Windows\\x\\..\\Templates\\", true, true},
      {"C:\\Program", "C:\\Program Files", false, false},
      {"C:\\Program Files\\", "C:\\Program Files\\App\\a.exe", false, true},
      {"C:\\a\\b", "C:\\a\\b\\..\\c", false, false},
      {"C:\\a", "D:\\a\\b", false, false},
      {"C:\\a", "\\a\\b", false, false},  // a rooted path is not on a known drive
      {"C:\\", "c:\\x", false, true},
      {"\\\\Server\\Share", "\\\\server\\SHARE\\x", false, true},
      {"C:\\App.", "C:\\app\\x", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outer + " | " + c.inner);
    const WindowsPath outer = WindowsPath::parse(c.outer);
    const WindowsPath inner = WindowsPath::parse(c.inner);
    EXPECT_EQ(outer.sameAs(inner), c.same);
    // Equality must hold in both directions; containment is checked from outer to inner only.
    EXPECT_EQ(inner.sameAs(outer), c.same);
    EXPECT_EQ(outer.contains(inner), c.contains);
  }
  // Paths that differ only in letter case share one key, Cyrillic letters included.
  EXPECT_EQ(WindowsPath::parse("C:\\Мой Продукт").key(), WindowsPath::parse("c:\\мой продукт").key());
}

TEST(WindowsPath, ResolvesAgainstTheCurrentFolderAsWindowsDoes) {
  const WindowsPath current = WindowsPath::parse("C:\\Work\\Inner");
  struct Case {
    std::string text;
    std::optional<std::string> resolved;
  };
  // A result is expected only for paths that end up on a drive. Empty text, forbidden or control
  // characters, a name made only of dots, and network or device paths give nullopt.
  const Case cases[] = {
      {"x.txt", "C:\\Work\\Inner\\x.txt"},
      {".\\..\\x", "C:\\Work\\x"},
      {"\\x", "C:\\x"},
      {"C:x", "C:\\Work\\Inner\\x"},  // the current folder of the program's drive
      {"d:x", "D:\\x"},                // another drive: its root
      {"d:\\a\\..\\..\\b.", "D:\\b"},
      {"Файл.txt ", "C:\\Work\\Inner\\Файл.txt"},
      {"", std::nullopt},
      {"a\\what?", std::nullopt},
      {"a\\b|c", std::nullopt},
      {"a\\tab\there", std::nullopt},
      {"a\\...", std::nullopt},
      {"\\\\server\\share\\x", std::nullopt},
      {"\\\\?\\C:\\x", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<WindowsPath> resolved = WindowsPath::parse(c.text).resolvedAgainst(current);
    // Comparing the optional texts covers both outcomes at once: a refusal must match nullopt, and
    // a result must match its text.
    EXPECT_EQ(resolved ? std::optional<std::string>(resolved->text()) : std::nullopt, c.resolved)
        << c.text;
  }
  EXPECT_TRUE(WindowsPath::parse("a\\").resolvedAgainst(current)->endsWithSeparator());
  // Three ".." climb from C:\Work\Inner past its two levels to the root, where a trailing
  // separator is no longer reported.
  EXPECT_FALSE(WindowsPath::parse("..\\..\\..\\").resolvedAgainst(current)->endsWithSeparator());
}

TEST(WindowsPath, PartsAndLevels) {
  const WindowsPath path = WindowsPath::parse("C:\\Моя компания\\Мой продукт\\bin\\");
  // Levels run from the first name down to the full path. The root itself is not listed, which
  // suits code that walks the folders in order.
  EXPECT_EQ(texts(path.levels()),
            (std::vector<std::string>{"C:\\Моя компания", "C:\\Моя компания\\Мой продукт",
                                      "C:\\Моя компания\\Мой продукт\\bin"}));
  EXPECT_EQ(path.parent().text(), "C:\\Моя компания\\Мой продукт");
  EXPECT_EQ(path.truncated(0).text(), "C:\\");
  EXPECT_TRUE(path.truncated(0).isRoot());
  // The parent of a root is the root again, so a loop that climbs by parent() has to stop on
  // isRoot().
  EXPECT_EQ(path.truncated(0).parent().text(), "C:\\");
  EXPECT_EQ(path.truncated(1).child("x.txt").text(), "C:\\Моя компания\\x.txt");
  EXPECT_EQ(texts(WindowsPath::parse("a\\b").levels()), (std::vector<std::string>{"a", "a\\b"}));
  EXPECT_TRUE(WindowsPath::parse("\\\\server\\share\\").isRoot());
  EXPECT_FALSE(WindowsPath::parse("\\x").isAbsolute());
  EXPECT_EQ(withTrailingSeparator("C:\\a"), "C:\\a\\");
  EXPECT_EQ(withTrailingSeparator("C:\\a\\"), "C:\\a\\");
  // Empty text also gains a separator and becomes "\", which is a rooted path, so callers must
  // handle empty input first if they mean "no folder".
  EXPECT_EQ(withTrailingSeparator(""), "\\");
}

TEST(WindowsNames, TheRulesOfWindowsFileSystems) {
  struct Case {
    std::string name;
    std::optional<NameProblem> problem;
  };
  // A device name is judged by the part before the first dot, with spaces at its end ignored and
  // in any letter case: "prn.tar.gz" and "aux .txt" are refused. The match must be whole, so
  // "COM10", "CONSOLE.txt" and "nul-file" pass. "." and ".." are reported as dot names although
  // they also end in a dot.
  const Case cases[] = {
      {"app.exe", std::nullopt},
      {"Мой продукт", std::nullopt},
      {".hidden", std::nullopt},
      {"100%.txt", std::nullopt},
      {"COM10", std::nullopt},
      {"CONSOLE.txt", std::nullopt},
      {"nul-file", std::nullopt},
      {"", NameProblem::empty},
      {".", NameProblem::dotName},
      {"..", NameProblem::dotName},
      {"...", NameProblem::trailingDotOrSpace},
      {"trailing.", NameProblem::trailingDotOrSpace},
      {"trailing ", NameProblem::trailingDotOrSpace},
      {"a<b", NameProblem::forbiddenCharacter},
      {"a:b", NameProblem::forbiddenCharacter},
      {"a\"b", NameProblem::forbiddenCharacter},
      {"a/b", NameProblem::forbiddenCharacter},
      {"a\\b", NameProblem::forbiddenCharacter},
      {"a|b", NameProblem::forbiddenCharacter},
      {"a?", NameProblem::forbiddenCharacter},
      {"*.txt", NameProblem::forbiddenCharacter},
      {"tab\there", NameProblem::controlCharacter},
      {std::string("nul\0x", 5), NameProblem::controlCharacter},
      {"NUL", NameProblem::deviceName},
      {"nul.txt", NameProblem::deviceName},
      {"Con", NameProblem::deviceName},
      {"prn.tar.gz", NameProblem::deviceName},
      {"aux .txt", NameProblem::deviceName},
      {"COM1", NameProblem::deviceName},
      {"com9.log", NameProblem::deviceName},
      {"LPT1", NameProblem::deviceName},
      {"LPT9.log", NameProblem::deviceName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameProblem(c.name), c.problem) << c.name;
  }
  // Of several forbidden characters the message names the first: "a<b>" reports "<", not ">".
  EXPECT_EQ(nameProblemText(NameProblem::forbiddenCharacter, "a<b>"),
            "символ «<» недопустим в именах Windows");
  EXPECT_EQ(nameProblemText(NameProblem::deviceName, "nul.txt"), "«nul.txt» — имя устройства Windows");
}

}  // namespace
}  // namespace qm::paths
