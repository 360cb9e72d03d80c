/*
 * Checks that projects survive being written to the project file's bytes and read back, and that
 * hand-written, older and damaged files load as far as they can. Most tests build a project or a
 * byte string, pass it through the writer or through loaded, and compare either the exact bytes or
 * the outline of the folder and key trees. Settings are compared on their own, because an outline
 * shows only names, nesting, order and entries. Expected texts written here are UTF-8, as in a
 * loaded project, while the file's bytes are in code page 1251.
 */
#include "editor/project_file.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace qm::editor {
namespace {

// The file of lines written in UTF-8 here, each followed by CR LF, in code page 1251.
std::string fileOf(std::initializer_list<std::string_view> lines) {
  // The lines are joined first and converted once at the end, so a caller may write Cyrillic names
  // directly. Bytes that have no readable UTF-8 form here, such as \x98, are passed to loaded as a
  // plain string instead.
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text::toCp1251(text);
}

// The reader fills a project that is already reset, so a setting whose tag the file lacks keeps
// its default. The default folders do not survive in the same way: even an empty file leaves only
// the root of the folder tree, while the predefined root keys stay.
Project loaded(std::string_view bytes) {
  Project project;
  project.resetToNew();
  readProjectFile(bytes, project);
  return project;
}

// One line per node, parents before children, indented by two spaces for each ancestor and
// followed by each entry in brackets. A folder "B" under the root with one entry becomes "  B
// [C:\b.txt]", and an empty entry still shows, as " []". Pictures and the selected node are not
// part of it and need checks of their own.
std::vector<std::string> outline(const Tree& tree) {
  std::vector<std::string> lines;
  tree.walk([&lines](const Node& node) {
    std::string line;
    for (const Node* up = node.parent; up; up = up->parent) line += "  ";
    line += node.name;
    for (const std::string& entry : node.items) line += " [" + entry + "]";
    lines.push_back(line);
    return true;
  });
  return lines;
}

// The file from its "[filesinfo]" line on: what follows the settings.
std::string_view afterSettings(std::string_view bytes) {
  // The result is a view into the caller's bytes. Passing the temporary string of writeProjectFile
  // is fine inside a single check, but keeping the view beyond that statement would leave it
  // dangling. Without the section line the result is empty.
  const std::size_t start = bytes.find("[filesinfo]\r\n");
  return start == std::string_view::npos ? std::string_view() : bytes.substr(start);
}

// The lines stand in the order that keyAt counts, with the tree's root as 0: keyAt(1) is
// HKEY_CLASSES_ROOT, keyAt(2) HKEY_CURRENT_USER and keyAt(3) HKEY_LOCAL_MACHINE.
const std::vector<std::string> kRootKeysOnly = {
    "Компьютер",          "  HKEY_CLASSES_ROOT", "  HKEY_CURRENT_USER",
    "  HKEY_LOCAL_MACHINE", "  HKEY_USERS",        "  HKEY_CURRENT_CONFIG"};

// The settings section of a new project.
constexpr std::string_view kNewSettings =
    "[installinfo]\r\n[1]=\r\n[2]=\r\n[3]=\r\n[4]=%Windows Disk%\\Program Files\r\n[5]=\r\n"
    "[6]=\r\n[7]=\r\n[8]=\r\n[9]=\r\n[10]=\r\n[11]=\r\n[12]=\r\n[13]=\r\n[14]=\r\n[15]=\r\n";

TEST(ProjectFile, WritesTheExampleProjectByteForByte) {
  // app.exe in "Мой продукт", a shortcut to it made for the current file, and a new string
  // value in a new key under HKEY_CURRENT_USER, both named by the Новый(N) rule.
  Project project;
  project.resetToNew();
  Node& product = project.folderAt(2);
  product.items.push_back("C:\\Work\\app.exe");
  // projectPath ends with "\", so a file name can be appended directly, and the same text serves
  // as the shortcut's folder field.
  const std::string folderPath = projectPath(product);
  product.items.push_back(makeShortcutEntry({folderPath + "app.exe", "app.lnk", folderPath, "", ""}));
  Node& currentUser = project.keyAt(2);
  // The key and its value are numbered apart, each against the names beside it. The new key has no
  // values yet, so both get number 0.
  Node& key = project.keyTree.addLastChild(currentUser, newNumberedName(childNames(currentUser)));
  key.items.push_back(makeRegistryValueEntry({"string", newNumberedName(registryValueNames(key)), ""}));

  // "Моя компания\Мой продукт\" and "Новый(0)" in code page 1251.
  const std::string company = "\xCC\xEE\xFF \xEA\xEE\xEC\xEF\xE0\xED\xE8\xFF";
  // These names are spelt as bytes instead of being passed through text::toCp1251, so the expected
  // file does not depend on the conversion that the writer itself needs.
  const std::string productName = "\xCC\xEE\xE9 \xEF\xF0\xEE\xE4\xF3\xEA\xF2";
  const std::string place = company + "\\" + productName + "\\";
  const std::string newName = "\xCD\xEE\xE2\xFB\xE9(0)";
  // Each entry takes two lines: where it goes in the project, then the entry itself. The
  // shortcut's two empty fields must still be written, which is why "?link?" stands three times in
  // a row at its end.
  const std::string expected =
      "[version]=Quillmaker 1.2.2\r\n" + std::string(kNewSettings) + "[filesinfo]\r\n"
      "[Name]=" + place + "app.exe\r\n"
      "[Path]=C:\\Work\\app.exe\r\n"
      "[Name]=" + place + "app.lnk\r\n"
      "[Path]=?link?" + place + "app.exe?link?app.lnk?link?" + place + "?link??link??link?\r\n"
      "[reginfo]\r\n"
      "[Key]=HKEY_CURRENT_USER\\" + newName + "\\\r\n"
      "[Value]=?reg?string?reg?" + newName + "?reg??reg?\r\n";
  const std::string written = writeProjectFile(project);
  EXPECT_EQ(written, expected);

  const Project back = loaded(written);
  EXPECT_EQ(outline(back.folderTree),
            (std::vector<std::string>{
                "Папка для установки", "  Моя компания",
                "    Мой продукт [C:\\Work\\app.exe] [" + product.items[1] + "]"}));
  // Empty texts come back as one empty line each; everything else as it was.
  InstallationSettings settingsBack = InstallationSettings::defaults();
  settingsBack[Setting::Licence] = "\r\n";
  settingsBack[Setting::Description] = "\r\n";
  EXPECT_EQ(back.settings, settingsBack);
  // Only the part after the settings can match here. The empty licence and description come back
  // as "\r\n", so the second save has an extra empty line under [5] and [6].
  EXPECT_EQ(afterSettings(writeProjectFile(back)), afterSettings(expected));
}

// The reader puts a folder it has to make before its existing siblings. A is made first and B then
// goes in front of it, giving B, A; loading the saved result turns them round once more. Entries
// are appended, so a1.txt stays before a2.txt both times.
TEST(ProjectFile, SiblingsComeBackReversedAndAfterASecondLoadInOrder) {
  Project project;
  project.resetToNew();
  Node& root = project.folderTree.root();
  project.folderTree.addLastChild(root, "A").items = {"C:\\a1.txt", "C:\\a2.txt"};
  project.folderTree.addLastChild(root, "B").items = {"C:\\b.txt"};
  project.folderTree.remove(project.folderAt(1));  // the default folders would only be dropped

  const Project once = loaded(writeProjectFile(project));
  EXPECT_EQ(outline(once.folderTree),
            (std::vector<std::string>{"Папка для установки", "  B [C:\\b.txt]",
                                      "  A [C:\\a1.txt] [C:\\a2.txt]"}));
  const Project twice = loaded(writeProjectFile(once));
  EXPECT_EQ(outline(twice.folderTree), outline(project.folderTree));
}

TEST(ProjectFile, ReadsItsOwnAndTheOlderHeaderOnly) {
  struct Case {
    std::string bytes;
    bool accepted;
  };
  // The whole first line must match, including case and spaces, but its end may be CR LF, a lone
  // LF or the end of the file. Only one CR belongs to the line end, so with "\r\r\n" the other CR
  // stays in the line and the header is refused.
  for (const Case& row : {Case{"[version]=Quillmaker 1.2.2\r\n[installinfo]\r\n", true},
                          Case{"[version]=Quillmaker 1.2\r\n[installinfo]\r\n", true},
                          Case{"[version]=Quillmaker 1.2.2\n", true},
                          Case{"[version]=Quillmaker 1.2.2", true},
                          Case{"[version]=Quillmaker 1.2.2 \r\n", false},
                          Case{"[version]=Quillmaker 1.2.3\r\n", false},
                          Case{"[version]=quillmaker 1.2.2\r\n", false},
                          Case{" [version]=Quillmaker 1.2\r\n", false},
                          Case{"[version]=Quillmaker 1.2.2\r\r\n", false},
                          Case{"\r\n[version]=Quillmaker 1.2.2\r\n", false},
                          Case{"[installinfo]\r\n", false}, Case{"", false}}) {
    SCOPED_TRACE(::testing::PrintToString(row.bytes));
    EXPECT_EQ(hasAcceptedHeader(row.bytes), row.accepted);
  }
}

TEST(ProjectFile, OlderHeaderReadsLikeTheCurrentOne) {
  const std::string body = fileOf({"[installinfo]", "[1]=Vendor", "[2]=Name", "[filesinfo]",
                                   "[Name]=%Desktop%\\x.txt", "[Path]=C:\\x.txt", "[reginfo]",
                                   "[Key]=HKEY_USERS\\K\\", "[Value]=?reg?dword?reg?v?reg?1?reg?"});
  const Project current = loaded("[version]=Quillmaker 1.2.2\r\n" + body);
  const Project older = loaded("[version]=Quillmaker 1.2\r\n" + body);
  // Compared with a literal, because the checks below would also hold if neither file had been
  // read at all.
  EXPECT_EQ(current.settings[Setting::Vendor], "Vendor");
  EXPECT_EQ(outline(older.folderTree), outline(current.folderTree));
  EXPECT_EQ(outline(older.keyTree), outline(current.keyTree));
  EXPECT_EQ(older.settings, current.settings);
}

TEST(ProjectFile, FoldersAreMatchedWithTheirExactName) {
  const Project project = loaded(fileOf({"[version]=Quillmaker 1.2.2", "[installinfo]",
                                         "[filesinfo]",
                                         "[Name]=Моя компания\\Мой продукт\\a.txt", "[Path]=C:\\a.txt",
                                         "[Name]=Моя компания\\мой продукт\\b.txt", "[Path]=C:\\b.txt",
                                         "[Name]=Моя компания\\Мой продукт\\c.txt", "[Path]=C:\\c.txt",
                                         "[reginfo]"}));
  // The second path differs only in the case of one letter, yet it gets a folder of its own,
  // placed in front as the newer one. The third path must still find the first folder again,
  // although another sibling now stands before it.
  EXPECT_EQ(outline(project.folderTree),
            (std::vector<std::string>{"Папка для установки", "  Моя компания",
                                      "    мой продукт [C:\\b.txt]",
                                      "    Мой продукт [C:\\a.txt] [C:\\c.txt]"}));
  // Folders made while reading show the closed-folder picture while selected.
  EXPECT_EQ(project.folderTree.nodeAt(1)->image, kImageFolder);
  EXPECT_EQ(project.folderTree.nodeAt(1)->selectedImage, kImageSelectedClosedFolder);
}

TEST(ProjectFile, ManySiblingsAreFoundAgainByTheirExactName) {
  // Enough siblings for the reader to look them up by name instead of scanning.
  std::string bytes = "[version]=Quillmaker 1.2.2\r\n[installinfo]\r\n[filesinfo]\r\n";
  auto addEntry = [&bytes](const std::string& folder, const std::string& file) {
    bytes += "[Name]=" + folder + "\\" + file + "\r\n[Path]=C:\\" + file + "\r\n";
  };
  // F0 to F39 are made in turn, then "f0" as a 41st folder. The last two calls must make none:
  // they name the oldest and the newest of the forty, so a lookup that misses either shows up as
  // an extra line.
  for (int i = 0; i < 40; ++i) addEntry("F" + std::to_string(i), "first" + std::to_string(i));
  addEntry("f0", "lower");
  addEntry("F0", "again");
  addEntry("F39", "again");
  bytes += "[reginfo]\r\n";

  // Newest first: "f0" leads, then F39 down to F0. Only F39 and F0 carry a second entry, after
  // their first.
  std::vector<std::string> expected = {"Папка для установки", "  f0 [C:\\lower]"};
  for (int i = 39; i >= 0; --i) {
    std::string line = "  F" + std::to_string(i) + " [C:\\first" + std::to_string(i) + "]";
    if (i == 0 || i == 39) line += " [C:\\again]";
    expected.push_back(line);
  }
  EXPECT_EQ(outline(loaded(bytes).folderTree), expected);
}

TEST(ProjectFile, ProjectWithoutEntriesKeepsNoFoldersOrKeys) {
  Project project;
  project.resetToNew();
  project.keyTree.addLastChild(project.keyAt(1), "Empty key");
  // Folders and keys reach the file only through the paths of their entries. The two default
  // folders and "Empty key" hold none, so both sections are written empty and the names are lost.
  const std::string written = writeProjectFile(project);
  EXPECT_EQ(written, "[version]=Quillmaker 1.2.2\r\n" + std::string(kNewSettings) +
                         "[filesinfo]\r\n[reginfo]\r\n");

  const Project back = loaded(written);
  EXPECT_EQ(outline(back.folderTree), (std::vector<std::string>{"Папка для установки"}));
  EXPECT_EQ(outline(back.keyTree), kRootKeysOnly);
  // After loading, the folder tree has no selected node while the key tree has its root selected,
  // so whoever uses the folder selection of a loaded project must expect null.
  EXPECT_EQ(back.folderTree.selected(), nullptr);
  EXPECT_EQ(back.keyTree.selected(), &back.keyTree.root());
}

TEST(ProjectFile, ShortcutIsPlacedByItsFolderField) {
  Project project;
  project.resetToNew();
  // Its folder field names a folder that does not exist and lacks the closing "\".
  project.folderAt(2).items.push_back(makeShortcutEntry({"A\\run.exe", "run.lnk", "%Desktop%\\Apps", "", ""}));
  // The shortcut sits in the second default folder, but the writer builds its [Name] line from the
  // folder field and adds the missing "\" before "run.lnk".
  const std::string written = writeProjectFile(project);
  EXPECT_NE(written.find("[Name]=%Desktop%\\Apps\\run.lnk\r\n"), std::string::npos);

  const Project back = loaded(written);
  // Loading therefore moves the shortcut to the folder it names, making "%Desktop%" and "Apps" on
  // the way. The entry's own text is unchanged and its folder field still lacks the closing "\".
  EXPECT_EQ(outline(back.folderTree),
            (std::vector<std::string>{"Папка для установки", "  %Desktop%",
                                      "    Apps [" + project.folderAt(2).items[0] + "]"}));
}

TEST(ProjectFile, ValuesAreWrittenWithTheirKeyPathEachAndReadUnderTheRootKeys) {
  Project project;
  project.resetToNew();
  Node& software = project.keyTree.addLastChild(project.keyAt(3), "Software");
  Node& vendor = project.keyTree.addLastChild(software, "Vendor");
  vendor.items = {makeRegistryValueEntry({"string", "Path", "C:\\"}),
                  makeRegistryValueEntry({"dword", "Count", "7"})};
  findChildExact(project.keyTree.root(), "HKEY_CURRENT_CONFIG")->items = {
      makeRegistryValueEntry({"string", "OnRootKey", ""})};
  // The key line is repeated for every value, even for two in the same key, since the reader takes
  // lines in pairs. The values follow the order of the tree, so the one directly on
  // HKEY_CURRENT_CONFIG comes last.
  const std::string written = writeProjectFile(project);
  EXPECT_NE(written.find("[reginfo]\r\n"
                         "[Key]=HKEY_LOCAL_MACHINE\\Software\\Vendor\\\r\n"
                         "[Value]=?reg?string?reg?Path?reg?C:\\?reg?\r\n"
                         "[Key]=HKEY_LOCAL_MACHINE\\Software\\Vendor\\\r\n"
                         "[Value]=?reg?dword?reg?Count?reg?7?reg?\r\n"
                         "[Key]=HKEY_CURRENT_CONFIG\\\r\n"
                         "[Value]=?reg?string?reg?OnRootKey?reg??reg?\r\n"),
            std::string::npos);

  const Project back = loaded(written);
  // The outlines can be equal after a single load because each new key here is the only child of
  // its parent, so there are no siblings to reverse.
  EXPECT_EQ(outline(back.keyTree), outline(project.keyTree));
  EXPECT_EQ(afterSettings(writeProjectFile(back)), afterSettings(written));
}

// --- Settings in the file --------------------------------------------------------------------

TEST(ProjectFileSettings, MultiLineTextsKeepTheirEmptyLinesAcrossSaveAndOpen) {
  // The author's paragraph breaks survive; only the empty line the writer puts after a text
  // that ends with a line break is dropped again, so the file's bytes stay the same.
  const std::vector<std::string> texts = {
      "first\r\n\r\nthird\r\n", "\r\n\r\nafter two empty lines\r\n",
      "ends with an empty line\r\n\r\n", "a\r\n\r\n\r\nb\r\n\r\n\r\n", "\r\n", "\r\n\r\n"};
  // For "first\r\n\r\nthird\r\n" the file holds the lines "[5]=first", "", "third", "" and then
  // "[6]=...". The reader must drop just the last empty line and keep the one in the middle. None
  // of these texts is "", which would not come back as it was.
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    Project project;
    project.resetToNew();
    project.settings[Setting::Licence] = text;
    project.settings[Setting::Description] = text;
    const std::string written = writeProjectFile(project);
    EXPECT_NE(written.find("[5]=" + text + "\r\n[6]=" + text + "\r\n[7]="), std::string::npos);

    const Project back = loaded(written);
    EXPECT_EQ(back.settings[Setting::Licence], text);
    EXPECT_EQ(back.settings[Setting::Description], text);
    // The complete file can be compared here, settings included, because each text already ends
    // with a line break and so gains nothing when loaded.
    EXPECT_EQ(writeProjectFile(back), written);
  }
}

