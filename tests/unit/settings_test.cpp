#include "editor/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>

namespace qm::editor {
namespace {

TEST(Settings, AreNumberedOneToFifteenAndResetToTheDefaultFolderAlone) {
  Settings settings;
  for (int number = 1; number <= kSettingCount; ++number) {
    EXPECT_EQ(settings[number], number == 4 ? "%Windows Disk%\\Program Files" : "") << number;
    settings[number] = "value " + std::to_string(number);
  }
  EXPECT_THROW(settings[0], std::out_of_range);
  EXPECT_THROW(settings[16], std::out_of_range);
  settings.reset();
  EXPECT_EQ(settings, Settings());
}

TEST(FlagTokens, AreFoundOnlyAsWholeTokens) {
  struct Case {
    const char* flags;
    std::set<int> present;
  };
  for (const Case& row : {Case{"", {}}, Case{".1..4..10.", {1, 4, 10}}, Case{".10.", {10}},
                          Case{".11.", {11}}, Case{".1..11.", {1, 11}}, Case{"..", {}},
                          Case{".2..3..5..6..7..8..9.", {2, 3, 5, 6, 7, 8, 9}}}) {
    SCOPED_TRACE(row.flags);
    for (int number = 1; number <= flag::kCount; ++number) {
      EXPECT_EQ(hasFlag(row.flags, number), row.present.count(number) == 1) << number;
    }
  }
  EXPECT_EQ(flagToken(10), ".10.");
}

TEST(MemoText, EndsEveryLineWithCrLf) {
  struct Case {
    const char* value;
    const char* memo;
  };
  for (const Case& row : {Case{"", ""}, Case{"a", "a\r\n"}, Case{"a\r\nb\r\n", "a\r\nb\r\n"},
                          Case{"\r\n", "\r\n"}, Case{"a\nb", "a\r\nb\r\n"},
                          Case{"a\rb\r\n", "a\r\nb\r\n"}, Case{"a\r\n\r\nc", "a\r\n\r\nc\r\n"}}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.value)));
    EXPECT_EQ(memoText(row.value), row.memo);
  }
}

// --- Description tab -------------------------------------------------------------------------

TEST(DescriptionTab, StoresEachFieldIntoItsOwnSettingAndLeavesTheRest) {
  Settings settings;
  settings[8] = "Среднее";
  settings[9] = ".1.";
  const DescriptionFields fields{"Vendor",        "Program",       "1.0", "C:\\Apps",
                                 "Licence\r\n",   "Description\r\n", "http://example.com"};
  storeDescriptionTab(fields, settings);
  EXPECT_EQ(settings[1], "Vendor");
  EXPECT_EQ(settings[2], "Program");
  EXPECT_EQ(settings[3], "1.0");
  EXPECT_EQ(settings[4], "C:\\Apps");
  EXPECT_EQ(settings[5], "Licence\r\n");
  EXPECT_EQ(settings[6], "Description\r\n");
  EXPECT_EQ(settings[7], "http://example.com");
  EXPECT_EQ(settings[8], "Среднее");
  EXPECT_EQ(settings[9], ".1.");

  DescriptionFields shown;
  loadDescriptionTab(settings, shown);
  EXPECT_EQ(shown, fields);
}

TEST(DescriptionTab, MemosShowTheirSettingsAsLines) {
  Settings settings;
  settings[5] = "one\r\ntwo";
  DescriptionFields shown;
  shown.description = "left over";
  loadDescriptionTab(settings, shown);
  EXPECT_EQ(shown.licence, "one\r\ntwo\r\n");
  EXPECT_EQ(shown.description, "");
}

// --- Properties tab --------------------------------------------------------------------------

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
         fields.compressionIndex = 3;
         fields.box(flag::kWindowsXp) = true;
         fields.box(flag::kWindowsVista) = true;
         fields.box(flag::kMusic) = true;
         fields.music = "C:\\m.mp3";
       },
       {"Максимум", ".1..4..10.", "", "", "", "", "C:\\m.mp3", ""}},
      {"every option with every path",
       [](PropertiesFields& fields) {
         fields.compressionIndex = 1;
         fields.checkBoxes.fill(true);
         fields.programToStart = "A\\run.exe";
         fields.uninstallFolder = "A\\";
         fields.uninstallShortcutFolder = "%Start Menu%\\A\\";
         fields.fullScreenPicture = "C:\\full.bmp";
         fields.music = "C:\\m.wav";
         fields.setupWindowPicture = "C:\\setup.jpg";
       },
       {"Минимум", ".1..2..3..4..5..6..7..8..9..10..11.", "A\\run.exe", "A\\",
        "%Start Menu%\\A\\", "C:\\full.bmp", "C:\\m.wav", "C:\\setup.jpg"}},
      {"ticked options whose paths are empty",
       [](PropertiesFields& fields) {
         fields.compressionIndex = 0;
         fields.box(flag::kRunProgram) = true;
         fields.box(flag::kConfirmRunProgram) = true;
         fields.box(flag::kFullScreenPicture) = true;
         fields.box(flag::kUninstall) = true;
         fields.uninstallShortcutFolder = "%Start Menu%\\";
       },
       {"Нет", ".8.", "", "", "", "", "", ""}},
      {"unticked options whose fields still show paths",
       [](PropertiesFields& fields) {
         fields.compressionIndex = 2;
         fields.programToStart = "A\\run.exe";
         fields.uninstallFolder = "A\\";
         fields.music = "C:\\m.wav";
         fields.setupWindowPicture = "C:\\setup.jpg";
       },
       {"Среднее", "", "", "", "", "", "", ""}},
      {"uninstall without a shortcut folder",
       [](PropertiesFields& fields) {
         fields.box(flag::kUninstall) = true;
         fields.uninstallFolder = "A\\";
       },
       {"Нет", ".3.", "", "A\\", "", "", "", ""}},
  };
  for (const StoreCase& row : cases) {
    SCOPED_TRACE(row.what);
    Settings settings;
    for (int number = 8; number <= 15; ++number) settings[number] = "stale";
    settings[1] = "kept";
    PropertiesFields fields;
    row.fill(fields);
    storePropertiesTab(fields, settings);
    for (int number = 8; number <= 15; ++number) {
      EXPECT_EQ(settings[number], row.settings8To15[number - 8]) << "setting " << number;
    }
    EXPECT_EQ(settings[1], "kept");
  }
}

