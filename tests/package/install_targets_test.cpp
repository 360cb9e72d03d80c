/*
 * Checks which installation paths are refused and with what words. unsafeTargetOf takes either a
 * file's path or a shortcut entry with ?link? markers, and returns nothing for an acceptable one
 * or the offending part, its text and the problem. unsafeTargetText turns that answer into one
 * sentence. The tests go through file paths, then the fields of a shortcut, then the finished
 * sentences.
 */
#include "package/install_targets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qm::package {
namespace {

// Puts the target, name and folder, in that order, between ?link? markers and adds two fixed
// fields behind them. The closing marker matters: a field without one is read as empty.
std::string shortcut(const std::string& target, const std::string& name, const std::string& folder) {
  return "?link?" + target + "?link?" + name + "?link?" + folder + "?link?-x?link?Описание?link?";
}

// A file record's name; nothing in `problem` when it is accepted.
TEST(InstallTargets, AFilesTargetPathStaysBelowItsFolder) {
  struct Case {
    std::string path;
    std::optional<std::string> problem;
  };
  // Some neighbouring cases differ in one rule. A doubled separator is accepted inside a path but
  // not at its start; a forward slash separates as a backslash does; a device name is refused in
  // any letter case and with an extension; a blank at the end is dropped after a folder token but
  // refused in an ordinary folder name. A path that ends in a separator, or is only a token, lacks
  // a file name.
  const Case cases[] = {
      {"Моя компания\\Мой продукт\\app.exe", std::nullopt},
      {"%Desktop%\\a.txt", std::nullopt},
      {"%Windows Disk%\\Данные\\a.txt", std::nullopt},
      // The editor's token folder with a blank after it: the setup program drops that blank.
      {"%CommonPictures% \\Фото\\a.jpg", std::nullopt},
      {"%Desktop%\\100%.txt", std::nullopt},  // behind the token a "%" is a character
      {"a\\\\b.txt", std::nullopt},
      {".config\\x.ini", std::nullopt},
      {"..\\x", "недопустимое имя «..»"},
      {"a\\..\\..\\x", "недопустимое имя «..»"},
      {"a/../x", "недопустимое имя «..»"},
      {".\\x", "недопустимое имя «.»"},
      {"%Desktop%\\..\\x", "недопустимое имя «..»"},
      {"%Desktop%.\\..\\x", "недопустимое имя «..»"},
      {"C:\\x", "путь с диском «C:»"},
      {"c:x", "путь с диском «c:»"},
      {"%Desktop%\\C:\\x", "путь с диском «C:»"},
      {"\\x", "путь от корня диска"},
      {"\\\\server\\x", "сетевой путь"},
      {"//server/share/x", "сетевой путь"},
      {"\\\\?\\C:\\x", "путь к устройству"},
      {"NUL", "«NUL» — имя устройства Windows"},
      {"nul.txt", "«nul.txt» — имя устройства Windows"},
      {"a\\COM1", "«COM1» — имя устройства Windows"},
      {"LPT9.log", "«LPT9.log» — имя устройства Windows"},
      {"a<b", "символ «<» недопустим в именах Windows"},
      {"a\\b|c.txt", "символ «|» недопустим в именах Windows"},
      {"tab\tname", "управляющий символ в имени"},
      {"trailing.", "имя «trailing.» оканчивается точкой или пробелом"},
      {"dir \\x", "имя «dir » оканчивается точкой или пробелом"},
      {"%Foo%\\x", "неизвестная папка «%Foo%»"},
      {"%desktop%\\x", "неизвестная папка «%desktop%»"},  // tokens are matched exactly
      {"%%\\x", "неизвестная папка «%%»"},
      {"%C:\\Windows%\\x", "неизвестная папка «%C:\\Windows%»"},
      {"%Desktop", "знак «%» без пары в начале пути"},
      {"100%.txt", "знак «%» не в начале пути"},
      {"a\\%Desktop%\\x", "знак «%» не в начале пути"},
      {"%Desktop%", "нет имени файла"},
      {"Моя компания\\", "нет имени файла"},
      {"", "нет имени файла"},
  };
  for (const Case& c : cases) {
    const std::optional<UnsafeTarget> unsafe = unsafeTargetOf(c.path);
    // Only the problem text is taken out here, so accepted and refused paths can be compared with
    // the table in one step.
    const std::optional<std::string> problem =
        unsafe ? std::optional<std::string>(unsafe->problem) : std::nullopt;
    EXPECT_EQ(problem, c.problem) << c.path;
    if (unsafe) {
      EXPECT_EQ(unsafe->part, TargetPart::filePath);
      // The reported text is the whole path as given, not just the component at fault.
      EXPECT_EQ(unsafe->text, c.path);
    }
  }
}

TEST(InstallTargets, AShortcutsFolderNameAndTargetAreCheckedAlike) {
  struct Case {
    std::string entry;
    std::optional<UnsafeTarget> unsafe;
  };
  // The folder and the target follow the path rules, while the name must be a single component: a
  // backslash is refused in it as a character, before ".." is of interest. An empty folder is
  // accepted, an empty name is not. In the damaged entry "app.exe" has no closing marker, so all
  // fields are empty and the name is what gets reported.
  const Case cases[] = {
      {shortcut("Моя компания\\app.exe", "App.lnk", "%Desktop%\\"), std::nullopt},
      {shortcut("%Windows%\\notepad.exe", "Блокнот.lnk", "Моя компания\\"), std::nullopt},
      {shortcut("app.exe", "App.lnk", ""), std::nullopt},  // the installation folder itself
      {shortcut("app.exe", "App.lnk", "..\\..\\Startup\\"),
       UnsafeTarget{TargetPart::shortcutFolder, "..\\..\\Startup\\", "недопустимое имя «..»"}},
      {shortcut("app.exe", "App.lnk", "C:\\Startup\\"),
       UnsafeTarget{TargetPart::shortcutFolder, "C:\\Startup\\", "путь с диском «C:»"}},
      {shortcut("app.exe", "..\\evil.lnk", "%Desktop%\\"),
       UnsafeTarget{TargetPart::shortcutName, "..\\evil.lnk", "символ «\\» недопустим в именах Windows"}},
      {shortcut("app.exe", "con.lnk", "%Desktop%\\"),
       UnsafeTarget{TargetPart::shortcutName, "con.lnk", "«con.lnk» — имя устройства Windows"}},
      {shortcut("app.exe", "", "%Desktop%\\"),
       UnsafeTarget{TargetPart::shortcutName, "", "пустое имя"}},
      {shortcut("C:\\Windows\\notepad.exe", "App.lnk", "%Desktop%\\"),
       UnsafeTarget{TargetPart::shortcutTarget, "C:\\Windows\\notepad.exe", "путь с диском «C:»"}},
      {shortcut("bin\\..\\..\\x.exe", "App.lnk", "%Desktop%\\"),
       UnsafeTarget{TargetPart::shortcutTarget, "bin\\..\\..\\x.exe", "недопустимое имя «..»"}},
      // A damaged entry: the fields its markers do not close are empty.
      {"?link?app.exe", UnsafeTarget{TargetPart::shortcutName, "", "пустое имя"}},
  };
  for (const Case& c : cases) {
    // The whole result is compared, so a refusal for the right problem but with the wrong part or
    // text fails as well.
    EXPECT_EQ(unsafeTargetOf(c.entry), c.unsafe) << c.entry;
  }
}

TEST(InstallTargets, TheRefusalNamesThePartItsTextAndTheProblem) {
  // The optional is dereferenced unchecked, so each input in this test has to be one that is
  // refused. The four sentences cover a file's path and a shortcut's folder, name and target, each
  // with its own wording in front of the quoted text.
  EXPECT_EQ(unsafeTargetText(*unsafeTargetOf("..\\..\\victim\\x")),
            "путь установки файла «..\\..\\victim\\x» (недопустимое имя «..»)");
  EXPECT_EQ(unsafeTargetText(*unsafeTargetOf(shortcut("a.exe", "a.lnk", "\\\\server\\x\\"))),
            "папка ярлыка «\\\\server\\x\\» (сетевой путь)");
  // The folder is empty and acceptable, so the name is the first thing to object to. It appears
  // twice: once as the quoted text and once inside the problem.
  EXPECT_EQ(unsafeTargetText(*unsafeTargetOf(shortcut("a.exe", "NUL", ""))),
            "имя ярлыка «NUL» («NUL» — имя устройства Windows)");
  EXPECT_EQ(unsafeTargetText(*unsafeTargetOf(shortcut("\\a.exe", "a.lnk", ""))),
            "путь к файлу ярлыка «\\a.exe» (путь от корня диска)");
}

}  // namespace
}  // namespace qm::package