TEST(ProjectFileSettings, EmptyTextComesBackAsOneEmptyLineThatTheNextSaveKeeps) {
  Project project;
  project.resetToNew();
  const Project back = loaded(writeProjectFile(project));
  EXPECT_EQ(back.settings[Setting::Description], "\r\n");
  // The first save writes a single "[6]=" line, which loads as "\r\n". This second save writes
  // that line followed by an empty one, which again loads as "\r\n", so from here on the bytes no
  // longer change.
  const std::string savedAgain = writeProjectFile(back);
  EXPECT_NE(savedAgain.find("[6]=\r\n\r\n[7]="), std::string::npos);
  EXPECT_EQ(writeProjectFile(loaded(savedAgain)), savedAgain);
}

TEST(ProjectFileSettings, EmptyLinesAreKeptOnlyInsideTheLicenceAndTheDescription) {
  // Files not written by the editor: the last empty line of a multi-line setting is the one
  // the writer would have added, wherever the setting ends; single-line settings and the
  // lines before the first tag drop every empty line, as they always did.
  const Project project = loaded(fileOf({
      "[version]=Quillmaker 1.2.2", "[installinfo]", "", "[1]=one", "", "tail", "[2]=", "[3]=",
      "[4]=", "[5]=a", "", "b", "[6]=c", "", "", "", "[7]=seven", "", "[8]=", "[9]=", "[10]=",
      "[11]=", "[12]=", "[13]=", "[14]=", "[15]=", "[filesinfo]", "[reginfo]",
  }));
  // A single-line setting keeps its first line without a line break, while a continuation is
  // appended with one: "one", the empty line dropped, then "tail\r\n".
  EXPECT_EQ(project.settings[Setting::Vendor], "onetail\r\n");
  EXPECT_EQ(project.settings[Setting::Licence], "a\r\n\r\nb\r\n");
  // Three empty lines follow "c" in the file and the last is dropped, leaving "c\r\n" and two more
  // line breaks. The licence above ends with "b", so nothing is taken from it.
  EXPECT_EQ(project.settings[Setting::Description], "c\r\n\r\n\r\n");
  EXPECT_EQ(project.settings[Setting::WebSite], "seven");

  // A description read last, up to the files section or the end of the file.
  std::vector<std::string_view> lines = {"[version]=Quillmaker 1.2.2", "[installinfo]"};
  // The views in lines point into these strings, so tags has to stay alive and unchanged until the
  // text has been put together.
  const std::vector<std::string> tags = {"[1]=", "[2]=", "[3]=", "[4]=", "[5]="};
  for (const std::string& tag : tags) lines.push_back(tag);
  lines.insert(lines.end(), {"[6]=d", "", "e", "", ""});
  std::string untilTheEnd;
  for (std::string_view line : lines) untilTheEnd += std::string(line) + "\r\n";
  // Two empty lines follow "e" and one is kept. The end of the file must close the setting in the
  // same way as the "[filesinfo]" line does in the next check.
  EXPECT_EQ(loaded(untilTheEnd).settings[Setting::Description], "d\r\n\r\ne\r\n\r\n");
  EXPECT_EQ(loaded(untilTheEnd + "[filesinfo]\r\n").settings[Setting::Description],
            "d\r\n\r\ne\r\n\r\n");
}

