#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "setup/administrator_rights.h"
#include "package/setup_info.h"
#include "setup/command_line.h"
#include "setup/install_log.h"
#include "setup/silent_run.h"
#include "setup/win32/elevation.h"
#include "setup/win32/wizard_window.h"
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

// The program works on the files of its current folder, where Explorer and its shortcuts start
// it. A script, the Apps & features entry or an elevated restart may start it from anywhere
// else: when the current folder holds neither a package nor a removal list, the program's own
// folder, where they lie beside it, becomes the current one.
void enterProgramFolderWhenNeeded() {
  const auto present = [](std::string_view name) {
    return GetFileAttributesW(qm::win32::widen(std::string(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  if (present(qm::package::kSetupInfoFileName) || present(qm::setup::kRemovalListName)) return;
  const std::string folder = qm::win32ui::runningProgramFolder();
  if (!folder.empty()) SetCurrentDirectoryW(qm::win32::widen(folder).c_str());
}

std::wstring currentFolder() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::wstring folder(length, L'\0');
  folder.resize(GetCurrentDirectoryW(length, folder.data()));
  return folder;
}

// Asks for the rights where the run needs them and the system can grant them: the program is
// started again elevated, in the folder it was started in and with its own arguments, and this
// run ends with that run's exit code. Nothing when this run goes on as it is.
std::optional<int> runElevatedWhenNeeded(qm::platform::System& system,
                                         const qm::setup::SetupArguments& arguments,
                                         const wchar_t* commandTail, const std::wstring& startFolder) {
  using qm::setup::RightsAction;
  const bool needed = qm::setup::runNeedsAdministratorRights(system, arguments.installFolder);
  if (qm::setup::rightsActionFor(needed, system.hasAdministratorRights(), system.osVersion(),
                                 arguments.restartedElevated) == RightsAction::proceed) {
    return std::nullopt;
  }
  const std::string tail = qm::setup::restartCommandTail(qm::win32::narrow(commandTail));
  const qm::setup::win32::ElevatedRun run = qm::setup::win32::runElevated(
      qm::win32::widen(qm::win32ui::runningProgramPath()), qm::win32::widen(tail), startFolder);
  if (run.exitCode) return static_cast<int>(*run.exitCode);
  const bool removal = system.fileExists(std::string(qm::setup::kRemovalListName));
  const std::string message =
      removal ? "Для удаления программы нужны права администратора. Удаление отменено."
              : "Для установки программы нужны права администратора. Установка отменена.";
  if (arguments.silent) {
    if (arguments.logFile) {
      qm::platform::writeWholeFile(system, *arguments.logFile,
                                   qm::setup::logFileText({"Ошибка: " + message}));
    }
  } else {
    qm::win32ui::showError(nullptr, run.refused ? message
                                                : message + " Не удалось запустить программу "
                                                            "с правами администратора.");
  }
  return qm::setup::exitCodeNumber(qm::setup::ExitCode::refused);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandTail, int showCommand) {
  qm::setup::SetupArguments arguments =
      qm::setup::parseSetupArguments(qm::win32::narrow(commandTail ? commandTail : L""));
  if (arguments.logFile) arguments.logFile = fullPath(*arguments.logFile);
  const std::wstring startFolder = currentFolder();
  enterProgramFolderWhenNeeded();
  // Shell links, the folder browser and the picture decoder need COM in a single-threaded
  // apartment on this GUI thread.
  qm::platform::ComApartment com;
  INITCOMMONCONTROLSEX controls = {sizeof controls,
                                   ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  qm::platform::WindowsSystem system;
  if (const std::optional<int> elevatedExit =
          runElevatedWhenNeeded(system, arguments, commandTail ? commandTail : L"", startFolder)) {
    return *elevatedExit;
  }
  if (arguments.silent) {
    qm::setup::SetupState state;
    state.programFile = qm::win32ui::runningProgramPath();
    const qm::setup::SilentOutcome outcome =
        qm::setup::runSilently(system, state, {arguments.installFolder, arguments.logFile});
    return qm::setup::exitCodeNumber(outcome.exitCode);
  }

  auto wizard = qm::setup::win32::WizardWindow::create(instance, system);
  if (!wizard) {
    qm::win32ui::showError(nullptr, "Не удалось создать окно программы установки.");
    return qm::setup::exitCodeNumber(qm::setup::ExitCode::refused);
  }
  wizard->setStartContext({qm::win32::narrow(commandTail ? commandTail : L""), startFolder,
                           arguments.restartedElevated, arguments.installFolder});
  wizard->show(showCommand);
  // Tab and Enter move between the controls of the wizard's pages as in a dialog box.
  qm::win32ui::runMessageLoop(wizard->handle());
  return wizard->exitCode();
}
