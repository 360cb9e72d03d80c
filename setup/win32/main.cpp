#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "setup/administrator_rights.h"
#include "setup/command_line.h"
#include "setup/install_log.h"
#include "setup/silent_run.h"
#include "setup/win32/elevation.h"
#include "setup/win32/self_removal.h"
#include "setup/win32/wizard_window.h"
#include "setup/work_folder.h"
#include "ui/win32/message_boxes.h"
#include "ui/win32/message_loop.h"
#include "ui/win32/program_file.h"

namespace {

// The path as the folder the program was started in reads it, so that "/LOG=setup.log" lands
// where the script that gave it expects, whatever the current folder becomes.
std::string fullPath(const std::string& path) {
  const std::wstring wide = qm::win32::widen(path);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return qm::win32::narrow(full);
}

std::wstring currentFolder() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::wstring folder(length, L'\0');
  folder.resize(GetCurrentDirectoryW(length, folder.data()));
  return folder;
}

// Says why the run ends before it began: into the log for a silent run, in a box otherwise.
void reportRefusal(qm::platform::System& system, const qm::setup::SetupArguments& arguments,
                   const std::string& message) {
  if (arguments.silent) {
    if (arguments.logFile) {
      qm::platform::writeWholeFile(system, *arguments.logFile,
                                   qm::setup::logFileText({"Ошибка: " + message}));
    }
  } else {
    qm::win32ui::showError(nullptr, message);
  }
}

// Asks for the rights where the run needs them and the system can grant them: the program is
// started again elevated, in the folder it was started in and with its own arguments, and this
// run ends with that run's exit code. Nothing when this run goes on as it is.
std::optional<int> runElevatedWhenNeeded(qm::platform::System& system,
                                         const qm::setup::SetupArguments& arguments,
                                         const std::string& program, const wchar_t* commandTail,
                                         const std::wstring& startFolder) {
  using qm::setup::RightsAction;
  const bool needed = qm::setup::runNeedsAdministratorRights(system, program, arguments.installFolder);
  if (qm::setup::rightsActionFor(needed, system.hasAdministratorRights(), system.osVersion(),
                                 arguments.restartedElevated) == RightsAction::proceed) {
    return std::nullopt;
  }
  const qm::setup::win32::ElevatedRun run =
      qm::setup::win32::runElevated(qm::win32::widen(program), qm::win32::narrow(commandTail),
                                    startFolder);
  if (run.exitCode) return static_cast<int>(*run.exitCode);
  const std::string message =
      qm::setup::isUninstaller(program)
          ? "Для удаления программы нужны права администратора. Удаление отменено."
          : "Для установки программы нужны права администратора. Установка отменена.";
  reportRefusal(system, arguments,
                run.refused || arguments.silent
                    ? message
                    : message + " Не удалось запустить программу с правами администратора.");
  return qm::setup::exitCodeNumber(qm::setup::ExitCode::refused);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandTail, int showCommand) {
  const wchar_t* tail = commandTail ? commandTail : L"";
  qm::setup::SetupArguments arguments = qm::setup::parseSetupArguments(qm::win32::narrow(tail));
  // The copy that an uninstaller left to finish its removal does only that.
  if (arguments.afterExitOf) {
    qm::platform::WindowsSystem system;
    return qm::setup::win32::finishSelfRemoval(system, *arguments.afterExitOf, arguments.removeAfterExit);
  }
  if (arguments.logFile) arguments.logFile = fullPath(*arguments.logFile);
  const std::wstring startFolder = currentFolder();
  // Shell links, the folder browser and the picture decoder need COM in a single-threaded
  // apartment on this GUI thread.
  qm::platform::ComApartment com;
  INITCOMMONCONTROLSEX controls = {sizeof controls,
                                   ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  qm::platform::WindowsSystem system;
  // A folder relative to wherever the script happened to start the program would install
  // somewhere nobody meant, and register an uninstaller that cannot be found again.
  if (arguments.installFolder) {
    if (const auto problem = qm::setup::installFolderArgumentProblem(*arguments.installFolder)) {
      reportRefusal(system, arguments, *problem);
      return qm::setup::exitCodeNumber(qm::setup::ExitCode::refused);
    }
  }
  // The package, or the removal list, lies beside the program's own file, wherever the program
  // was started from.
  const std::string program = qm::win32ui::runningProgramPath();
  if (const std::optional<int> elevatedExit =
          runElevatedWhenNeeded(system, arguments, program, tail, startFolder)) {
    return *elevatedExit;
  }
  // Everything the run copies or unpacks goes into its own folder, which goes when the run ends.
  const qm::setup::WorkFolder workFolder(system);
  qm::setup::RunContext context;
  context.programFile = program;
  context.workFolder = workFolder.path();
  context.installFolder = arguments.installFolder;
  context.handBackWindow = arguments.restartedElevated ? arguments.handBackWindow : std::nullopt;
  if (arguments.silent) {
    qm::setup::SetupState state;
    context.applyTo(state);
    const qm::setup::SilentOutcome outcome =
        qm::setup::runSilently(system, state, {arguments.installFolder, arguments.logFile});
    if (state.removal.selfRemoval) qm::setup::win32::handOverSelfRemoval(system, *state.removal.selfRemoval);
    return qm::setup::exitCodeNumber(outcome.exitCode);
  }

  auto wizard = qm::setup::win32::WizardWindow::create(instance, system, context);
  if (!wizard) {
    qm::win32ui::showError(nullptr, "Не удалось создать окно программы установки.");
    return qm::setup::exitCodeNumber(qm::setup::ExitCode::refused);
  }
  wizard->setStartContext({qm::win32::narrow(tail), startFolder, arguments.restartedElevated});
  wizard->show(showCommand);
  // Tab and Enter move between the controls of the wizard's pages as in a dialog box.
  qm::win32ui::runMessageLoop(wizard->handle());
  if (const auto& selfRemoval = wizard->selfRemoval()) {
    qm::setup::win32::handOverSelfRemoval(system, *selfRemoval);
  }
  return wizard->exitCode();
}