TEST(ProjectFileSettings, TagsAreTakenInOrderAndOtherLinesContinueTheLastSetting) {
  const Project project = loaded(fileOf({
      "[version]=Quillmaker 1.2.2",
      "[installinfo]",
      "before any setting",  // continues nothing
      "x=[1]=one",           // the tag may stand anywhere; the value follows the first "="
      "[2]=two=2",
      "",
      "more",
      "[4]=four",  // out of order: a continuation of setting 2
      "[3]=three",
      "[filesinfo]",
      "[reginfo]",
  }));
  InstallationSettings expected = InstallationSettings::defaults();
  // The value starts after the first "=" of the line, not after the tag, so for "x=[1]=one" the
  // tag itself becomes part of the value.
  expected[Setting::Vendor] = "[1]=one";
  // While [3] is awaited, each other line belongs to setting 2: "two=2", the empty line dropped,
  // "more\r\n", then "[4]=four\r\n". The fourth setting therefore keeps its default, which the
  // comparison of all settings confirms.
  expected[Setting::ProgramName] = "two=2more\r\n[4]=four\r\n";
  expected[Setting::ProgramVersion] = "three";
  EXPECT_EQ(project.settings, expected);
}

TEST(ProjectFileSettings, NoTagIsLookedForAfterTheFifteenth) {
  std::vector<std::string> lines = {"[version]=Quillmaker 1.2.2", "[installinfo]"};
  // All fifteen tags must come first and in order, since each is recognised only in its turn; with
  // one left out, the line below would continue an earlier setting.
  for (int number = 1; number <= 15; ++number) lines.push_back("[" + std::to_string(number) + "]=");
  lines.push_back("[16]=sixteen");
  lines.push_back("[filesinfo]");
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  EXPECT_EQ(loaded(bytes).settings[Setting::SetupWindowPicture], "[16]=sixteen\r\n");
}

