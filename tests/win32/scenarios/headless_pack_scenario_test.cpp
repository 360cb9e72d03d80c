// One project packed three ways gives one package: natively by quillmaker-pack, under Wine by
// "Quillmaker.exe /pack", and by the packing engine as the editor's window runs it. The package
// that quillmaker-pack made then installs through its setup.exe like any other.
//
// tests/win32/headless_pack_test.sh writes the project and its files, packs it natively, and
// then runs this scenario with QM_HEADLESS_PACK_FOLDER naming its folder, which holds:
//   Проект.qmp          the project: files in Cyrillic folders, a shortcut, registry values, a
//                       full-screen picture, level "Ультра"; app.exe once more in another
//                       folder (stored once) and an empty file in two folders
//   Исходники\          its files
//   Linux\              the package quillmaker-pack made
//   Один-1\             the same project as one setup.exe
//   Подписанный\        one setup.exe with an uninstaller, signed with a throw-away certificate
// and this scenario leaves there "Установленный Uninstall.exe", the uninstaller that the signed
// setup.exe installed, for the script to check its signature.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/packager/pack_command.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "tests/editor/packager/scripted_pack_ui.h"
#include "tests/editor/scripted_editor_ui.h"
#include "tests/win32/installed_items.h"
#include "tests/win32/scenarios/scenario_support.h"
#include "tests/win32/scenarios/setup_steps.h"

namespace qm::scenarios {
namespace {

namespace fs = std::filesystem;
using qm::win32::narrow;

const fs::path kInstallFolder = L"C:\\Program Files\\App";

// Runs the command line and waits for its end; its exit code, or -1 when it did not start or end.
int runCommandLine(std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  DWORD exitCode = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &exitCode);
  }
  CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}

std::wstring inQuotes(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

TEST(HeadlessPackScenario, OneProjectGivesOnePackageEverywhereAndItInstalls) {
  const wchar_t* given = _wgetenv(L"QM_HEADLESS_PACK_FOLDER");
  ASSERT_NE(given, nullptr) << "QM_HEADLESS_PACK_FOLDER names no folder";
  const fs::path folder = given;
  const fs::path project = folder / L"Проект.qmp";
  const fs::path native = folder / L"Linux";
  const fs::path engine = folder / L"Окно";
  const fs::path wine = folder / L"Wine";
  ASSERT_TRUE(fs::exists(native / L"setup.pak")) << "no package from quillmaker-pack";

  // The engine, on the project loaded as the editor loads it, with setup.exe from the editor's
  // folder.
  {
    editor::ScriptedUi editorUi;
    editor::Editor editor(editorUi);
    ASSERT_TRUE(editor.loadProjectFile(narrow(project.wstring())));
    platform::WindowsSystem system;
    editor::packager::ScriptedPackUi packUi;
    packUi.folderAnswers.push_back(narrow(engine.wstring()));
    const auto outcome = editor::packager::packProject(
        editor, packUi, system, narrow(fs::path(programs().editor).parent_path().wstring()));
    EXPECT_EQ(outcome, editor::packager::PackOutcome::Packed);
    EXPECT_EQ(packUi.errors, std::vector<std::string>{});
  }
  const std::wstring packCommand =
      inQuotes(programs().editor) + L" /pack " + inQuotes(project) + L" " + inQuotes(wine);
  EXPECT_EQ(runCommandLine(packCommand), 0);
  // Again into the same folder: without --yes the package there stays as it is.
  const std::string packedInfo = fileBytes(wine / L"setup.info");
  EXPECT_EQ(runCommandLine(packCommand), 1);
  EXPECT_TRUE(fileBytes(wine / L"setup.info") == packedInfo);

  for (const wchar_t* name : {L"setup.info", L"setup.pak", L"setup.exe", L"setup_bk.bmp"}) {
    SCOPED_TRACE(narrow(name));
    const std::string bytes = fileBytes(native / name);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(fileBytes(engine / name) == bytes) << "the engine's package differs";
    EXPECT_TRUE(fileBytes(wine / name) == bytes) << "Quillmaker.exe /pack made another package";
  }

  OverviewCleanup cleanup(kInstallFolder);
  ASSERT_NO_FATAL_FAILURE(installOnePackage(native, {kInstallFolder}));
  const fs::path program = kInstallFolder / overview::kProgram;
  EXPECT_EQ(fileBytes(program), fileBytes(folder / L"Исходники" / L"app.exe"));
  EXPECT_EQ(fileBytes(kInstallFolder / L"Моя компания" / L"Мой продукт" / L"Данные" / L"Отчёты" /
                      L"данные.txt"),
            fileBytes(folder / L"Исходники" / L"Папка с данными" / L"данные.txt"));
  // The files stored once install from the data of the first, byte for byte.
  EXPECT_EQ(fileBytes(kInstallFolder / L"Моя компания" / L"Копии" / L"app.exe"),
            fileBytes(folder / L"Исходники" / L"app.exe"));
  for (const fs::path& empty : {kInstallFolder / L"Моя компания" / L"Мой продукт" / L"пусто.txt",
                               kInstallFolder / L"Моя компания" / L"Копии" / L"Пустые" / L"пусто.txt"}) {
    EXPECT_TRUE(fs::exists(empty)) << empty;
    EXPECT_EQ(fileBytes(empty), "");
  }
  EXPECT_EQ(shortcutTarget(desktopFolder() / overview::kShortcutName), program.wstring());
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName),
            overview::kValueData);
  EXPECT_EQ(qm::tests::registryDword(overview::kRegistryKey, L"Версия"), 3u);
  EXPECT_FALSE(fs::exists(native / L"setup.pak.temp")) << "the unpacked data was left behind";
}

