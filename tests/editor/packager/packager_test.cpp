// The Pack command on the in-memory machine, with the user's answers from a script.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "editor/editor.h"
#include "editor/packager/pack_command.h"
#include "platform/memory/memory_system.h"
#include "tests/editor/packager/example_package.h"
#include "tests/editor/packager/packing_fixture.h"
#include "tests/editor/packager/inflate_stream.h"
#include "tests/editor/packager/scripted_pack_ui.h"
#include "tests/platform/printers.h"
#include "tests/editor/scripted_editor_ui.h"
#include "tests/support/tiny_program.h"
#include "base/sha256.h"
#include "package/program_payload.h"

namespace qm::editor::packager {
namespace {

using platform::FileAttributes;
using platform::MemorySystem;
using platform::Operation;
using Lines = std::vector<std::string>;
using namespace packing_test;

// The packing window's text, spelled out rather than taken from the code under test.
constexpr const char* kCompressingText = "Производится сжатие, этот процесс займет некоторое время";

// The twenty lines of setup.info for a project with Windows XP ticked and nothing to install.
// Tests edit them by index: setting N stands at index N + 1, so "[5]=" is at 6 and "[9]=" at 10.
// The last three lines are the files' heading, their total and the registry's heading.
Lines emptyDescription() {
  return {"[version]=Quillmaker 1.2.2", "[installinfo]", "[1]=", "[2]=", "[3]=",
          "[4]=%Windows Disk%\\Program Files", "[5]=", "[6]=", "[7]=", "[8]=Нет", "[9]=.1.",
          "[10]=", "[11]=", "[12]=", "[13]=", "[14]=", "[15]=", "[filesinfo]", "[summsize]=0",
          "[reginfo]"};
}

// --- A whole package ---------------------------------------------------------------------------

TEST(Packing, ProjectWithoutEntriesGivesTwentyLinesAndAnEmptyDataFile) {
  // A new project has folders without entries; the second pass has no folders below the root at
  // all. Both must give the same package, since a folder without entries leaves no record.
  for (const bool rootOnly : {false, true}) {
    SCOPED_TRACE(rootOnly ? "every folder deleted" : "new project");
    Packing packing;
    packing.settings()[Setting::Flags] = package::flagsText({Flag::WindowsXp});
    // Removing the first folder takes the product folder inside it along, which leaves the root
    // alone.
    if (rootOnly) packing.project().folderTree.remove(packing.project().folderAt(1));

    packing.pack();

    EXPECT_EQ(packing.setupInfo(), example::lines(emptyDescription()));
    // The data file must exist and be empty. An absent file would give nullopt and fail here.
    EXPECT_EQ(packing.file("setup.pak"), "");
    EXPECT_EQ(packing.file("setup.exe"), kSetupProgram);
    EXPECT_EQ(packing.listing(), packing.listingOf({"setup.exe", "setup.info", "setup.pak"}));
    EXPECT_EQ(packing.ui.folderBrowsers,
              (std::vector<Question>{{"Выберите папку", "Текущая папка"}}));
    // With nothing to count, the position and the maximum are both zero, and no percentage may be
    // computed from them. The title is accordingly set only once, back to the main window's.
    EXPECT_EQ(packing.ui.progress, (std::vector<Progress>{{0, 0}}));
    EXPECT_EQ(packing.ui.titles, Lines{ScriptedPackUi::kMainWindowTitle});
    EXPECT_EQ(packing.ui.events, (Lines{"create", "show", "close"}));
    EXPECT_EQ(packing.ui.packingTexts, Lines{kCompressingText});
    EXPECT_TRUE(packing.ui.questions.empty());
    // Every tab is shown once so that the Properties and Description tabs give up their values;
    // the Files tab stays.
    EXPECT_EQ(packing.ui.tabs, (std::vector<Tab>{Tab::Properties, Tab::Description, Tab::Registry,
                                                  Tab::Files}));
    EXPECT_EQ(packing.editor.activeTab(), Tab::Files);
    // Packing does not save the project, so a project with unsaved changes still counts as
    // modified afterwards.
    EXPECT_TRUE(packing.editor.modified());
  }
}

TEST(Packing, ExampleGivesThePackageByteForByte) {
  Packing packing;
  packing.folder = "C:\\Новая папка\\Пакет";  // created with its parent
  example::build(packing.editor, packing.system, kSources, "Нет");
  // A read-only source checks the last expectation of the test: packing takes the mark off the
  // source file itself.
  packing.system.setAttributes(source("Справка.txt"), {.readOnly = true});
  // One sample for each time the packing lets window messages through; nullopt means that the
  // temporary file did not exist at that moment.
  std::vector<std::optional<FileAttributes>> temporaryFile;
  packing.ui.onPendingMessages = [&] {
    temporaryFile.push_back(packing.system.attributes(packing.path("setup.pak.temp")));
  };

  packing.pack();

  EXPECT_EQ(packing.setupInfo(), example::setupInfo("Нет"));
  EXPECT_EQ(packing.file("setup.pak"), example::kData);
  EXPECT_EQ(packing.listing(), packing.listingOf({"setup.exe", "setup.info", "setup.pak"}));
  EXPECT_TRUE(packing.ui.errors.empty());
  EXPECT_EQ(packing.ui.titles, example::progressTitles(ScriptedPackUi::kMainWindowTitle));
  // One report before the first entry and one after each of the three files. The maximum of 5 is
  // larger than the last position, so the bar does not fill in this phase.
  EXPECT_EQ(packing.ui.progress, (std::vector<Progress>{{0, 5}, {1, 5}, {2, 5}, {3, 5}}));
  // The data grows in a hidden file, which has become "setup.pak" when messages are processed
  // after the move.
  const FileAttributes hidden{.hidden = true};
  // Three samples fall into the copying of the three files and find the file hidden. The fourth
  // comes after the rename, when the temporary name is gone.
  EXPECT_EQ(temporaryFile, (std::vector<std::optional<FileAttributes>>{hidden, hidden, hidden,
                                                                         std::nullopt}));
  EXPECT_EQ(packing.system.attributes(source("Справка.txt")), FileAttributes{});
}

TEST(Packing, RecordsFollowTheTreesWithShortcutsSubfoldersAndMultiLineSettings) {
  Packing packing;
  Project& project = packing.project();
  packing.settings()[Setting::Flags] = package::flagsText({Flag::WindowsXp, Flag::WindowsVista});
  packing.settings()[Setting::Licence] = "Строка A\r\nСтрока B\r\n";
  Node& company = project.folderAt(1);
  Node& product = project.folderAt(2);
  Node& documents = project.folderTree.addLastChild(product, "Документы");
  // A folder and, further down, a key without entries are there to show that they leave no record;
  // the key "Software", which only has a subkey, leaves none either.
  project.folderTree.addLastChild(company, "Пустая");
  Node& desktop = project.folderTree.addLastChild(project.folderTree.root(), "%Desktop%");
  const std::string shortcut = makeShortcutEntry(
      {"Моя компания\\Мой продукт\\app.exe", "app.lnk", "%Desktop%\\", "", ""});
  // The contents differ in letters and length, so both the order of the data and each recorded
  // size can be read off the result.
  const std::pair<Node*, std::pair<std::string, std::string>> files[] = {
      {&company, {"a.txt", "A"}},
      {&product, {"app.exe", "APP"}},
      {&documents, {"readme.txt", "README"}},
      {&desktop, {"c.txt", "C"}}};
  for (const auto& [folder, file] : files) {
    packing.system.addFile(source(file.first), file.second);
    // The shortcut is added just before app.exe, so its record must precede that file's: entries
    // of one folder keep their order.
    if (folder == &product) addEntry(product, shortcut);
    addEntry(*folder, source(file.first));
  }
  Node& software = project.keyTree.addLastChild(project.keyAt(3), "Software");
  Node& vendor = project.keyTree.addLastChild(software, "Vendor");
  Node& sub = project.keyTree.addLastChild(vendor, "Sub");
  project.keyTree.addLastChild(project.keyAt(2), "Empty");
  addEntry(vendor, makeRegistryValueEntry({"string", "A", "1"}));
  addEntry(vendor, makeRegistryValueEntry({"dword", "B", "2"}));
  addEntry(sub, makeRegistryValueEntry({"string", "C", ""}));

  packing.pack();

  // Starts from the empty project's lines and changes only what this project sets. The order of
  // the edits matters, because the insertion moves the later indexes.
  Lines expected = emptyDescription();
  expected[6] = "[5]=Строка A";
  // The licence ends with a line break, so it fills three lines: the first behind "[5]=", then the
  // second line of text, then an empty one. They are written as they are, without a mark for the
  // continuation.
  expected.insert(expected.begin() + 7, {"Строка B", ""});
  // Setting 9 was at index 10; the two lines inserted above moved it to 12.
  expected[12] = "[9]=.1..4.";
  // Drops the total and the registry heading, which come again below with this project's values.
  expected.resize(expected.size() - 2);
  // A folder's own entries come first, then its subfolders, each finished before the next one. A
  // shortcut is a record of size 0 and adds nothing to the data, so the total is 1 + 0 + 3 + 6 + 1
  // = 11. Keys follow the same order, and a key is written once, ahead of its values.
  const Lines records = {"[Name]=Моя компания\\a.txt",
                         "[Size]=1",
                         "[Name]=" + shortcut,
                         "[Size]=0",
                         "[Name]=Моя компания\\Мой продукт\\app.exe",
                         "[Size]=3",
                         "[Name]=Моя компания\\Мой продукт\\Документы\\readme.txt",
                         "[Size]=6",
                         "[Name]=%Desktop%\\c.txt",
                         "[Size]=1",
                         "[summsize]=11",
                         "[reginfo]",
                         "[Key]=HKEY_LOCAL_MACHINE\\Software\\Vendor\\",
                         "[Value]=?reg?string?reg?A?reg?1?reg?",
                         "[Value]=?reg?dword?reg?B?reg?2?reg?",
                         "[Key]=HKEY_LOCAL_MACHINE\\Software\\Vendor\\Sub\\",
                         "[Value]=?reg?string?reg?C?reg??reg?"};
  expected.insert(expected.end(), records.begin(), records.end());
  EXPECT_EQ(packing.setupInfo(), example::lines(expected));
  // The contents follow one another in the order of the records with nothing between them: "A",
  // "APP", "README", "C". The sizes in setup.info are what tells the files apart.
  EXPECT_EQ(packing.file("setup.pak"), "AAPPREADMEC");
  // Percentages are truncated: 12.5 gives 12.
  EXPECT_EQ(packing.ui.titles,
            (Lines{"1 файлов из 8 - 12%", "2 файлов из 8 - 25%", "3 файлов из 8 - 37%",
                   "4 файлов из 8 - 50%", "5 файлов из 8 - 62%",
                   ScriptedPackUi::kMainWindowTitle}));
}

TEST(Packing, AnyOneSupportedSystemIsEnough) {
  for (const Flag system : {Flag::WindowsServer2003, Flag::WindowsVista, Flag::Windows7,
                            Flag::Windows81, Flag::Windows11}) {
    SCOPED_TRACE(package::flagNumber(system));
    Packing packing;
    // Exactly one system is ticked and it is never Windows XP, so a check that looked for XP alone
    // would refuse each of these projects.
    packing.settings()[Setting::Flags] = package::flagsText({system});
    packing.pack();
    EXPECT_TRUE(packing.ui.errors.empty());
    EXPECT_TRUE(packing.file("setup.info"));
  }
}

// A compression level as the project stores it, with the mark that it leaves in the stream. Levels
// that were mixed up would still inflate to the right data, so only this mark can show the
// mistake.
struct LevelCase {
  const char* level;
  unsigned char headerLevelByte;  // the second byte of the zlib header tells the level apart
};

class CompressedPacking : public ::testing::TestWithParam<LevelCase> {};

TEST_P(CompressedPacking, DataFileIsOneZlibStreamOfTheConcatenation) {
  // Without files the data is still a complete zlib stream, one that inflates to nothing. This
  // differs from packing without compression, where the data file is empty.
  for (const bool withFiles : {true, false}) {
    SCOPED_TRACE(withFiles ? "example with a large file" : "no files");
    Packing packing;
    std::string data;
    if (withFiles) {
      example::build(packing.editor, packing.system, kSources, GetParam().level);
      // Large enough beside the 15 bytes of the example to make the compressor work on more than
      // one small piece of input.
      const std::string large = mixedBytes(700 * 1024);
      packing.system.addFile(source("large.bin"), large);
      addEntry(packing.project().folderAt(2), source("large.bin"));
      data = std::string(example::kData) + large;
    } else {
      packing.settings()[Setting::Flags] = package::flagsText({Flag::WindowsXp});
      packing.settings()[Setting::Compression] = GetParam().level;
    }

    packing.pack();

    const std::string stored = packing.file("setup.pak").value_or("");
    // The next two checks index the string, so a missing or shorter file has to stop the test
    // here.
    ASSERT_GE(stored.size(), 2u);
    // The first byte of a zlib header: deflate with a 32 KB window, the same for the three levels.
    EXPECT_EQ(static_cast<unsigned char>(stored[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(stored[1]), GetParam().headerLevelByte);
    // The stream must end where the file does and hold the sources in record order; a failed
    // inflation gives no value and cannot equal the data.
    EXPECT_EQ(inflateStream(stored), data);
    EXPECT_EQ(packing.listing(), packing.listingOf({"setup.exe", "setup.info", "setup.pak"}));
    EXPECT_TRUE(packing.ui.errors.empty());
    EXPECT_TRUE(packing.ui.errorsWithoutOwner.empty());
    // The data is compressed while the files are copied; after the entries' progress the title
    // names the end of the compression and the saving, the bar runs over the data's bytes and
    // ends full.
    const Lines steps = {"Сжатие потока", "Сохранение сжатого потока в файл", ScriptedPackUi::kMainWindowTitle};
    const Lines& titles = packing.ui.titles;
    ASSERT_GE(titles.size(), steps.size());
    // Only the end of the list is compared, because the number of titles before it depends on the
    // entries.
    EXPECT_EQ(Lines(titles.end() - static_cast<std::ptrdiff_t>(steps.size()), titles.end()), steps);
    // The example's three files and large.bin. The reports are then one at the start, one per
    // entry and two for the compression, which makes entries + 3: seven with files and three
    // without.
    const std::size_t entries = withFiles ? 4 : 0;
    ASSERT_EQ(packing.ui.progress.size(), entries + 3);
    // The report after the entries counts bytes of the uncompressed data, so its maximum is the
    // size of the sources and not that of the stream. The position at that moment depends on how
    // far the compressor has come, hence only an upper bound.
    EXPECT_EQ(packing.ui.progress[entries + 1].maximum, data.size());
    EXPECT_LE(packing.ui.progress[entries + 1].position, data.size());
    EXPECT_EQ(packing.ui.progress.back(), (Progress{1, 1}));
    EXPECT_EQ(packing.ui.packingTexts, Lines{kCompressingText});
    // Nothing is written and read back: no temporary data file ever appears.
    EXPECT_EQ(packing.system.fileContent(packing.path("setup.pak.temp")), std::nullopt);
  }
}

// The levels' names are Cyrillic, and GoogleTest accepts only ASCII letters, digits and
// underscores in a test's name, so the cases are named 1, 2 and 3 by their position.
INSTANTIATE_TEST_SUITE_P(Levels, CompressedPacking,
                         ::testing::Values(LevelCase{"Минимум", 0x01}, LevelCase{"Среднее", 0x9C},
                                           LevelCase{"Максимум", 0xDA}),
                         [](const auto& info) { return std::to_string(info.index + 1); });

// --- Refusals before anything is written -------------------------------------------------------

TEST(Packing, RefusalsBeforeTheFolderIsUsedChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(Packing&)> arrange;
    // Also says how often the folder browser should open: an empty list means that the refusal
    // must come before it. Within the list, nullopt is a cancelled browser and an empty string one
    // that returned no path.
    std::vector<std::optional<std::string>> folderAnswers;
    Lines errors;
    // Mistakes that the user can correct on the Properties tab bring that tab up; after the others
    // the Files tab is active.
    Tab activeTab;
  };
  // Passes the check for a supported system, the first one made, so that a case reaches the check
  // it is about.
  const auto xp = [](Packing& packing) {
    packing.settings()[Setting::Flags] = package::flagsText({Flag::WindowsXp});
  };
  const Case cases[] = {
      {"no supported system",
       [](Packing& packing) {
         // Flags are set, but none of them names a system: the check has to look at which flags
         // are there, not whether the setting is empty.
         packing.settings()[Setting::Flags] = package::flagsText(
             {Flag::ConfirmDesktopShortcuts, Flag::ConfirmStartMenuShortcuts, Flag::ConfirmRunProgram});
       },
       {},
       {"Выберите хотя бы одну поддерживаемую систему"},
       Tab::Properties},
      {"no compression level",
       [&](Packing& packing) {
         xp(packing);
         // Set in the tab's fields and not in the settings, because packing collects the fields of
         // the tab before it checks them.
         packing.editor.propertiesFields().compressionIndex = -1;
       },
       {},
       {"Выберите сжатие"},
       Tab::Properties},
      {"a setting code page 1251 cannot hold",
       [&](Packing& packing) {
         xp(packing);
         // The message names the first character that does not fit, although the one after it does
         // not fit either, and then shows the whole text so that the user can find it.
         packing.settings()[Setting::ProgramName] = "Продукт 产品";
       },
       {},
       {text::unencodableMessage(U'产') + "\nПродукт 产品"},
       Tab::Files},
      {"a registry value code page 1251 cannot hold",
       [&](Packing& packing) {
         xp(packing);
         Node& key = packing.project().keyTree.addLastChild(packing.project().keyAt(2), "Ключ");
         // The registry's texts are checked along with the settings. Here the text shown is the
         // whole entry in its stored form, with the name and the separators around the value.
         addEntry(key, makeRegistryValueEntry({"string", "Имя", "数据"}));
       },
       {},
       {text::unencodableMessage(U'数') + "\n?reg?string?reg?Имя?reg?数据?reg?"},
       Tab::Files},
      {"folder browser cancelled", xp, {std::nullopt}, {}, Tab::Files},
      {"folder browser without a path", xp, {""}, {}, Tab::Files},
      {"folder that cannot be created",
       [&](Packing& packing) {
         xp(packing);
         packing.system.failOn(Operation::CreateFolder, kPackage);
       },
       {kPackage},
       {"Выбранная директория недоступна"},
       Tab::Files},
  };
  for (const Case& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    Packing packing;
    refusal.arrange(packing);
    // Taken after arrange, so what the case itself put on the machine is not mistaken for a change
    // made by the packing.
    const std::string machineBefore = packing.system.dumpFiles();
    packing.ui.folderAnswers.assign(refusal.folderAnswers.begin(), refusal.folderAnswers.end());

    packing.run();

    EXPECT_EQ(packing.ui.errors, refusal.errors);
    // One opening for each scripted answer. For the checks made before the folder is chosen this
    // means none at all.
    EXPECT_EQ(packing.ui.folderBrowsers.size(), refusal.folderAnswers.size());
    EXPECT_EQ(packing.editor.activeTab(), refusal.activeTab);
    // The packing window was never created, so the user sees only the message over the editor.
    EXPECT_EQ(std::count(packing.ui.events.begin(), packing.ui.events.end(), "create"), 0);
    EXPECT_EQ(packing.system.dumpFiles(), machineBefore);
  }
}

// Every place a package would install to is checked before the folder is even chosen: a name
// that would lead out of the installation folder, or that Windows would not store as written,
// refuses the whole package with a message naming the entry and what is wrong with it.
TEST(Packing, EntriesThatCannotBeInstalledSafelyAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> folders;  // from the root's child down
    std::string fileName;              // the last part of the source path
    // No value means that the path is fine and the package must be built; otherwise it is the text
    // expected in brackets at the end of the message.
    std::optional<std::string> problem;
  };
  // The first two are accepted, so the check is shown not to refuse a known %folder% or ordinary
  // names. The others are wrong in a folder's name or in the file's, since both parts make up the
  // path. A device name is refused in any letter case and with any extension.
  const Case cases[] = {
      {{"%Desktop%"}, "a.txt", std::nullopt},
      {{"Моя компания", "Мой продукт"}, "app.exe", std::nullopt},
      {{".."}, "x", "недопустимое имя «..»"},
      {{"a", "..", ".."}, "x", "недопустимое имя «..»"},
      {{"a"}, "b/../../x", "недопустимое имя «..»"},  // "/" separates as "\" does
      {{"C:"}, "x", "путь с диском «C:»"},
      {{"\\\\server"}, "x", "сетевой путь"},
      {{"Моя компания"}, "NUL", "«NUL» — имя устройства Windows"},
      {{"Моя компания"}, "nul.txt", "«nul.txt» — имя устройства Windows"},
      {{"COM1"}, "x.txt", "«COM1» — имя устройства Windows"},
      {{"Моя компания"}, "LPT9.log", "«LPT9.log» — имя устройства Windows"},
      {{"Моя компания"}, "a<b", "символ «<» недопустим в именах Windows"},
      {{"Моя компания"}, "trailing.", "имя «trailing.» оканчивается точкой или пробелом"},
      {{"%Unknown%"}, "a.txt", "неизвестная папка «%Unknown%»"},
  };
  for (const Case& c : cases) {
    // Put together the way the message shows it, with the parts as written: folder "a" and name
    // "b/../../x" give "a\\b/../../x", the slashes unchanged.
    std::string target;
    for (const std::string& folder : c.folders) target += folder + "\\";
    target += c.fileName;
    SCOPED_TRACE(target);
    Packing packing;
    packing.settings()[Setting::Flags] = package::flagsText({Flag::WindowsXp});
    Project& project = packing.project();
    Node* folder = &project.folderTree.root();
    // Each name becomes a child of the one before, so {"a", "..", ".."} is a chain three folders
    // deep and not three neighbours.
    for (const std::string& name : c.folders) folder = &project.folderTree.addLastChild(*folder, name);
    // The name in the package is what follows the last backslash of the source path. A name with
    // forward slashes therefore arrives whole, and has to be split by the check itself.
    const std::string sourcePath = source(c.fileName);
    addEntry(*folder, sourcePath);
    if (!c.problem) {
      // Only an accepted entry gets a source file. In the refused cases the file does not exist,
      // and the single message about the path shows that the paths are checked before the sources
      // are looked for.
      packing.system.addFile(sourcePath, "x");
      packing.pack();
      EXPECT_TRUE(packing.ui.errors.empty());
      // The line break at the end makes sure that the whole name was matched and not just its
      // beginning.
      EXPECT_NE(packing.setupInfo().value_or("").find("[Name]=" + target + "\r\n"), std::string::npos);
      continue;
    }
    const std::string machineBefore = packing.system.dumpFiles();
    packing.run();
    EXPECT_EQ(packing.ui.errors, Lines{"Файл «" + sourcePath + "» нельзя упаковать: путь установки файла «" +
                                       target + "» (" + *c.problem + ")"});
    EXPECT_TRUE(packing.ui.folderBrowsers.empty());
    EXPECT_EQ(std::count(packing.ui.events.begin(), packing.ui.events.end(), "create"), 0);
    EXPECT_EQ(packing.system.dumpFiles(), machineBefore);
  }
}

TEST(Packing, AShortcutThatCannotBeInstalledSafelyIsRefused) {
  Packing packing;
  packing.settings()[Setting::Flags] = package::flagsText({Flag::WindowsXp});
  Node& product = packing.project().folderAt(2);
  // The shortcut is an entry of an ordinary folder, and its own name is fine too. What leads out
  // is the folder that the shortcut is to be created in, a field of the entry with a path of its
  // own to check.
  addEntry(product, makeShortcutEntry({"Моя компания\\Мой продукт\\app.exe", "App.lnk",
                                       "%Startup%\\..\\..\\", "", ""}));
  const std::string machineBefore = packing.system.dumpFiles();
  packing.run();
  EXPECT_EQ(packing.ui.errors,
            Lines{"Ярлык «App.lnk» в папке «Моя компания\\Мой продукт\\» нельзя упаковать: папка "
                  "ярлыка «%Startup%\\..\\..\\» (недопустимое имя «..»)"});
  EXPECT_TRUE(packing.ui.folderBrowsers.empty());
  EXPECT_EQ(packing.system.dumpFiles(), machineBefore);
}

TEST(Packing, MissingOptionalFilesAreAskedForOneByOne) {
  const std::string pictureQuestion = "Файл заднего полноэкранного фона недоступен! Продолжить?";
  const std::string musicQuestion = "Файл фоновой музыки недоступен! Продолжить?";
  const std::string windowQuestion = "Файл фона программы установки недоступен! Продолжить?";
  struct Case {
    std::deque<bool> answers;
    Lines questions;
    Lines errors;
  };
  // The order is fixed: the full-screen picture, the music, the picture of the setup window. Each
  // No ends the questions at once, so the number of questions equals the number of answers.
  const Case cases[] = {
      {{false}, {pictureQuestion}, {kAborted}},
      {{true, false}, {pictureQuestion, musicQuestion}, {kAborted}},
      {{true, true, false}, {pictureQuestion, musicQuestion, windowQuestion}, {kAborted}},
      // Going on packs the rest and reports each file that could not be copied.
      {{true, true, true},
       {pictureQuestion, musicQuestion, windowQuestion},
       {"Файл заднего полноэкранного фона невозможно скопировать в конечную папку, попробуйте "
        "сделать это вручную",
        "Файл фоновой музыки невозможно скопировать в конечную папку, попробуйте сделать это "
        "вручную",
        "Файл фона программы установки невозможно скопировать в конечную папку, попробуйте "
        "сделать это вручную"}},
  };
  for (const Case& scenario : cases) {
    SCOPED_TRACE(scenario.answers.size());
    Packing packing;
    packing.settings()[Setting::Flags] = kXpWithPicturesAndMusic;
    // None of the three files is created, so each ticked option leads to a question.
    packing.settings()[Setting::FullScreenPicture] = "C:\\Медиа\\фон.bmp";
    packing.settings()[Setting::Music] = "C:\\Медиа\\музыка.mp3";
    packing.settings()[Setting::SetupWindowPicture] = "C:\\Медиа\\окно.jpg";
    // The folder exists beforehand, so the comparison after a No also shows that giving up does
    // not remove a folder that was already there.
    packing.system.addFolder(kPackage);
    const std::string machineBefore = packing.system.dumpFiles();
    packing.ui.yesNoAnswers = scenario.answers;

    packing.pack();

    Lines questions;
    for (const Question& question : packing.ui.questions) {
      EXPECT_EQ(question.title, kConfirmation);
      questions.push_back(question.text);
    }
    EXPECT_EQ(questions, scenario.questions);
    EXPECT_EQ(packing.ui.errors, scenario.errors);
    // A No can only be the last answer of a case, so the last one alone tells whether the package
    // was built.
    const bool packed = scenario.answers.back();
    if (packed) {
      // The package is complete except for the three files; their options stay ticked, but nothing
      // is written under their names.
      EXPECT_EQ(packing.listing(), packing.listingOf({"setup.exe", "setup.info", "setup.pak"}));
    } else {
      EXPECT_EQ(packing.system.dumpFiles(), machineBefore);
    }
  }
}

TEST(Packing, PicturesAndMusicAreCopiedUnderFixedNames) {
  Packing packing;
  packing.settings()[Setting::Flags] = kXpWithPicturesAndMusic;
  // The extension is kept as the author wrote it, upper case included: "Фон.JPG" becomes
  // "setup_bk.JPG".
  packing.settings()[Setting::FullScreenPicture] = "C:\\Медиа\\Фон.JPG";
  // The folder's name has a dot as well. The extension has to be taken from the end of the path:
  // searching for the first dot would find ".v2".
  packing.settings()[Setting::Music] = "C:\\Медиа.v2\\музыка.mp3";
  // The setup program looks for ".jpg", so a ".jpeg" picture is packed under that name.
  packing.settings()[Setting::SetupWindowPicture] = "C:\\Медиа\\окно.jpeg";
  packing.system.addFile("C:\\Медиа\\Фон.JPG", "full-screen picture");
  packing.system.addFile("C:\\Медиа.v2\\музыка.mp3", "music");
  packing.system.addFile("C:\\Медиа\\окно.jpeg", "window picture");

  packing.pack();

  // A file that is there causes no question; the questions are only for those that cannot be
  // reached.
  EXPECT_TRUE(packing.ui.questions.empty());
  EXPECT_TRUE(packing.ui.errors.empty());
  EXPECT_EQ(packing.listing(), packing.listingOf({"setup.exe", "setup.info", "setup.jpg",
                                                  "setup.mp3", "setup.pak", "setup_bk.JPG"}));
  EXPECT_EQ(packing.file("setup_bk.JPG"), "full-screen picture");
  EXPECT_EQ(packing.file("setup.mp3"), "music");
  EXPECT_EQ(packing.file("setup.jpg"), "window picture");
}

// The setup program goes into the package with the size and digest of every other file of the
// package behind its image, whatever the form of the data, so that it checks what it installs.
TEST(Packing, TheSetupProgramCarriesTheDigestsOfThePackage) {
  const std::string program = qm::testing::tinyWindowsProgram("the real setup program");
  // Shared by both packings of the test, so that the second one starts from an identical project
  // on a fresh machine.
  const auto prepare = [&program](Packing& packing, const char* compression) {
    packing.system.addFile(std::string(kEditorFolder) + "\\setup.exe", program);
    packing.settings()[Setting::Flags] =
        package::flagsText({Flag::WindowsXp, Flag::SetupWindowPicture, Flag::Music});
    packing.settings()[Setting::Compression] = compression;
    packing.settings()[Setting::SetupWindowPicture] = "C:\\Медиа\\окно.bmp";
    packing.settings()[Setting::Music] = "C:\\Медиа\\музыка.wav";
    packing.system.addFile("C:\\Медиа\\окно.bmp", "window picture");
    packing.system.addFile("C:\\Медиа\\музыка.wav", "music");
    packing.project().folderAt(2).items.push_back(source("app.exe"));
    packing.system.addFile(source("app.exe"), mixedBytes(100000));
  };
  for (const char* compression : {"Нет", "Максимум"}) {
    SCOPED_TRACE(compression);
    Packing packing;
    prepare(packing, compression);
    packing.pack();
    ASSERT_TRUE(packing.ui.errors.empty()) << packing.ui.errors.front();

    const std::string packed = *packing.file("setup.exe");
    // The program's own bytes stay untouched at the front, and the table only follows them.
    EXPECT_EQ(packed.substr(0, program.size()), program);
    StringReader reader(packed);
    const std::optional<package::ProgramPayload> payload = package::readProgramPayload(reader);
    ASSERT_TRUE(payload);
    // The table's start is the length of the program, with no gap between the two.
    EXPECT_EQ(payload->start, program.size());
    std::vector<std::string> names;
    for (const package::PayloadFile& file : payload->files) {
      names.push_back(file.name);
      const std::string content = *packing.file(file.name);
      // In the folder form the table describes files that lie next to setup.exe; none of their
      // content is inside it.
      EXPECT_EQ(file.placement, package::Placement::beside);
      EXPECT_EQ(file.size, content.size()) << file.name;
      EXPECT_EQ(file.digest, sha256Of(content)) << file.name;
    }
    // The order is fixed: description, data, music, picture. The program itself is not listed, as
    // a file cannot hold a digest of its own final bytes.
    EXPECT_EQ(names, (Lines{"setup.info", "setup.pak", "setup.wav", "setup.bmp"}));

    // The same project packs to the same bytes again.
    Packing again;
    prepare(again, compression);
    again.pack();
    // Holds only while nothing that varies between runs, such as a time or a random name, gets
    // into the program or its table.
    EXPECT_EQ(again.file("setup.exe"), packed);
  }
}

TEST(Packing, PackingAgainIntoTheSameFolderAsksBeforeReplacing) {
  const std::string dataQuestion = "Файл setup.pak уже существует! Перезаписать?";
  const std::string descriptionQuestion = "Файл setup.info уже существует! Перезаписать?";
  struct Case {
    const char* name;
    // False removes the data file of the first package, so that only its description is in the way
    // and the question about the data must not appear.
    bool earlierDataFile;
    std::deque<bool> answers;
    Lines questions;
  };
  // The data file is asked about first, and a No there ends the packing without the second
  // question.
  const Case cases[] = {
      {"both replaced", true, {true, true}, {dataQuestion, descriptionQuestion}},
      {"data file kept", true, {false}, {dataQuestion}},
      {"description kept", true, {true, false}, {dataQuestion, descriptionQuestion}},
      {"only a description there", false, {false}, {descriptionQuestion}},
  };
  for (const Case& scenario : cases) {
    SCOPED_TRACE(scenario.name);
    Packing packing;
    example::build(packing.editor, packing.system, kSources, "Нет");
    // Builds the earlier package with the code under test. The folder is new then, so no question
    // is asked and the list examined below holds only those of the second packing.
    packing.pack();
    if (!scenario.earlierDataFile) packing.system.deleteFile(packing.path("setup.pak"));
    // Ten bytes replace ten others, so the sizes and with them setup.info stay the same, while
    // setup.pak has to change. An old data file left in place would be noticed.
    packing.system.addFile(source("app.exe"), "ABCDEFGHIJ");
    const std::string machineBefore = packing.system.dumpFiles();
    const auto dataBefore = packing.file("setup.pak");
    packing.ui.yesNoAnswers = scenario.answers;

    packing.pack();

    Lines questions;
    for (const Question& question : packing.ui.questions) questions.push_back(question.text);
    EXPECT_EQ(questions, scenario.questions);
    if (scenario.answers.back()) {
      EXPECT_TRUE(packing.ui.errors.empty());
      EXPECT_EQ(packing.file("setup.pak"), "ABCDEFGHIJabcde");
      EXPECT_EQ(packing.setupInfo(), example::setupInfo("Нет"));
      EXPECT_EQ(packing.listing(), packing.listingOf({"setup.exe", "setup.info", "setup.pak"}));
    } else {
      EXPECT_EQ(packing.ui.errors, Lines{kAborted});
      // The dump compares which files there are. The content of the data file is compared
      // separately on the next line, since a replaced file would have the same name.
      EXPECT_EQ(packing.system.dumpFiles(), machineBefore);
      EXPECT_EQ(packing.file("setup.pak"), dataBefore);
    }
  }
}

// --- Files that cannot be packed ---------------------------------------------------------------

TEST(Packing, MissingOrUnreadableFileIsSkippedOrAbortsThePackage) {
  struct Case {
    const char* name;
    bool missing;  // else it cannot be opened
    bool goOn;
  };
  const Case cases[] = {{"missing, skipped", true, true},
                        {"missing, aborted", true, false},
                        {"unreadable, skipped", false, true},
                        {"unreadable, aborted", false, false}};
  const std::string brokenFile = source("Справка.txt");
  for (const Case& scenario : cases) {
    SCOPED_TRACE(scenario.name);
    Packing packing;
    example::build(packing.editor, packing.system, kSources, "Нет");
    // Puts a description and the data "old data" into the folder, which leads to the two questions
    // answered first below.
    packing.addEarlierPackage();
    if (scenario.missing) {
      packing.system.deleteFile(brokenFile);
    } else {
      // The file is still listed on the machine and only refuses to open, so the question says
      // that it is unavailable rather than not found.
      packing.system.failOn(Operation::OpenForReading, brokenFile);
    }
    // The first two answers allow the earlier data and description to be replaced; the third
    // decides about the broken file.
    packing.ui.yesNoAnswers = {true, true, scenario.goOn};

    packing.pack();

    const std::string question = "Файл " + brokenFile +
                                 (scenario.missing ? " не найден! Продолжить?"
                                                   : " недоступен! Продолжить?");
    // Makes sure that the broken file's question was asked at all before the last one is compared.
    ASSERT_EQ(packing.ui.questions.size(), 3u);
    EXPECT_EQ(packing.ui.questions.back(), (Question{question, kConfirmation}));
    if (scenario.goOn) {
      std::string expected = example::setupInfo("Нет");
      const std::string record = "[Name]=Моя компания\\Мой продукт\\Справка.txt\r\n[Size]=5\r\n";
      expected.erase(expected.find(record), record.size());
      // "[summsize]=15" is 13 characters long. The total goes down by the five bytes of the
      // skipped file: a skipped file must leave no record and must not count.
      expected.replace(expected.find("[summsize]=15"), 13, "[summsize]=10");
      EXPECT_EQ(packing.setupInfo(), expected);
      EXPECT_EQ(packing.file("setup.pak"), "0123456789");
      // The titles are those of a complete packing: a skipped entry still advances the progress.
      EXPECT_EQ(packing.ui.titles, example::progressTitles(ScriptedPackUi::kMainWindowTitle));
      EXPECT_TRUE(packing.ui.errors.empty());
    } else {
      // The earlier data survives because the new data grows under another name until the end. The
      // earlier description does not: it was already overwritten, and the unfinished one is
      // deleted.
      EXPECT_EQ(packing.listing(), packing.listingOf({"setup.pak"}));
      EXPECT_EQ(packing.file("setup.pak"), "old data");
      // The message appears while the packing window is still open, and the window closes after
      // it.
      EXPECT_EQ(packing.ui.events,
                (Lines{"create", "show", "error: Прервано пользователем!", "close"}));
    }
  }
}

TEST(Packing, ReadOrWriteFailureWhileCopyingLeavesNoHalfPackage) {
  struct Case {
    const char* name;
    std::function<void(MemorySystem&)> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"a source that fails to read",
       [](MemorySystem& system) { system.failOn(Operation::ReadBytes, source("Справка.txt")); },
       "Не удалось прочитать файл «C:\\Исходники\\Справка.txt»"},
      {"a disk that fills up in the middle of a file",
       [](MemorySystem& system) { system.setFreeSpace('D', 100 * 1024); },
       "Не удалось записать файл «D:\\Пакет\\setup.pak.temp»"},
      {"a description that fails to write",
       [](MemorySystem& system) { system.failOn(Operation::WriteBytes, "D:\\Пакет\\setup.info"); },
       "Не удалось записать файл «D:\\Пакет\\setup.info»"},
  };
  for (const Case& scenario : cases) {
    SCOPED_TRACE(scenario.name);
    Packing packing;
    // One gigabyte, far more than the package needs, so only the case that lowers the free space
    // runs out of it. The package has a drive of its own because the limit applies to a whole
    // drive.
    packing.system.addDrive('D', std::int64_t{1} << 30);
    packing.folder = "D:\\Пакет";
    example::build(packing.editor, packing.system, kSources, "Нет");
    packing.system.addFile(source("large.bin"), mixedBytes(300 * 1024));
    addEntry(packing.project().folderAt(2), source("large.bin"));
    packing.addEarlierPackage();
    // Runs after the sources and the earlier package are written; otherwise the failures would hit
    // the preparation of the test instead of the packing.
    scenario.arrange(packing.system);
    packing.ui.yesNoAnswers = {true, true};

    packing.pack();

    EXPECT_EQ(packing.ui.errors, Lines{scenario.message});
    // The temporary file and the new description are both gone, whichever of them the error came
    // from, and the earlier data keeps its name and content.
    EXPECT_EQ(packing.listing(), packing.listingOf({"setup.pak"}));
    EXPECT_EQ(packing.file("setup.pak"), "old data");
    ASSERT_GE(packing.ui.events.size(), 2u);
    EXPECT_EQ(packing.ui.events.back(), "close");
    // The text about compression, which a packing that succeeds shows even without compression, is
    // not reached by any of these failures.
    EXPECT_TRUE(packing.ui.packingTexts.empty());
  }
}

TEST(Packing, PackageFilesThatCannotBeCreatedAreReported) {
  struct Case {
    const char* file;
    std::string message;
  };
  // The first message speaks of setup.pak although the file that cannot be created is the
  // temporary one: the user is told the name known from the package.
  const Case cases[] = {
      {"setup.pak.temp",
       "Не удается создать файл setup.pak, возможно у вас нет прав на запись в сохраняемый "
       "каталог"},
      {"setup.info",
       "Не удается создать файл setup.info, возможно у вас нет прав на запись в сохраняемый "
       "каталог"},
  };
  for (const Case& scenario : cases) {
    SCOPED_TRACE(scenario.file);
    Packing packing;
    example::build(packing.editor, packing.system, kSources, "Нет");
    // The folder has to exist beforehand for the path to fail at opening the file and not at
    // creating the folder.
    packing.system.addFolder(kPackage);
    packing.system.failOn(Operation::OpenForWriting, packing.path(scenario.file));

    packing.pack();

    // There is no "show" between the events: the window is created, but the error comes before it
    // is made visible.
    EXPECT_EQ(packing.ui.events, (Lines{"create", "error: " + scenario.message, "close"}));
    // Only the folder's own line is left. When setup.info is the one that fails, the data file
    // already begun has to be removed as well.
    EXPECT_EQ(packing.listing(), std::string(kPackage) + "\\\n");
  }
}

TEST(Packing, StoredDataThatCannotTakeItsNameLeavesNoHalfPackage) {
  Packing packing;
  example::build(packing.editor, packing.system, kSources, "Нет");
  packing.addEarlierPackage();
  // The data and the description are complete by now, and only the last step fails. The
  // description must still go, because the setup.pak that remains beside it is the earlier one.
  packing.system.failOn(Operation::MoveFile, packing.path("setup.pak.temp"));
  packing.ui.yesNoAnswers = {true, true};

  packing.pack();

  EXPECT_EQ(packing.ui.errors, Lines{"Не удалось переименовать файл «C:\\Пакет\\setup.pak.temp» в "
                                     "«C:\\Пакет\\setup.pak»"});
  EXPECT_EQ(packing.listing(), packing.listingOf({"setup.pak"}));
  EXPECT_EQ(packing.file("setup.pak"), "old data");
}

// A compression that fails gives up the package like a stored one that cannot take its name: the
// new "setup.info" never stays beside an earlier "setup.pak" that does not match it.
TEST(Packing, FailedCompressionLeavesNoMixedPackage) {
  struct Case {
    const char* name;
    std::function<void(Packing&)> arrange;
    Lines errorsWithoutOwner;
    Lines errors;
  };
  const Case cases[] = {
      {"the compressed data cannot be written",
       [](Packing& packing) {
         // Compressed data is written under the name "setup.pak.new" and takes the final name when
         // it is complete, so a failed write cannot damage the earlier file.
         packing.system.failOn(Operation::WriteBytes, packing.path("setup.pak.new"));
       },
       {},
       {"Не удалось записать файл «C:\\Пакет\\setup.pak.new»"}},
      {"the compressed data cannot take its name",
       [](Packing& packing) {
         // The failure comes at the latest possible moment, with the whole stream written;
         // "setup.pak.new" has to be deleted then, as the listing below requires.
         packing.system.failOn(Operation::MoveFile, packing.path("setup.pak.new"));
       },
       {},
       {"Не удалось переименовать файл «C:\\Пакет\\setup.pak.new» в «C:\\Пакет\\setup.pak»"}},
  };
  for (const Case& scenario : cases) {
    SCOPED_TRACE(scenario.name);
    Packing packing;
    example::build(packing.editor, packing.system, kSources, "Максимум");
    packing.system.addFile(source("large.bin"), mixedBytes(600 * 1024));
    addEntry(packing.project().folderAt(2), source("large.bin"));
    packing.addEarlierPackage();
    scenario.arrange(packing);
    // Two answers for the earlier data and description. The failure itself asks nothing, it only
    // reports.
    packing.ui.yesNoAnswers = {true, true};

    packing.pack();

    // Messages shown without an owner window are recorded apart from the others; both failures
    // must be reported over the packing window.
    EXPECT_EQ(packing.ui.errorsWithoutOwner, scenario.errorsWithoutOwner);
    EXPECT_EQ(packing.ui.errors, scenario.errors);
    EXPECT_EQ(packing.listing(), packing.listingOf({"setup.pak"}));
    EXPECT_EQ(packing.file("setup.pak"), "old data");
  }
}

TEST(Packing, UltraGivesOneXzStreamAndTheExtendedFormat) {
  Packing packing;
  example::build(packing.editor, packing.system, kSources, "Ультра");
  const std::string large = mixedBytes(700 * 1024);
  packing.system.addFile(source("large.bin"), large);
  addEntry(packing.project().folderAt(2), source("large.bin"));

  packing.pack();

  EXPECT_TRUE(packing.ui.errors.empty());
  EXPECT_TRUE(packing.ui.errorsWithoutOwner.empty());
  std::string expectedInfo = example::setupInfo("Ультра");
  // This level raises the version in the first line, so that the description names the format its
  // data needs. Only the text of that length is replaced; the line break after it stays.
  expectedInfo.replace(0, std::string_view("[version]=Quillmaker 1.2.2").size(), "[version]=Quillmaker 1.3.0");
  const std::string records = "[Name]=Моя компания\\Мой продукт\\large.bin\r\n[Size]=" + std::to_string(large.size()) + "\r\n";
  const std::string totalLine = "[summsize]=15";
  // large.bin is the last file entry of the project, so its record goes directly before the total.
  expectedInfo.insert(expectedInfo.find(totalLine), records);
  // 700 KB are 716800 bytes, which makes the total 716815.
  expectedInfo.replace(expectedInfo.find(totalLine), totalLine.size(), "[summsize]=" + std::to_string(15 + large.size()));
  EXPECT_EQ(packing.setupInfo(), expectedInfo);
  const std::string stream = packing.file("setup.pak").value_or("");
  // The xz signature ends with a zero byte, so the length is given explicitly; without it the view
  // would stop before that byte. The literal is in two parts because the 7 would otherwise be read
  // as another hex digit of the first character.
  EXPECT_TRUE(stream.starts_with(std::string_view("\xFD" "7zXZ\0", 6)));
  EXPECT_EQ(decodeXz(stream), std::string(example::kData) + large);
  EXPECT_EQ(packing.listing(), packing.listingOf({"setup.exe", "setup.info", "setup.pak"}));
}

// Files of equal content, wherever they lie, are stored once: each later one is a record that
// names the earlier one's bytes. Equal sizes alone, and empty files, change nothing.
TEST(Packing, DuplicateFilesAreStoredOnce) {
  // Repeats are found before compression and do not depend on it, so the records must be the same
  // at each level and only the form of the data differs.
  for (const char* level : {"Нет", "Минимум", "Ультра"}) {
    SCOPED_TRACE(level);
    Packing packing;
    Project& project = packing.project();
    packing.settings()[Setting::Flags] = package::flagsText({Flag::WindowsXp});
    packing.settings()[Setting::Compression] = level;
    Node& company = project.folderAt(1);
    Node& product = project.folderAt(2);
    Node& documents = project.folderTree.addLastChild(product, "Документы");
    const std::pair<Node*, std::pair<std::string, std::string>> files[] = {
        {&company, {"a.dll", "the same bytes"}},
        {&company, {"пусто.txt", ""}},
        {&product, {"b.txt", "other"}},
        {&product, {"c.dll", "the same bytez"}},  // the size of a.dll, another content
        {&documents, {"a.dll", "the same bytes"}},
        {&documents, {"пусто2.txt", ""}},
        {&documents, {"b.txt", "other"}}};
    // Each source has a name of its own; the folder it goes to names the installed file.
    const auto sourceOf = [&files](std::size_t index) { return source(std::to_string(index) + "-" + files[index].second.first); };
    for (std::size_t index = 0; index < std::size(files); ++index) {
      // Each source is marked read-only, repeats included, for the check at the end of the test.
      packing.system.addFile(sourceOf(index), files[index].second.second, {.readOnly = true});
      addEntry(*files[index].first, sourceOf(index));
    }

    packing.pack();

    EXPECT_TRUE(packing.ui.errors.empty());
    const std::string info = packing.setupInfo().value_or("");
    // Repeats raise the version even without compression, where a project without them keeps
    // 1.2.2: a description with "[Same]" lines belongs to the extended format.
    EXPECT_TRUE(info.starts_with("[version]=Quillmaker 1.3.0\r\n"));
    const std::size_t records = info.find("[filesinfo]");
    ASSERT_NE(records, std::string::npos);
    // A repeat is written as size@offset within the uncompressed data. a.dll takes bytes 0 to 13,
    // so its repeat is 14@0; the empty file takes none, so b.txt starts at 14 and its repeat is
    // 5@14. The total counts stored bytes only: 14 + 0 + 5 + 14 = 33. Empty files have nothing to
    // share and keep "[Size]=0".
    EXPECT_EQ(info.substr(records), example::lines({"[filesinfo]",
                                                    "[Name]=Моя компания\\0-a.dll",
                                                    "[Size]=14",
                                                    "[Name]=Моя компания\\1-пусто.txt",
                                                    "[Size]=0",
                                                    "[Name]=Моя компания\\Мой продукт\\2-b.txt",
                                                    "[Size]=5",
                                                    "[Name]=Моя компания\\Мой продукт\\3-c.dll",
                                                    "[Size]=14",
                                                    "[Name]=Моя компания\\Мой продукт\\Документы\\4-a.dll",
                                                    "[Same]=14@0",
                                                    "[Name]=Моя компания\\Мой продукт\\Документы\\5-пусто2.txt",
                                                    "[Size]=0",
                                                    "[Name]=Моя компания\\Мой продукт\\Документы\\6-b.txt",
                                                    "[Same]=5@14",
                                                    "[summsize]=33",
                                                    "[reginfo]"}));
    // Three contents for seven entries; c.dll is stored in full at offset 19, since it has only
    // its size in common with a.dll.
    const std::string data = "the same bytesotherthe same bytez";
    const std::string stored = packing.file("setup.pak").value_or("");
    if (std::string(level) == "Нет") {
      EXPECT_EQ(stored, data);
    } else if (std::string(level) == "Ультра") {
      EXPECT_EQ(decodeXz(stored), data);
    } else {
      EXPECT_EQ(inflateStream(stored), data);
    }
    // Repeats are sources like any other: the read-only mark comes off them too.
    for (std::size_t index = 0; index < std::size(files); ++index) {
      EXPECT_EQ(packing.system.attributes(sourceOf(index)), FileAttributes{}) << sourceOf(index);
    }
  }
}

// A repeat is written only of the content its first file went into the data with: a first file
// that is skipped, or changes between the search and its packing, leaves the later one packed
// as any other.
TEST(Packing, DuplicateOfAFileThatWasNotPackedAsFoundIsPackedItself) {
  for (const bool skipped : {true, false}) {
    SCOPED_TRACE(skipped ? "first skipped" : "first changed");
    Packing packing;
    packing.settings()[Setting::Flags] = package::flagsText({Flag::WindowsXp});
    packing.settings()[Setting::Compression] = "Нет";
    Node& product = packing.project().folderAt(2);
    packing.system.addFile(source("1.txt"), "twin!");
    packing.system.addFile(source("2.txt"), "twin!");
    addEntry(product, source("1.txt"));
    addEntry(product, source("2.txt"));
    if (skipped) {
      // The file exists but does not open, so it can neither be compared in the search nor be
      // packed.
      packing.system.failOn(Operation::OpenForReading, source("1.txt"));
      packing.ui.yesNoAnswers = {true};  // "недоступен! Продолжить?": Yes
    } else {
      // The first read of the search has happened when the first window message is processed.
      packing.ui.onPendingMessages = [&] {
        // The new content is as long as the old one, so a check of the size would not notice the
        // change. The condition makes the replacement happen once, however often messages are
        // processed.
        if (packing.system.fileContent(source("1.txt")) == "twin!") packing.system.addFile(source("1.txt"), "other");
      };
    }

    packing.pack();

    const std::string info = packing.setupInfo().value_or("");
    EXPECT_EQ(info.find("[Same]="), std::string::npos) << info;
    // With the first file skipped, the data is the second one's content alone. With the first
    // changed, both are stored: "other" as it was when packed, then "twin!", which no longer has a
    // match.
    EXPECT_EQ(packing.file("setup.pak"), skipped ? "twin!" : "othertwin!");
  }
}

// A level this version does not know is never packed as another: nothing is asked or written.
TEST(Packing, UnknownCompressionLevelIsRefused) {
  Packing packing;
  example::build(packing.editor, packing.system, kSources, "Гипер");

  // No folder answer is scripted, since the refusal must come before the browser would open.
  packProject(packing.editor, packing.ui, packing.system, kEditorFolder);

  EXPECT_EQ(packing.ui.errors,
            Lines{"Проект указывает уровень сжатия «Гипер», которого эта версия Quillmaker не знает"});
  EXPECT_TRUE(packing.ui.folderBrowsers.empty());
  // The unknown name stays in the project. Replacing it with a known level would silently change
  // what the author chose once the project is saved.
  EXPECT_EQ(packing.settings()[Setting::Compression], "Гипер");
  EXPECT_FALSE(packing.system.folderExists(kPackage));
}

TEST(Packing, SetupProgramThatCannotBeCopiedIsReportedAndPackingGoesOn) {
  struct Case {
    const char* name;
    std::function<void(Packing&)> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"missing beside the editor",
       [](Packing& packing) { packing.system.deleteFile("C:\\Quillmaker\\setup.exe"); },
       "Файл \"Setup.exe\" не найден в папке программы (C:\\Quillmaker\\), поэтому он не может "
       "быть скопирован в конечную папку"},
      {"copy refused",
       [](Packing& packing) {
         // The failure is tied to the destination here: the program exists and only its copy into
         // the package is refused.
         packing.system.failOn(Operation::CopyFile, packing.path("setup.exe"));
       },
       "Файл \"Setup.exe\" невозможно скопировать в конечную папку, попробуйте сделать это "
       "вручную"},
  };
  for (const Case& scenario : cases) {
    SCOPED_TRACE(scenario.name);
    Packing packing;
    example::build(packing.editor, packing.system, kSources, "Нет");
    scenario.arrange(packing);

    packing.pack();

    EXPECT_EQ(packing.ui.errors, Lines{scenario.message});
    // The description and the data stay, so the user can add the program by hand as the message
    // suggests. The command line treats the same failure as a failed package.
    EXPECT_EQ(packing.listing(), packing.listingOf({"setup.info", "setup.pak"}));
    EXPECT_EQ(packing.file("setup.pak"), example::kData);
  }
}

TEST(Packing, TemporaryFileLeftBehindIsEmptiedAndRemoved) {
  Packing packing;
  example::build(packing.editor, packing.system, kSources, "Нет");
  // Hidden, like the temporary file that packing itself creates, as if an earlier packing had been
  // cut short.
  packing.system.addFile(packing.path("setup.pak.temp"), "left behind", {.hidden = true});

  packing.pack();

  EXPECT_TRUE(packing.ui.errors.empty());
  // The old bytes "left behind" must not stand before or after the new data: the file is emptied
  // when it is opened, not appended to.
  EXPECT_EQ(packing.file("setup.pak"), example::kData);
  EXPECT_EQ(packing.listing(), packing.listingOf({"setup.exe", "setup.info", "setup.pak"}));
}

}  // namespace
}  // namespace qm::editor::packager