// --- Text that the code page cannot hold, and the one byte it leaves unassigned --------------

TEST(ProjectFileText, Byte98RoundTrips) {
  // The byte stands in settings, a folder, a file name, a key and a value, so each way through the
  // reader and the writer is covered. [5] and [6] are already followed by an empty line, as a save
  // after loading writes them; otherwise the bytes could not come back the same.
  const std::string bytes =
      "[version]=Quillmaker 1.2.2\r\n[installinfo]\r\n[1]=a\x98z\r\n[2]=\r\n[3]=\r\n[4]=\x98\r\n"
      "[5]=\r\n\r\n[6]=\r\n\r\n[7]=\r\n[8]=\r\n[9]=\r\n[10]=\r\n[11]=\r\n[12]=\r\n[13]=\r\n"
      "[14]=\r\n[15]=\r\n[filesinfo]\r\n[Name]=\x98\\f\x98.txt\r\n[Path]=C:\\f\x98.txt\r\n"
      "[reginfo]\r\n[Key]=HKEY_USERS\\\x98\\\r\n[Value]=?reg?string?reg?\x98?reg?\x98?reg?\r\n";
  const Project project = loaded(bytes);
  // In the project's UTF-8 text the byte is held as the character U+0098, and the writer must turn
  // it back into the single byte.
  EXPECT_EQ(project.settings[Setting::Vendor], "a\u0098z");
  EXPECT_EQ(writeProjectFile(project), bytes);
}

