// The wizard window as the engines' SetupUi: boxes, the pump, the end of the program, progress
// bars, memos, the unpack window, the report's save dialog and the list's sort order.

#include <windows.h>
#include <commdlg.h>

#include "platform/win32/wide_text.h"
#include "setup/administrator_rights.h"
#include "setup/command_line.h"
#include "setup/win32/elevation.h"
#include "setup/win32/unpack_window.h"
#include "setup/win32/wizard_window.h"
#include "ui/win32/common_dialogs.h"
#include "ui/win32/message_boxes.h"
#include "ui/win32/message_loop.h"
#include "ui/win32/program_file.h"

namespace qm::setup::win32 {
namespace {

using qm::win32::widen;

UINT iconFlag(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Error:
      return MB_ICONERROR;
    case platform::MessageIcon::Warning:
      return MB_ICONWARNING;
    case platform::MessageIcon::Information:
      return MB_ICONINFORMATION;
    case platform::MessageIcon::Question:
      return MB_ICONQUESTION;
    case platform::MessageIcon::None:
      break;
  }
  return 0;
}

// The memo's lines joined as an edit control shows them.
std::wstring memoText(const std::vector<std::string>& lines) {
  std::wstring text;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (index > 0) text += L"\r\n";
    text += widen(lines[index]);
  }
  return text;
}

}  // namespace

void WizardWindow::showMessage(const std::string& text, const std::string& title,
                               platform::MessageIcon icon, MessageOwner owner) {
  win32ui::showMessage(owner == MessageOwner::none ? nullptr : handle(), text, title, iconFlag(icon));
}

bool WizardWindow::askYesNo(const std::string& text, const std::string& title) {
  return win32ui::askYesNo(handle(), text, title);
}

void WizardWindow::processPendingMessages() { win32ui::processPendingMessages(handle()); }

void WizardWindow::setStartContext(StartContext context) {
  startContext_ = std::move(context);
  if (startContext_.installFolder) flow_.presetInstallFolder(*startContext_.installFolder);
}

// A folder that needs rights this run lacks: the installation goes on in an elevated run of the
// program, started on the same package with this folder, while this window waits hidden and
// then ends with that run's exit code. A refused prompt keeps the user on the folder page.
bool WizardWindow::goOnWithInstallFolder(const std::string& folder) {
  const bool needed = installationNeedsAdministratorRights(system_, folder);
  if (rightsActionFor(needed, system_.hasAdministratorRights(), system_.osVersion(),
                      startContext_.restartedElevated) == RightsAction::proceed) {
    return true;
  }
  const std::string tail = restartCommandTail(withInstallFolder(startContext_.commandTail, folder));
  ShowWindow(handle(), SW_HIDE);
  const ElevatedRun run = runElevated(widen(win32ui::runningProgramPath()), widen(tail),
                                      startContext_.startFolder);
  if (run.exitCode) {
    elevatedExitCode_ = static_cast<int>(*run.exitCode);
    endProgram();
    return false;
  }
  ShowWindow(handle(), SW_SHOW);
  showMessage("Для установки в эту папку нужны права администратора. Выберите другую папку.",
              "Ошибка", platform::MessageIcon::Error, MessageOwner::applicationWindow);
  return false;
}

void WizardWindow::endProgram() {
  if (endRequested_) return;
  endRequested_ = true;
  for (UINT_PTR id = 1; id <= timerSet_.size(); ++id) KillTimer(handle(), id);
  timerSet_.fill(false);
  ShowWindow(handle(), SW_HIDE);
  PostQuitMessage(0);
}

void WizardWindow::showPage(WizardPage) { refresh(); }

void WizardWindow::showProgress(ProgressBarId bar, const ProgressBar& state) {
  progressControl(bar).setProgress(state.position, state.maximum);
}

void WizardWindow::setMemoLines(Memo memo, const std::vector<std::string>& lines) {
  memoControl(memo).setText(memoText(lines));
}

void WizardWindow::addMemoLine(Memo memo, const std::string& line) {
  const win32ui::Edit control = memoControl(memo);
  std::wstring text = widen(line);
  if (control.length() > 0) text.insert(0, L"\r\n");
  const auto end = static_cast<std::size_t>(control.length());
  control.select(end, end);
  control.replaceSelection(text);
  // The caret to the start of the new line: the memo shows it from its beginning, not scrolled
  // to the end of a long path.
  const std::size_t lineStart = control.lineStart(control.lineCount() - 1);
  control.select(lineStart, lineStart);
  control.scrollToCaret();
}

void WizardWindow::removeMemoLine(Memo memo, std::size_t index) {
  const win32ui::Edit control = memoControl(memo);
  const std::size_t lineCount = control.lineCount();
  if (index >= lineCount) return;
  // The line with the break after it; the last line with the break before it.
  std::size_t start = control.lineStart(index);
  std::size_t end = 0;
  if (index + 1 < lineCount) {
    end = control.lineStart(index + 1);
  } else {
    end = static_cast<std::size_t>(control.length());
    if (index > 0) start -= 2;
  }
  control.select(start, end);
  control.replaceSelection(L"");
}

void WizardWindow::installControlsChanged() { refresh(); }

void WizardWindow::removalListChanged() { refreshRemovalList(); }

void WizardWindow::showUnpackWindow() {
  EnableWindow(handle(), FALSE);
  unpackWindow_ = UnpackWindow::create(instance_, wizardPicture_);
}

void WizardWindow::showUnpackStep(std::string_view stepText) {
  if (unpackWindow_) unpackWindow_->showStep(widen(stepText));
}

void WizardWindow::showUnpackProgress(std::uint64_t position, std::uint64_t maximum) {
  if (unpackWindow_) unpackWindow_->showProgress(position, maximum);
}

void WizardWindow::closeUnpackWindow() {
  EnableWindow(handle(), TRUE);
  unpackWindow_.reset();
}

std::optional<std::string> WizardWindow::saveDialog(const std::string& filter) {
  return win32ui::showSaveDialog(
      handle(), {.filter = filter, .flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_ENABLESIZING});
}

bool WizardWindow::listsBefore(const std::string& first, const std::string& second) {
  // The system's comparison for the user's language, as a sorted tree view orders its items.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, widen(first).c_str(), -1,
                        widen(second).c_str(), -1) == CSTR_LESS_THAN;
}

}  // namespace qm::setup::win32
