// The wizard window as the engines' SetupUi: boxes, the pump, the end of the program, progress
// bars, memos, the unpack window, the report's save dialog and the list's sort order.

#include <windows.h>
#include <commdlg.h>

#include "platform/file_streams.h"
#include "platform/win32/wide_text.h"
#include "setup/administrator_rights.h"
#include "setup/command_line.h"
#include "setup/package_files.h"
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

// A step's pump lets messages through, and draws what changed, at most this often: often enough
// for a bar that moves and a window that answers at once, rarely enough that thousands of small
// files do not each pay for a pass through the message queue and a redraw.
constexpr ULONGLONG kDrawIntervalMs = 50;

}  // namespace

void WizardWindow::showMessage(const std::string& text, const std::string& title,
                               platform::MessageIcon icon, MessageOwner owner) {
  drawPendingChanges();
  win32ui::showMessage(owner == MessageOwner::none ? nullptr : handle(), text, title, iconFlag(icon));
}

bool WizardWindow::askYesNo(const std::string& text, const std::string& title) {
  drawPendingChanges();
  return win32ui::askYesNo(handle(), text, title);
}

void WizardWindow::processPendingMessages() {
  const ULONGLONG now = GetTickCount64();
  if (lastPump_ != 0 && now - lastPump_ < kDrawIntervalMs) return;
  lastPump_ = now;
  drawPendingChanges();
  win32ui::processPendingMessages(handle());
}

void WizardWindow::drawPendingChanges() {
  for (const Memo memo : {Memo::licence, Memo::description, Memo::installLog, Memo::removalReport}) {
    const win32ui::Edit control = memoControl(memo);
    if (IsWindowVisible(control.handle())) {
      memos_[static_cast<std::size_t>(memo)].draw(control);
    }
  }
  for (const ProgressBarId bar : {ProgressBarId::install, ProgressBarId::removal}) {
    std::optional<ProgressBar>& pending = pendingBars_[static_cast<std::size_t>(bar)];
    if (pending) progressControl(bar).setProgress(pending->position, pending->maximum);
    pending.reset();
  }
  if (pendingUnpackProgress_ && unpackWindow_) {
    unpackWindow_->showProgress(pendingUnpackProgress_->first, pendingUnpackProgress_->second);
  }
  pendingUnpackProgress_.reset();
}

void WizardWindow::setStartContext(StartContext context) { startContext_ = std::move(context); }

// A folder that needs rights this run lacks: the installation goes on in an elevated run of the
// program, started on the same package with this folder, while this window waits hidden and
// then ends with that run's exit code. A refused prompt keeps the user on the folder page.
bool WizardWindow::goOnWithInstallFolder(const std::string& folder) {
  // The checked copy of the package's description, not the file beside the package.
  const std::string setupInfo = inWorkFolder(state_, package::kSetupInfoFileName);
  const bool needed = installationNeedsAdministratorRights(
      system_, [this, &setupInfo] { return platform::openFileReader(system_, setupInfo); }, folder);
  if (rightsActionFor(needed, system_.hasAdministratorRights(), system_.osVersion(),
                      startContext_.restartedElevated) == RightsAction::proceed) {
    return true;
  }
  ShowWindow(handle(), SW_HIDE);
  const ElevatedRun run = runElevated(widen(state_.programFile),
                                      withInstallFolder(startContext_.commandTail, folder),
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

bool WizardWindow::handBackStart(const std::string& target) {
  return handBackWindow_ && handBackToWaitingRun(*handBackWindow_, target);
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
  pendingBars_[static_cast<std::size_t>(bar)] = state;
}

void WizardWindow::setMemoLines(Memo memo, const std::vector<std::string>& lines) {
  memos_[static_cast<std::size_t>(memo)].setLines(memoControl(memo), lines);
}

void WizardWindow::addMemoLine(Memo memo, const std::string& line) {
  memos_[static_cast<std::size_t>(memo)].addLine(line);
}

void WizardWindow::removeMemoLine(Memo memo, std::size_t index) {
  memos_[static_cast<std::size_t>(memo)].removeLine(index);
}

void WizardWindow::installControlsChanged() { refresh(); }

void WizardWindow::removalListChanged() { refreshRemovalList(); }

void WizardWindow::showUnpackWindow() {
  EnableWindow(handle(), FALSE);
  unpackWindow_ = UnpackWindow::create(instance_, wizardPicture_);
}

void WizardWindow::showUnpackStep(std::string_view stepText) {
  drawPendingChanges();
  if (unpackWindow_) unpackWindow_->showStep(widen(stepText));
}

void WizardWindow::showUnpackProgress(std::uint64_t position, std::uint64_t maximum) {
  pendingUnpackProgress_.emplace(position, maximum);
}

void WizardWindow::closeUnpackWindow() {
  pendingUnpackProgress_.reset();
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