TEST(ProjectFileText, TextTheCodePageCannotHoldIsRefusedNotReplaced) {
  Project withEntry;
  withEntry.resetToNew();
  withEntry.folderAt(2).items.push_back("C:\\文件.txt");
  EXPECT_THROW(writeProjectFile(withEntry), text::UnencodableText);

  Project withFolder;
  withFolder.resetToNew();
  // The folder needs an entry: a folder without one is not written, so its name would never be
  // converted and nothing would be thrown.
  withFolder.folderTree.addLastChild(withFolder.folderAt(2), "Ω").items.push_back("C:\\a.txt");
  EXPECT_THROW(writeProjectFile(withFolder), text::UnencodableText);

  Project withSetting;
  withSetting.resetToNew();
  withSetting.settings[Setting::Description] = "emoji \U0001F600\r\n";
  EXPECT_THROW(writeProjectFile(withSetting), text::UnencodableText);
}

// --- Damaged files ---------------------------------------------------------------------------

struct DamagedCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> folders;
  std::vector<std::string> keys;
};

TEST(ProjectFileDamaged, IsReadAsFarAsItMakesSense) {
  const std::string header = "[version]=Quillmaker 1.2.2\r\n[installinfo]\r\n";
  // The expected folders of files that place nothing: the default folders of a new project must be
  // gone even when the file is empty.
  const std::vector<std::string> rootOnly = {"Папка для установки"};
  // The reader cuts a tag's length off a line without checking the tag. Where the path line is
  // missing, "[reginfo]" loses 7 characters and becomes the entry "o]". The pairs are then
  // shifted: "[Key]=HKEY_USERS\K\" read as a name line gives the folders "KEY_USERS" and "K", and
  // "[Value]=v" gives the entry "=v". Lines shorter than the tag count as empty. A path without
  // "\" drops its entry together with the line that follows, so the next pair is read correctly.
  const DamagedCase cases[] = {
      {"empty file", "", rootOnly, kRootKeysOnly},
      {"header alone", "[version]=Quillmaker 1.2.2\r\n", rootOnly, kRootKeysOnly},
      {"settings without end", header + "[1]=x\r\n", rootOnly, kRootKeysOnly},
      {"name line at the end of the file", header + "[filesinfo]\r\n[Name]=A\\B\\x.txt\r\n",
       {"Папка для установки", "  A", "    B"}, kRootKeysOnly},
      {"placement path without a folder",
       header + "[filesinfo]\r\n[Name]=x.txt\r\n[Path]=C:\\x.txt\r\n[Name]=A\\y.txt\r\n"
                "[Path]=C:\\y.txt\r\n",
       {"Папка для установки", "  A [C:\\y.txt]"}, kRootKeysOnly},
      {"lines shorter than their tags",
       header + "[filesinfo]\r\n[N\r\n[P\r\n[Name]=A\\y.txt\r\n[P\r\n", {"Папка для установки", "  A []"},
       kRootKeysOnly},
      {"another line where the path line belongs",
       header + "[filesinfo]\r\n[Name]=A\\x\r\n[reginfo]\r\n[Key]=HKEY_USERS\\K\\\r\n[Value]=v\r\n",
       {"Папка для установки", "  KEY_USERS", "    K [=v]", "  A [o]]"}, kRootKeysOnly},
      {"an empty line ends the files section early",
       header + "[filesinfo]\r\n\r\n[Key]=HKEY_USERS\\K\\\r\n[Value]=v\r\n",
       rootOnly,
       {"Компьютер", "  HKEY_CLASSES_ROOT", "  HKEY_CURRENT_USER", "  HKEY_LOCAL_MACHINE",
        "  HKEY_USERS", "    K [v]", "  HKEY_CURRENT_CONFIG"}},
      {"key paths without a key, key line at the end",
       header + "[filesinfo]\r\n[reginfo]\r\n[Key]=nothing\r\n[Value]=v\r\n[Key]=HKEY_USERS\\K\\\r\n",
       rootOnly,
       {"Компьютер", "  HKEY_CLASSES_ROOT", "  HKEY_CURRENT_USER", "  HKEY_LOCAL_MACHINE",
        "  HKEY_USERS", "    K", "  HKEY_CURRENT_CONFIG"}},
      {"root keys are matched exactly too",
       header + "[filesinfo]\r\n[reginfo]\r\n[Key]=hkey_users\\\r\n[Value]=v\r\n",
       rootOnly,
       {"Компьютер", "  hkey_users [v]", "  HKEY_CLASSES_ROOT", "  HKEY_CURRENT_USER",
        "  HKEY_LOCAL_MACHINE", "  HKEY_USERS", "  HKEY_CURRENT_CONFIG"}},
      {"lone line feeds",
       "[version]=Quillmaker 1.2\n[installinfo]\n[1]=\n[filesinfo]\n[Name]=A\\x\n[Path]=C:\\x\n"
       "[reginfo]\n[Key]=HKEY_USERS\\K\\\n[Value]=v",
       {"Папка для установки", "  A [C:\\x]"},
       {"Компьютер", "  HKEY_CLASSES_ROOT", "  HKEY_CURRENT_USER", "  HKEY_LOCAL_MACHINE",
        "  HKEY_USERS", "    K [v]", "  HKEY_CURRENT_CONFIG"}},
  };
  for (const DamagedCase& row : cases) {
    SCOPED_TRACE(row.what);
    // loaded does not ask hasAcceptedHeader first, so even a file without any header reaches the
    // reader and must give a usable project.
    const Project project = loaded(row.bytes);
    EXPECT_EQ(outline(project.folderTree), row.folders);
    EXPECT_EQ(outline(project.keyTree), row.keys);
    // Whatever was read can be saved again.
    EXPECT_TRUE(hasAcceptedHeader(writeProjectFile(project)));
  }
}