TEST(PropertiesTab, ShowsTheLastLevelNameFoundOrKeepsTheSelection) {
  struct Case {
    const char* level;
    int before;
    int after;
  };
  for (const Case& row : {Case{"Максимум", 0, 3}, Case{"Нет", 2, 0}, Case{"", 1, 1},
                          Case{"", -1, -1}, Case{"Unknown", 2, 2}, Case{"(Среднее)", 0, 2},
                          Case{"МинимумНет", 3, 1}}) {
    SCOPED_TRACE(row.level);
    Settings settings;
    settings[8] = row.level;
    PropertiesFields fields;
    fields.compressionIndex = row.before;
    loadPropertiesTab(settings, fields);
    EXPECT_EQ(fields.compressionIndex, row.after);
  }
}

TEST(PropertiesTab, ShowsTheFlagsAsBoxesAndOnlyTheirPaths) {
  Settings settings;
  settings[9] = ".3..7..10.";
  settings[10] = "A\\run.exe";
  settings[11] = "A\\";
  settings[12] = "%Start Menu%\\A\\";
  settings[13] = "C:\\full.bmp";  // flag 9 absent: not shown
  settings[14] = "C:\\m.wav";
  settings[15] = "C:\\setup.jpg";  // flag 11 absent: not shown
  PropertiesFields fields;
  fields.box(flag::kWindowsXp) = true;
  fields.fullScreenPicture = "C:\\old.bmp";
  fields.setupWindowPicture = "C:\\old.jpg";

  EXPECT_TRUE(loadPropertiesTab(settings, fields));

  for (int number = 1; number <= flag::kCount; ++number) {
    EXPECT_EQ(fields.box(number), number == 3 || number == 7 || number == 10) << number;
  }
  EXPECT_EQ(fields.programToStart, "A\\run.exe");
  EXPECT_EQ(fields.uninstallFolder, "A\\");
  EXPECT_EQ(fields.uninstallShortcutFolder, "%Start Menu%\\A\\");
  EXPECT_EQ(fields.fullScreenPicture, "");
  EXPECT_EQ(fields.music, "C:\\m.wav");
  EXPECT_EQ(fields.setupWindowPicture, "");
}

TEST(PropertiesTab, ReportsWhetherAnyBoxChangedState) {
  Settings settings;
  settings[9] = ".5.";
  PropertiesFields fields;
  fields.programToStart = "shown but unticked";
  EXPECT_TRUE(loadPropertiesTab(settings, fields));
  // Same flags again: every box already shows its state, only the fields are refreshed.
  EXPECT_FALSE(loadPropertiesTab(settings, fields));
  EXPECT_EQ(fields.programToStart, "");
}

TEST(PropertiesTab, ShowingWhatWasStoredGivesTheSameFields) {
  PropertiesFields fields;
  fields.compressionIndex = 2;
  fields.box(flag::kWindowsServer2003) = true;
  fields.box(flag::kUninstall) = true;
  fields.uninstallFolder = "A\\";
  fields.box(flag::kConfirmDesktopShortcuts) = true;
  fields.box(flag::kSetupWindowPicture) = true;
  fields.setupWindowPicture = "C:\\setup.bmp";
  Settings settings;
  storePropertiesTab(fields, settings);

  PropertiesFields shown;
  shown.compressionIndex = -1;
  loadPropertiesTab(settings, shown);
  EXPECT_EQ(shown, fields);
}

TEST(PropertiesTab, RunProgramTickedWithoutAProgramComesBackUnticked) {
  PropertiesFields fields;
  fields.box(flag::kRunProgram) = true;
  Settings settings;
  storePropertiesTab(fields, settings);
  EXPECT_EQ(settings[9], "");
  EXPECT_EQ(settings[10], "");

  EXPECT_TRUE(loadPropertiesTab(settings, fields));
  EXPECT_FALSE(fields.box(flag::kRunProgram));
  EXPECT_EQ(fields.programToStart, "");
}

}  // namespace
}  // namespace qm::editor
