/*
 * Checks the recent-projects list against an in-memory registry, where the list is one string
 * value per numbered slot below a single per-user key. updateRecentProjects puts a loaded path
 * into slot 0 and pushes the others down, recentProjectRows reads the slots back and looks for
 * their files, and openRecentProject loads a chosen one after its checks and its question. The
 * first fixture calls the update directly. The second works with project files on disk and sets
 * the editor's projectOpened callback to the update, which is the only link here between a load
 * and the list.
 */
#include "editor/recent_projects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "platform/memory/memory_system.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor {
namespace {

using Lines = std::vector<std::string>;
using platform::Operation;
using platform::RegistryRoot;
using platform::RegistryValue;

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
const std::string kKey = "Software\\Quillmaker";

class RecentProjects : public ::testing::Test {
 protected:
  void TearDown() override { ui.expectScriptUsed(); }

  void setSlot(int slot, const std::string& path) {
    system.setRegistryValue(kUser, kKey, recentProjectValueName(slot), RegistryValue::string(path));
  }
  // The eleven slots as they stand, "-" for a missing one.
  Lines slots() {
    Lines lines;
    for (int slot = 0; slot < kRecentProjectSlots; ++slot) {
      const auto value = system.registryValue(kUser, kKey, recentProjectValueName(slot));
      lines.push_back(value ? value->text : "-");
    }
    return lines;
  }