// The editor's command line packs one setup.exe to the bytes quillmaker-pack packs, and runs
// the author's signing command through cmd: on the uninstaller it carries, then on itself.
TEST(HeadlessPackScenario, TheEditorsCommandLinePacksOneFileAndSignsThroughTheAuthorsCommand) {
  const fs::path folder = _wgetenv(L"QM_HEADLESS_PACK_FOLDER");
  const fs::path project = folder / L"Проект.qmp";
  const std::wstring pack = inQuotes(programs().editor) + L" /pack " + inQuotes(project) + L" ";
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);

  const fs::path oneFile = folder / L"Wine один";
  EXPECT_EQ(runCommandLine(pack + inQuotes(oneFile) + L" --one-file"), 0);
  EXPECT_EQ(folderContents(oneFile), std::vector<std::wstring>{L"setup.exe"});
  EXPECT_TRUE(fileBytes(oneFile / L"setup.exe") == fileBytes(folder / L"Один-1" / L"setup.exe"))
      << "Quillmaker.exe /pack --one-file made other bytes than quillmaker-pack";

  const fs::path signedPackage = folder / L"Wine подписанный";
  const std::wstring signer = L" --sign \"" + inQuotes(self) + L" --stand-in-signature {file}\"";
  EXPECT_EQ(runCommandLine(pack + inQuotes(signedPackage) + L" --one-file" + signer), 0);
  const std::string program = fileBytes(signedPackage / L"setup.exe");
  const std::string mark = "<stand-in signature>";
  EXPECT_TRUE(program.ends_with(mark)) << "setup.exe was not signed last";
  std::size_t marks = 0;
  for (std::size_t at = program.find(mark); at != std::string::npos; at = program.find(mark, at + 1)) ++marks;
  EXPECT_EQ(marks, 2u) << "the uninstaller that setup.exe carries was not signed";

  const fs::path failed = folder / L"Wine без подписи";
  const std::wstring failing = L" --sign \"" + inQuotes(self) + L" --stand-in-signature-fails {file}\"";
  EXPECT_EQ(runCommandLine(pack + inQuotes(failed) + L" --one-file" + failing), 2);
  EXPECT_FALSE(fs::exists(failed / L"setup.exe")) << "a failed signing left a package";
}

// The signed one-file setup.exe, copied alone into an empty folder, installs through the wizard
// and silently, writes nothing beside itself, and the Uninstall.exe it leaves removes everything.
TEST(HeadlessPackScenario, ASignedSetupExeAloneInstallsAndItsUninstallerRemovesEverything) {
  const fs::path folder = _wgetenv(L"QM_HEADLESS_PACK_FOLDER");
  const fs::path alone = folder / L"Один setup.exe";
  fs::remove_all(alone);
  fs::create_directories(alone);
  fs::copy_file(folder / L"Подписанный" / L"setup.exe", alone / L"setup.exe");
  const fs::path program = kInstallFolder / overview::kProgram;
  const fs::path uninstaller = kInstallFolder / L"Uninstall" / L"Uninstall.exe";
  const fs::path sources = folder / L"Исходники";

  OverviewCleanup cleanup(kInstallFolder);
  ASSERT_NO_FATAL_FAILURE(installOnePackage(alone, {kInstallFolder}));
  EXPECT_EQ(fileBytes(program), fileBytes(sources / L"app.exe"));
  ASSERT_TRUE(fs::exists(uninstaller));
  fs::copy_file(uninstaller, folder / L"Установленный Uninstall.exe",
                fs::copy_options::overwrite_existing);
  EXPECT_EQ(folderContents(alone), std::vector<std::wstring>{L"setup.exe"});
  removeEverything(uninstaller, folder / L"отчет удаления");
  EXPECT_FALSE(fs::exists(program));
  EXPECT_FALSE(fs::exists(desktopFolder() / overview::kShortcutName));
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName), std::nullopt);

  EXPECT_EQ(runToTheEnd(alone / L"setup.exe", L"/S /D=" + kInstallFolder.wstring(), folder), 0u);
  EXPECT_EQ(fileBytes(program), fileBytes(sources / L"app.exe"));
  EXPECT_EQ(runToTheEnd(uninstaller, L"/S", folder), 0u);
  EXPECT_FALSE(fs::exists(program));
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName), std::nullopt);
  EXPECT_EQ(folderContents(alone), std::vector<std::wstring>{L"setup.exe"});
}

}  // namespace
}  // namespace qm::scenarios
