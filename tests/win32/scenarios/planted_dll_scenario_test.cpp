// The programs load no DLL from their own folder, start-up included. A setup program is started
// from a downloads folder, where anything the user ran before could have put a DLL that bears the
// name of a system one; Uninstall.exe and the editor are the same kind of program. Stand-in DLLs
// under the names of system DLLs are planted beside each program, and Wine is told to prefer a
// DLL of these names that it finds to its own, as Windows takes the first it finds. (Wine reads
// that from its settings for each program: a started program does not inherit the variable
// WINEDLLOVERRIDES.) Any stand-in that a silent or a windowed run loads leaves a mark. A program
// in the same folder that loads version.dll by its bare name shows that a planted DLL is found and
// marks. Wine reports Windows XP, which the packages allow.
#include <windows.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "editor/project_model.h"
#include "package/installation_settings.h"
#include "platform/win32/wide_text.h"
#include "tests/editor/scripted_editor_ui.h"
#include "tests/win32/desktop_driver.h"
#include "tests/win32/scenarios/editor_steps.h"
#include "tests/win32/scenarios/scenario_support.h"
#include "tests/win32/scenarios/setup_steps.h"

namespace qm::scenarios {
namespace {

namespace fs = std::filesystem;
using Marks = std::vector<std::wstring>;

const fs::path kInstallFolder = L"C:\\Program Files\\App";

// DLLs that the system's own DLLs load on a program's behalf, at start-up or later.
const std::vector<std::wstring> kPlantedNames = {L"uxtheme", L"version", L"dwmapi", L"cryptbase",
                                                 L"propsys", L"userenv", L"winmm"};

std::optional<std::wstring> environmentVariable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

// Sets a variable of this process, which the programs it starts inherit, for as long as it lives.
class EnvironmentChange {
 public:
  EnvironmentChange(const wchar_t* name, const std::wstring& value)
      : name_(name), previous_(environmentVariable(name)) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~EnvironmentChange() { SetEnvironmentVariableW(name_, previous_ ? previous_->c_str() : nullptr); }
  EnvironmentChange(const EnvironmentChange&) = delete;
  EnvironmentChange& operator=(const EnvironmentChange&) = delete;

 private:
  const wchar_t* name_;
  std::optional<std::wstring> previous_;
};

// Wine's settings for the programs of these names prefer a DLL of the planted names that is found
// to Wine's own, for as long as this lives.
class NativeDllsFirst {
 public:
  explicit NativeDllsFirst(std::vector<std::wstring> programNames) : programNames_(std::move(programNames)) {
    for (const auto& program : programNames_) {
      HKEY key = nullptr;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, overridesKey(program).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS) {
        throw std::runtime_error("cannot write Wine's settings for " + win32::narrow(program));
      }
      for (const auto& name : kPlantedNames) {
        const std::wstring order = L"native,builtin";
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order.c_str()),
                       static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t)));
      }
      RegCloseKey(key);
    }
  }
  ~NativeDllsFirst() {
    for (const auto& program : programNames_) {
      for (const auto& name : kPlantedNames) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, overridesKey(program).c_str(), name.c_str());
      }
      SHDeleteEmptyKeyW(HKEY_CURRENT_USER, overridesKey(program).c_str());
      SHDeleteEmptyKeyW(HKEY_CURRENT_USER, (kApplicationSettings + program).c_str());
    }
  }
  NativeDllsFirst(const NativeDllsFirst&) = delete;
  NativeDllsFirst& operator=(const NativeDllsFirst&) = delete;

 private:
  static inline const std::wstring kApplicationSettings = L"Software\\Wine\\AppDefaults\\";
  static std::wstring overridesKey(const std::wstring& program) {
    return kApplicationSettings + program + L"\\DllOverrides";
  }
  std::vector<std::wstring> programNames_;
};

class PlantedDllScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(programs().plantedDll.empty()) << "no --planted-dll=<path> on the command line";
    ASSERT_FALSE(programs().bareNameLoader.empty()) << "no --bare-name-loader=<path> on the command line";
    fs::create_directories(marks_);
  }
  // A program that a planted DLL broke may end the test before its marks are looked at.
  void TearDown() override { EXPECT_EQ(takeMarks(), Marks{}) << "left by a run that broke off"; }

  // The stand-ins and the bare-name loader beside program; then the loader run there must mark.
  void plantBeside(const fs::path& program) {
    const fs::path folder = program.parent_path();
    for (const auto& name : kPlantedNames) {
      fs::copy_file(programs().plantedDll, folder / (name + L".dll"), fs::copy_options::overwrite_existing);
    }
    const fs::path loader = folder / L"bare_name_loader.exe";
    fs::copy_file(programs().bareNameLoader, loader, fs::copy_options::overwrite_existing);
    ASSERT_EQ(runToTheEnd(loader, L"version.dll", folder), 0u) << "the loader did not load version.dll";
    ASSERT_EQ(takeMarks(), Marks{L"version.dll loaded by bare_name_loader.exe"})
        << "a planted DLL is not seen, so the checks that follow would prove nothing";
  }

  // The stand-ins loaded since the last call, as "uxtheme.dll loaded by setup.exe"; the marks go.
  Marks takeMarks() {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(marks_, error)) files.push_back(entry.path());
    Marks marks;
    for (const auto& file : files) {
      marks.push_back(file.filename().wstring() + L" loaded by " +
                      fs::path(win32::widen(fileBytes(file))).filename().wstring());
      fs::remove(file);
    }
    std::sort(marks.begin(), marks.end());
    return marks;
  }

  ScenarioFolder scenario_;
  const fs::path marks_ = scenario_ / L"marks";
  EnvironmentChange marksFolder_{L"QM_DLL_MARKS", marks_.wstring()};
  NativeDllsFirst nativeFirst_{{L"setup.exe", L"Uninstall.exe", L"Quillmaker.exe", L"bare_name_loader.exe"}};
};

// The files of the modules that the running process has loaded.
std::vector<fs::path> loadedModules(DWORD processId) {
  std::vector<fs::path> modules;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
  if (snapshot == INVALID_HANDLE_VALUE) return modules;
  MODULEENTRY32W module = {};
  module.dwSize = sizeof module;
  for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module)) {
    modules.emplace_back(module.szExePath);
  }
  CloseHandle(snapshot);
  return modules;
}

// The windowed program has loaded no DLL from its folder, and its common controls are the
// side-by-side version 6 that its manifest asks for: loading them late keeps the manifest's choice.
void expectSystemDllsOnly(DWORD processId, const fs::path& program) {
  const std::vector<fs::path> modules = loadedModules(processId);
  ASSERT_FALSE(modules.empty()) << "the modules of the program cannot be listed";
  std::optional<std::wstring> commonControls;
  for (const auto& module : modules) {
    std::error_code ignored;
    if (fs::equivalent(module, program, ignored)) continue;
    EXPECT_FALSE(fs::equivalent(module.parent_path(), program.parent_path(), ignored))
        << win32::narrow(module.wstring()) << " is loaded from the program's folder";
    std::wstring name = module.filename().wstring();
    CharLowerW(name.data());
    if (name == L"comctl32.dll") commonControls = module.parent_path().filename().wstring();
  }
  ASSERT_TRUE(commonControls) << "the common controls are not loaded";
  CharLowerW(commonControls->data());
  EXPECT_TRUE(commonControls->find(L"microsoft.windows.common-controls") != std::wstring::npos &&
              commonControls->find(L"_6.0.") != std::wstring::npos)
      << "the common controls are not version 6 but those of " << win32::narrow(*commonControls);
}

// A wizard started in its folder shows its first page and ends through "Выход" and Yes.
void startAndClose(const fs::path& program) {
  SetupRun run(program);
  HWND page = run.waitForPage(L"Приветствие");
  ASSERT_NO_FATAL_FAILURE(expectSystemDllsOnly(run.processId(), program));
  run.press(page, L"Выход");
  run.answerBox(L"Подтверждение", IDYES, L"exit-question");
  ASSERT_TRUE(run.waitForExit()) << win32::narrow(program.filename().wstring()) << " did not end after \"Выход\"";
}

