// The fault sweep of the Pack command: packing into a folder that holds an earlier package (with
// a file that repeats another, stored once) runs once for every one of its changing system
// operations with that operation failing. After each
// run the sources are unchanged, the package folder holds the whole new package, the earlier one
// untouched, or no "setup.info" beside the earlier "setup.pak" (never a mixed package, and no
// temporary file), a
// failure that changed the outcome was reported, and no exception escaped.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/packager/pack_command.h"
#include "platform/memory/memory_system.h"
#include "tests/editor/packager/example_package.h"
#include "tests/editor/packager/scripted_pack_ui.h"
#include "tests/platform/counting_system.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor::packager {
namespace {

using platform::MemorySystem;
using platform::testing::CountingSystem;

constexpr const char* kEditorFolder = "C:\\Quillmaker";
constexpr const char* kSources = "C:\\Исходники\\";
constexpr const char* kPackage = "C:\\Пакет\\";

struct PackingRun {
  MemorySystem machine;
  std::optional<CountingSystem> system;
  ScriptedUi editorUi;
  Editor editor{editorUi};
  ScriptedPackUi ui;
  bool exceptionEscaped = false;

  explicit PackingRun(const std::string& compression) {
    machine.addFile(std::string(kEditorFolder) + "\\setup.exe", "MZ the setup program");
    example::build(editor, machine, kSources, compression);
    // A file that repeats one of the example's, in another folder: stored once.
    addEntry(editor.project().folderAt(1), std::string(kSources) + example::sourceFiles().front().name);
    machine.addFile(std::string(kPackage) + "setup.pak", "old data");
    machine.addFile(std::string(kPackage) + "setup.info", "old info");
    system.emplace(machine);
  }

  void pack() {
    ui.folderAnswers.push_back(std::string(kPackage));
    ui.yesNoAnswers = {true, true};  // replace the earlier setup.pak and setup.info
    try {
      packProject(editor, ui, *system, kEditorFolder);
    } catch (const std::exception& error) {
      exceptionEscaped = true;
      ADD_FAILURE() << "exception escaped: " << error.what();
    }
    ui.expectFinished();
  }

  std::optional<std::string> file(const std::string& name) const {
    return machine.fileContent(std::string(kPackage) + name);
  }
  std::string listing() const { return machine.dumpFiles(kPackage); }
  bool reported() const { return !ui.errors.empty() || !ui.errorsWithoutOwner.empty(); }
};

TEST(FaultSweep, PackingWithEachOperationFailing) {
  int runs = 0;
  for (const char* compression : {"Нет", "Максимум", "Ультра"}) {
    SCOPED_TRACE(compression);
    PackingRun reference(compression);
    reference.pack();
    ASSERT_FALSE(reference.reported());
    const std::string completeListing = reference.listing();
    const std::optional<std::string> newInfo = reference.file("setup.info");
    const std::optional<std::string> newData = reference.file("setup.pak");
    const int operations = reference.system->changes();
    ASSERT_GT(operations, 5);

    for (int failing = 1; failing <= operations; ++failing) {
      PackingRun run(compression);
      run.system->failOperation(failing);
      run.pack();
      ++runs;
      SCOPED_TRACE("failing " + run.system->failedOperation());
      for (const example::SourceFile& source : example::sourceFiles()) {
        EXPECT_EQ(run.machine.fileContent(kSources + source.name), source.content);
      }
      if (run.file("setup.info") == "old info") {
        // Given up before the package files were touched: the earlier package as it was.
        EXPECT_EQ(run.file("setup.pak"), "old data");
      } else if (run.file("setup.info")) {
        // The new description stands only beside its own data.
        EXPECT_EQ(run.file("setup.info"), newInfo);
        EXPECT_EQ(run.file("setup.pak"), newData);
      } else {
        EXPECT_EQ(run.file("setup.pak"), "old data") << "the earlier data file was touched";
      }
      // A temporary file stays only when its own deletion failed, which is no failure of the
      // package (the data file was complete before) and is not reported.
      std::string listing = run.listing();
      for (const char* leftover : {"setup.pak.temp", "setup.pak.new"}) {
        const std::size_t found = listing.find(std::string(kPackage) + leftover);
        if (found == std::string::npos) continue;
        EXPECT_EQ(run.system->failedOperation(), std::string("deleteFile ") + kPackage + leftover)
            << leftover << " left behind";
        listing.erase(found, listing.find('\n', found) + 1 - found);
      }
      if (listing != completeListing || run.file("setup.info") != newInfo) {
        EXPECT_TRUE(run.reported()) << "a failure went unnoticed: " << listing;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  std::printf("packing sweep: %d runs\n", runs);
}

}  // namespace
}  // namespace qm::editor::packager