TEST(ProjectFileDamaged, DeeplyNestedPathsLoadAndSave) {
  // Deep enough that code going one call deeper per level could run out of stack, whether in
  // reading, saving or destroying the trees. outline is not used here: with two spaces per level
  // its lines would add up to about 900 million characters.
  constexpr int kDepth = 30000;
  std::string path;
  for (int level = 0; level < kDepth; ++level) path += "d\\";
  const std::string bytes = "[version]=Quillmaker 1.2.2\r\n[installinfo]\r\n[filesinfo]\r\n[Name]=" +
                            path + "x\r\n[Path]=C:\\x\r\n[reginfo]\r\n[Key]=HKEY_USERS\\" + path +
                            "\r\n[Value]=v\r\n";
  const Project project = loaded(bytes);
  // One node per level plus what was there before: the root alone in the folder tree, and the root
  // with its five predefined keys in the key tree, so 30001 and 30006.
  EXPECT_EQ(project.folderTree.nodeCount(), kDepth + 1u);
  EXPECT_EQ(project.keyTree.nodeCount(), kDepth + 6u);
  const std::string written = writeProjectFile(project);
  // Plain truth checks: a failure message must not print megabytes of path.
  EXPECT_TRUE(written.find("[Name]=" + path + "x\r\n[Path]=C:\\x\r\n") != std::string::npos);
  EXPECT_TRUE(afterSettings(writeProjectFile(loaded(written))) == afterSettings(written));
}

}  // namespace
}  // namespace qm::editor