TEST_F(PlantedDllScenario, SetupAndUninstallLoadNoDllFromTheirFolder) {
  OverviewCleanup cleanup(kInstallFolder);
  PackageRecipe recipe;
  recipe.removalSupport = true;
  const fs::path setup = packOverviewPackage(scenario_.path(), recipe) / L"setup.exe";
  ASSERT_NO_FATAL_FAILURE(plantBeside(setup));

  ASSERT_NO_FATAL_FAILURE(startAndClose(setup));
  EXPECT_EQ(takeMarks(), Marks{}) << "setup.exe, windowed";
  ASSERT_EQ(runToTheEnd(setup, L"/S /D=" + kInstallFolder.wstring(), setup.parent_path()), 0u);
  EXPECT_EQ(takeMarks(), Marks{}) << "setup.exe /S";
  const fs::path program = kInstallFolder / overview::kProgram;
  EXPECT_EQ(fileBytes(program), overview::programBytes());

  const fs::path uninstaller = kInstallFolder / L"Uninstall" / L"Uninstall.exe";
  ASSERT_TRUE(fs::exists(uninstaller));
  ASSERT_NO_FATAL_FAILURE(plantBeside(uninstaller));
  ASSERT_NO_FATAL_FAILURE(startAndClose(uninstaller));
  EXPECT_EQ(takeMarks(), Marks{}) << "Uninstall.exe, windowed";
  EXPECT_TRUE(fs::exists(program)) << "closing the removal wizard removed files";
  ASSERT_EQ(runToTheEnd(uninstaller, L"/S", uninstaller.parent_path()), 0u);
  EXPECT_EQ(takeMarks(), Marks{}) << "Uninstall.exe /S";
  EXPECT_FALSE(fs::exists(program)) << "the silent removal left the program";
}

TEST_F(PlantedDllScenario, TheEditorLoadsNoDllFromItsFolder) {
  // The editor as it is installed: its own folder, with the setup program it packs beside it.
  const fs::path editorFolder = scenario_ / L"Редактор";
  fs::create_directories(editorFolder);
  const fs::path editorProgram = editorFolder / L"Quillmaker.exe";
  fs::copy_file(programs().editor, editorProgram);
  fs::copy_file(programs().setup, editorFolder / L"setup.exe");
  ASSERT_NO_FATAL_FAILURE(plantBeside(editorProgram));

  // A project of one file for Windows XP.
  const fs::path project = scenario_ / L"Проект.qmp";
  {
    std::ofstream(scenario_ / L"app.exe", std::ios::binary) << overview::programBytes();
    editor::ScriptedUi ui;
    editor::Editor editor(ui);
    editor.project().settings[editor::Setting::Flags] = package::flagsText({package::Flag::WindowsXp});
    editor::addEntry(editor.project().folderAt(2), win32::narrow((scenario_ / L"app.exe").wstring()));
    editor.saveProjectFile(win32::narrow(project.wstring()));
  }
  const fs::path package = scenario_ / L"Пакет";
  EXPECT_EQ(runToTheEnd(editorProgram, L"/pack \"" + project.wstring() + L"\" \"" + package.wstring() + L"\"",
                        scenario_.path()),
            0u);
  EXPECT_TRUE(fs::exists(package / L"setup.pak")) << "Quillmaker.exe /pack made no package";
  EXPECT_EQ(takeMarks(), Marks{}) << "Quillmaker.exe /pack";

  {
    EditorSession editor(scenario_.path(), editorProgram);
    ASSERT_NO_FATAL_FAILURE(expectSystemDllsOnly(editor.processId(), editorProgram));
    editor.exit();
  }
  EXPECT_EQ(takeMarks(), Marks{}) << "Quillmaker.exe, windowed";
}

}  // namespace
}  // namespace qm::scenarios