  platform::MemorySystem system;
  ScriptedUi ui;
};

// --- The update after a load -------------------------------------------------------------------

TEST_F(RecentProjects, WithoutTheKeyALoadCreatesItWithTheOneValue) {
  updateRecentProjects(system, "C:\\p\\a.qmp");
  EXPECT_EQ(system.dumpRegistry(),
            "HKEY_CURRENT_USER\\Software\\Quillmaker : lastproj_0 = REG_SZ \"C:\\p\\a.qmp\"\n");
}

TEST_F(RecentProjects, ALoadMovesThePathToTheFrontAndTheOthersDownWithoutGapsOrRepeats) {
  struct Case {
    const char* what;
    Lines before;  // "-" leaves the slot out
    std::string loaded;
    Lines after;
  };
  const Lines eleven = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10"};
  // The new list is the loaded path followed by slots 0 to 9 in order, without missing slots and
  // repeats, and only as many slots as it has entries are written. With p0, p0, new, p1 and a load
  // of new, the list is new, p0, p1; slot 3 lies past its end and still holds p1.
  const std::vector<Case> cases = {
      {"a listed path moves up; lastproj_10 takes no part and stays",
       eleven,
       "p3",
       {"p3", "p0", "p1", "p2", "p4", "p5", "p6", "p7", "p8", "p9", "p10"}},
      {"a twelfth path drops the former lastproj_10",
       eleven,
       "new",
       {"new", "p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"}},
      {"lastproj_10 is not read back, so a short list may leave its path there twice",
       {"p0", "-", "-", "-", "-", "-", "-", "-", "-", "-", "p10"},
       "p10",
       {"p10", "p0", "-", "-", "-", "-", "-", "-", "-", "-", "p10"}},
      {"missing values leave no gap; values past the new list keep their data",
       {"p0", "-", "p2", "-", "-", "p5", "-", "-", "-", "-", "-"},
       "new",
       {"new", "p0", "p2", "p5", "-", "p5", "-", "-", "-", "-", "-"}},
      {"a repeated path is kept once",
       {"p0", "p0", "new", "p1", "-", "-", "-", "-", "-", "-", "-"},
       "new",
       {"new", "p0", "p1", "p1", "-", "-", "-", "-", "-", "-", "-"}},
      {"letter case counts",
       {"C:\\A.qmp", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"},
       "c:\\a.qmp",
       {"c:\\a.qmp", "C:\\A.qmp", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    // Slots past the new list are not cleared, so a registry shared between rows would carry old
    // paths into the next one.
    platform::MemorySystem fresh;
    for (int slot = 0; slot < kRecentProjectSlots; ++slot) {
      if (row.before[slot] != "-") {
        fresh.setRegistryValue(kUser, kKey, recentProjectValueName(slot),
                               RegistryValue::string(row.before[slot]));
      }
    }
    updateRecentProjects(fresh, row.loaded);
    Lines after;
    for (int slot = 0; slot < kRecentProjectSlots; ++slot) {
      const auto value = fresh.registryValue(kUser, kKey, recentProjectValueName(slot));
      after.push_back(value ? value->text : "-");
    }
    EXPECT_EQ(after, row.after);
  }
}

TEST_F(RecentProjects, RegistryFailuresAreSilent) {
  setSlot(0, "p0");
  setSlot(1, "p1");
  // A key that cannot be opened is neither read nor written.
  system.failOn(Operation::OpenKey, "HKEY_CURRENT_USER\\Software\\Quillmaker");
  // slots() reads through registryValue, which the OpenKey fault does not stop, so the untouched
  // p0 can be checked while the fault still holds.
  updateRecentProjects(system, "new");
  EXPECT_EQ(slots()[0], "p0");
  // A list that cannot be read counts as empty: only the loaded path is written.
  system.clearFaults();
  system.failOn(Operation::ValueExists, "HKEY_CURRENT_USER\\Software\\Quillmaker");
  // The old list reads as empty, so the new one is just "new": slot 0 is overwritten, and p1
  // survives only because slot 1 lies past the end.
  updateRecentProjects(system, "new");
  EXPECT_EQ(slots(), (Lines{"new", "p1", "-", "-", "-", "-", "-", "-", "-", "-", "-"}));

  // A write that fails leaves the list as it was.
  system.clearFaults();
  // The step before replaced p0, so it is put back for the comparison below; p1 is still there
  // from the start.
  setSlot(0, "p0");
  system.denyRegistryWrites(kUser, kKey);
  updateRecentProjects(system, "other");
  EXPECT_EQ(slots(), (Lines{"p0", "p1", "-", "-", "-", "-", "-", "-", "-", "-", "-"}));
}

TEST_F(RecentProjects, RegistryAccessOperations) {
  RegistryAccess registry(system);
  EXPECT_FALSE(registry.hasKey(kUser, "Software\\Vendor"));
  EXPECT_FALSE(registry.hasValue(kUser, "Software\\Vendor", "x"));
  EXPECT_EQ(registry.readString(kUser, "Software\\Vendor", "x"), "");

  // The missing Vendor key on the way to Deep is created too, which the hasKey check on the next
  // line relies on.
  registry.writeString(kUser, "Software\\Vendor\\Deep", "x", "текст");
  EXPECT_TRUE(registry.hasKey(kUser, "Software\\Vendor"));
  EXPECT_TRUE(registry.hasValue(kUser, "Software\\Vendor\\Deep", "X"));
  EXPECT_EQ(registry.readString(kUser, "Software\\Vendor\\Deep", "x"), "текст");

  // A value of another type is there but reads as the empty text.
  system.setRegistryValue(kUser, "Software\\Vendor", "number", RegistryValue::dword(5));
  EXPECT_TRUE(registry.hasValue(kUser, "Software\\Vendor", "number"));
  EXPECT_EQ(registry.readString(kUser, "Software\\Vendor", "number"), "");
}

// --- The window and the editor -----------------------------------------------------------------

// Project files on disk, since the editor loads and saves through the disk.
class RecentProjectsWithFiles : public RecentProjects {
 protected:
  void SetUp() override {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The clock count in the folder name keeps tests and runs apart in the shared temporary
    // directory.
    directory_ = std::filesystem::temp_directory_path() /
                 ("qm-recent-test-" + std::to_string(stamp));
    std::filesystem::create_directories(directory_);
    editor.projectOpened = [this](const std::string& path) { updateRecentProjects(system, path); };
  }
  // The base TearDown has to be called by name, since this override replaces it. The error_code
  // overload keeps a failed removal from throwing and so from failing the test.
  void TearDown() override {
    RecentProjects::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::string pathOf(const std::string& name) const { return (directory_ / name).string(); }
  std::string writeProject(const std::string& name) {
    const std::string path = pathOf(name);
    // A second editor writes the file, so the fixture's editor keeps its empty file name, and with
    // no projectOpened set here the list gets no entry.
    Editor writer(ui);
    writer.saveProjectFile(path);
    return path;
  }

  Editor editor{ui};
  std::filesystem::path directory_;
};

TEST_F(RecentProjectsWithFiles, LoadingUpdatesTheListAndSavingDoesNot) {
  editor.saveProjectFile(pathOf("saved.qmp"));
  EXPECT_FALSE(system.keyExists(kUser, kKey));

  const std::string loaded = writeProject("loaded.qmp");
  ASSERT_TRUE(editor.loadProjectFile(loaded));
  EXPECT_EQ(slots()[0], loaded);
}

TEST_F(RecentProjectsWithFiles, RowsShowEverySlotInOrderWithWhetherItsFileIsThere) {
  EXPECT_TRUE(recentProjectRows(system).empty());
  const std::string present = writeProject("present.qmp");
  // Filled out of order as 10, 0, 4 to show that rows follow slot numbers. Missing slots give no
  // row, and slot 10, which the update does not read back, is read here.
  setSlot(10, present);
  setSlot(0, pathOf("gone.qmp"));
  setSlot(4, directory_.string());  // a folder is no project file
  EXPECT_EQ(recentProjectRows(system),
            (std::vector<RecentProjectRow>{{pathOf("gone.qmp"), false},
                                           {directory_.string(), false},
                                           {present, true}}));
}

TEST_F(RecentProjectsWithFiles, OpenRefusesAMissingSelectionOrFileAndAsksBeforeDroppingChanges) {
  EXPECT_FALSE(openRecentProject(editor, std::nullopt));
  EXPECT_FALSE(openRecentProject(editor, pathOf("gone.qmp")));
  EXPECT_EQ(ui.errors, (Lines{"Выберите проект для открытия!", "Выбранный файл не существует!"}));

  const std::string project = writeProject("project.qmp");
  editor.setModified();
  // The answers are used in order: No leaves the editor without a project, Yes lets the second
  // call load.
  ui.yesNoAnswers = {false, true};
  EXPECT_FALSE(openRecentProject(editor, project));
  EXPECT_EQ(editor.projectFileName(), "");
  EXPECT_TRUE(openRecentProject(editor, project));
  EXPECT_EQ(ui.questions.back(),
            (ShownText{"Изменения в проекте не сохранены. Открыть другой?", "Подтверждение"}));
  EXPECT_EQ(editor.projectFileName(), project);
  EXPECT_FALSE(editor.modified());
  EXPECT_EQ(slots()[0], project);
}

TEST_F(RecentProjectsWithFiles, AFileThatIsNoProjectIsRefusedByTheLoaderAndStaysListed) {
  const std::string other = pathOf("notes.txt");
  files::writeFileReplacing(other, "just text\r\n");
  setSlot(0, other);
  // The result is true although the loader refuses the text, so true means only that the choice
  // passed the checks made before loading.
  EXPECT_TRUE(openRecentProject(editor, other));
  EXPECT_EQ(ui.errors, Lines{"Неверная версия файла проекта"});
  EXPECT_EQ(editor.projectFileName(), "");
  EXPECT_EQ(slots()[0], other);
}

}  // namespace
}  // namespace qm::editor
