/*
 * Checks how two editor tabs are written to and read from the installation settings, and how memo
 * text gets its line ends. The store tests fill a fields object, call the store function and
 * compare the settings; the load tests go the other way. Storing drops options that lack their
 * path and paths that lack their tick, while loading shows a path only when its flag is present.
 * Round trips tie the two directions together. Each test builds its own settings and fields, so
 * the tests need no order.
 */
#include "editor/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qm::editor {
namespace {

using package::flagNumber;
using package::settingNumber;

// A lone CR or LF becomes CRLF and a missing final line end is added, but empty text stays empty.
// Text that is already in this form comes back unchanged, so "a\r\nb\r\n" does not grow, and a
// blank line in the middle is kept.
TEST(MemoText, EndsEveryLineWithCrLf) {
  struct Case {
    const char* value;
    const char* memo;
  };
  for (const Case& row : {Case{"", ""}, Case{"a", "a\r\n"}, Case{"a\r\nb\r\n", "a\r\nb\r\n"},
                          Case{"\r\n", "\r\n"}, Case{"a\nb", "a\r\nb\r\n"},
                          Case{"a\rb\r\n", "a\r\nb\r\n"}, Case{"a\r\n\r\nc", "a\r\n\r\nc\r\n"}}) {
    // PrintToString escapes control characters, so the trace shows \r and \n instead of breaking
    // the output.
    SCOPED_TRACE(::testing::PrintToString(std::string(row.value)));
    EXPECT_EQ(memoText(row.value), row.memo);
  }
}

// --- Description tab -------------------------------------------------------------------------

TEST(DescriptionTab, StoresEachFieldIntoItsOwnSettingAndLeavesTheRest) {
  InstallationSettings settings;
  // Compression and Flags belong to the Properties tab. They are set beforehand to prove that
  // storing this tab does not touch them.
  settings[Setting::Compression] = "Среднее";
  settings[Setting::Flags] = ".1.";
  // The values are given by position, so they depend on the declaration order of
  // DescriptionFields. All seven differ, which makes a swap of two fields show up below.
  const DescriptionFields fields{"Vendor",        "Program",       "1.0", "C:\\Apps",
                                 "Licence\r\n",   "Description\r\n", "http://example.com"};
  storeDescriptionTab(fields, settings);
  EXPECT_EQ(settings[Setting::Vendor], "Vendor");
  EXPECT_EQ(settings[Setting::ProgramName], "Program");
  EXPECT_EQ(settings[Setting::ProgramVersion], "1.0");
  EXPECT_EQ(settings[Setting::DefaultInstallFolder], "C:\\Apps");
  EXPECT_EQ(settings[Setting::Licence], "Licence\r\n");
  EXPECT_EQ(settings[Setting::Description], "Description\r\n");
  EXPECT_EQ(settings[Setting::WebSite], "http://example.com");
  EXPECT_EQ(settings[Setting::Compression], "Среднее");
  EXPECT_EQ(settings[Setting::Flags], ".1.");

  // The round trip is exact only because both memo texts already end in CRLF; loading would add a
  // line end to "Licence" and the comparison would fail.
  DescriptionFields shown;
  loadDescriptionTab(settings, shown);
  EXPECT_EQ(shown, fields);
}

TEST(DescriptionTab, MemosShowTheirSettingsAsLines) {
  InstallationSettings settings;
  settings[Setting::Licence] = "one\r\ntwo";
  DescriptionFields shown;
  // The Description setting is never set, so loading has to replace this text with an empty one
  // instead of skipping the field.
  shown.description = "left over";
  loadDescriptionTab(settings, shown);
  EXPECT_EQ(shown.licence, "one\r\ntwo\r\n");
  EXPECT_EQ(shown.description, "");
}

// --- Properties tab --------------------------------------------------------------------------

// The settings of the Properties tab, 8 to 15.
constexpr std::array<Setting, 8> kPropertiesSettings = {
    Setting::Compression,       Setting::Flags, Setting::ProgramToStart,
    Setting::UninstallFolder,   Setting::UninstallShortcutFolder,
    Setting::FullScreenPicture, Setting::Music, Setting::SetupWindowPicture};

// One row of the store table: fill changes a freshly built PropertiesFields, and the expected
// texts stand in the order of kPropertiesSettings, starting with the level name and the flags. A
// row that leaves compressionIndex alone expects "Нет", the name at index 0.
struct StoreCase {
  const char* what;
  std::function<void(PropertiesFields&)> fill;
  std::array<const char*, 8> settings8To15;
};

TEST(PropertiesTab, StoresTheLevelAndOnlyTheOptionsThatCanTakeEffect) {
  const StoreCase cases[] = {
      {"nothing ticked, no level shown",
       [](PropertiesFields& fields) { fields.compressionIndex = -1; },
       {"", "", "", "", "", "", "", ""}},
      {"XP, Vista and music with a file",
       [](PropertiesFields& fields) {
         // Index 3 picks "Максимум". Each flag is written as its number between two dots, so a
         // search for ".1." does not match inside ".10.".
         fields.compressionIndex = 3;
         fields.box(Flag::WindowsXp) = true;
         fields.box(Flag::WindowsVista) = true;
         fields.box(Flag::Music) = true;
         fields.music = "C:\\m.mp3";
       },
       {"Максимум", ".1..4..10.", "", "", "", "", "C:\\m.mp3", ""}},
      {"the newer systems stand after the options",
       [](PropertiesFields& fields) {
         // The boxes are ticked in another order than they are stored: the text is sorted by flag
         // number and gives 8, 12, 16.
         fields.compressionIndex = 0;
         fields.box(Flag::Windows11) = true;
         fields.box(Flag::Windows7) = true;
         fields.box(Flag::ConfirmRunProgram) = true;
       },
       {"Нет", ".8..12..16.", "", "", "", "", "", ""}},
      {"every option with every path",
       [](PropertiesFields& fields) {
         fields.compressionIndex = 1;
         // Every box is ticked and every path below is filled, so no flag is dropped and all of 1
         // to 17 appear.
         fields.checkBoxes.fill(true);
         fields.programToStart = "A\\run.exe";
         fields.uninstallFolder = "A\\";
         fields.uninstallShortcutFolder = "%Start Menu%\\A\\";
         fields.fullScreenPicture = "C:\\full.bmp";
         fields.music = "C:\\m.wav";
         fields.setupWindowPicture = "C:\\setup.jpg";
       },
       {"Минимум", ".1..2..3..4..5..6..7..8..9..10..11..12..13..14..15..16..17.", "A\\run.exe", "A\\",
        "%Start Menu%\\A\\", "C:\\full.bmp", "C:\\m.wav", "C:\\setup.jpg"}},
      {"ticked options whose paths are empty",
       [](PropertiesFields& fields) {
         // RunProgram, FullScreenPicture and Uninstall are dropped because their paths are empty.
         // ConfirmRunProgram has no path of its own and stays as ".8.", even though RunProgram is
         // gone. The shortcut folder goes too, since it counts only together with Uninstall.
         fields.compressionIndex = 0;
         fields.box(Flag::RunProgram) = true;
         fields.box(Flag::ConfirmRunProgram) = true;
         fields.box(Flag::FullScreenPicture) = true;
         fields.box(Flag::Uninstall) = true;
         fields.uninstallShortcutFolder = "%Start Menu%\\";
       },
       {"Нет", ".8.", "", "", "", "", "", ""}},
      {"unticked options whose fields still show paths",
       [](PropertiesFields& fields) {
         // The tick decides, not the text: a path left in an unticked field is stored as empty.
         fields.compressionIndex = 2;
         fields.programToStart = "A\\run.exe";
         fields.uninstallFolder = "A\\";
         fields.music = "C:\\m.wav";
         fields.setupWindowPicture = "C:\\setup.jpg";
       },
       {"Среднее", "", "", "", "", "", "", ""}},
      {"uninstall without a shortcut folder",
       [](PropertiesFields& fields) {
         // Uninstall depends on its own folder only, so flag 3 is kept while the shortcut folder
         // is empty.
         fields.box(Flag::Uninstall) = true;
         fields.uninstallFolder = "A\\";
       },
       {"Нет", ".3.", "", "A\\", "", "", "", ""}},
      {"one setup.exe", [](PropertiesFields& fields) { fields.box(Flag::OneFile) = true; },
       {"Нет", ".17.", "", "", "", "", "", ""}},
  };
  for (const StoreCase& row : cases) {
    SCOPED_TRACE(row.what);
    InstallationSettings settings;
    // A value that no row expects, so a setting that the store skips instead of emptying is
    // caught.
    for (const Setting setting : kPropertiesSettings) settings[setting] = "stale";
    settings[Setting::Vendor] = "kept";
    PropertiesFields fields;
    row.fill(fields);
    storePropertiesTab(fields, settings);
    for (std::size_t place = 0; place < kPropertiesSettings.size(); ++place) {
      const Setting setting = kPropertiesSettings[place];
      EXPECT_EQ(settings[setting], row.settings8To15[place]) << "setting " << settingNumber(setting);
    }
    EXPECT_EQ(settings[Setting::Vendor], "kept");
  }
}

// The level is looked up as a part of the text, so "(Среднее)" gives 2. When several names occur,
// the last one in the level list wins, not the last in the text: "МинимумНет" holds names 0 and 1
// and gives 1. With no match the selection stays, even at -1.
TEST(PropertiesTab, ShowsTheLastLevelNameFoundOrKeepsTheSelection) {
  struct Case {
    const char* level;
    int before;
    int after;
  };
  for (const Case& row : {Case{"Максимум", 0, 3}, Case{"Нет", 2, 0}, Case{"", 1, 1},
                          Case{"", -1, -1}, Case{"Unknown", 2, 2}, Case{"(Среднее)", 0, 2},
                          Case{"МинимумНет", 3, 1}, Case{"Ультра", 0, 4}}) {
    SCOPED_TRACE(row.level);
    InstallationSettings settings;
    settings[Setting::Compression] = row.level;
    PropertiesFields fields;
    fields.compressionIndex = row.before;
    loadPropertiesTab(settings, fields);
    EXPECT_EQ(fields.compressionIndex, row.after);
  }
}

TEST(PropertiesTab, ShowsTheFlagsAsBoxesAndOnlyTheirPaths) {
  InstallationSettings settings;
  settings[Setting::Flags] = package::flagsText({Flag::Uninstall, Flag::RunProgram, Flag::Music});
  settings[Setting::ProgramToStart] = "A\\run.exe";
  settings[Setting::UninstallFolder] = "A\\";
  settings[Setting::UninstallShortcutFolder] = "%Start Menu%\\A\\";
  settings[Setting::FullScreenPicture] = "C:\\full.bmp";  // flag 9 absent: not shown
  settings[Setting::Music] = "C:\\m.wav";
  settings[Setting::SetupWindowPicture] = "C:\\setup.jpg";  // flag 11 absent: not shown
  PropertiesFields fields;
  // Leftovers of an earlier display: the tick has to go because its flag is absent, and both
  // picture paths have to be emptied.
  fields.box(Flag::WindowsXp) = true;
  fields.fullScreenPicture = "C:\\old.bmp";
  fields.setupWindowPicture = "C:\\old.jpg";

  EXPECT_TRUE(loadPropertiesTab(settings, fields));

  // Going through all flags also catches a box ticked by mistake, not only a missing one.
  for (const Flag flag : package::kAllFlags) {
    EXPECT_EQ(fields.box(flag), flag == Flag::Uninstall || flag == Flag::RunProgram || flag == Flag::Music)
        << flagNumber(flag);
  }
  EXPECT_EQ(fields.programToStart, "A\\run.exe");
  EXPECT_EQ(fields.uninstallFolder, "A\\");
  EXPECT_EQ(fields.uninstallShortcutFolder, "%Start Menu%\\A\\");
  EXPECT_EQ(fields.fullScreenPicture, "");
  EXPECT_EQ(fields.music, "C:\\m.wav");
  EXPECT_EQ(fields.setupWindowPicture, "");
}

// The first load ticks one box and returns true; the second finds that box already ticked and
// returns false.
TEST(PropertiesTab, ReportsWhetherAnyBoxChangedState) {
  InstallationSettings settings;
  settings[Setting::Flags] = package::flagsText({Flag::ConfirmDesktopShortcuts});
  PropertiesFields fields;
  fields.programToStart = "shown but unticked";
  EXPECT_TRUE(loadPropertiesTab(settings, fields));
  // Same flags again: every box already shows its state, only the fields are refreshed.
  EXPECT_FALSE(loadPropertiesTab(settings, fields));
  EXPECT_EQ(fields.programToStart, "");
}

TEST(PropertiesTab, ShowingWhatWasStoredGivesTheSameFields) {
  PropertiesFields fields;
  // Each ticked option that needs a path has one, so storing drops nothing. Otherwise the fields
  // could not come back equal.
  fields.compressionIndex = 2;
  fields.box(Flag::WindowsServer2003) = true;
  fields.box(Flag::Uninstall) = true;
  fields.uninstallFolder = "A\\";
  fields.box(Flag::ConfirmDesktopShortcuts) = true;
  fields.box(Flag::SetupWindowPicture) = true;
  fields.setupWindowPicture = "C:\\setup.bmp";
  InstallationSettings settings;
  storePropertiesTab(fields, settings);

  PropertiesFields shown;
  // Differs from the stored level, so the final comparison proves that loading sets the index.
  shown.compressionIndex = -1;
  loadPropertiesTab(settings, shown);
  EXPECT_EQ(shown, fields);
}

TEST(PropertiesTab, RunProgramTickedWithoutAProgramComesBackUnticked) {
  PropertiesFields fields;
  fields.box(Flag::RunProgram) = true;
  InstallationSettings settings;
  storePropertiesTab(fields, settings);
  EXPECT_EQ(settings[Setting::Flags], "");
  EXPECT_EQ(settings[Setting::ProgramToStart], "");

  // The same fields object is loaded again on purpose: its box is still ticked while the flag is
  // gone, so the change of state returns true.
  EXPECT_TRUE(loadPropertiesTab(settings, fields));
  EXPECT_FALSE(fields.box(Flag::RunProgram));
  EXPECT_EQ(fields.programToStart, "");
}

}  // namespace
}  // namespace qm::editor
