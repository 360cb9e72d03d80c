// The wizard window as the engines' SetupUi: boxes, the pump, the end of the program, progress
// bars, memos, the unpack window, the report's save dialog and the list's sort order.

#include <windows.h>
#include <commctrl.h>

#include "platform/win32/wide_text.h"
#include "setup/win32/progress_bar.h"
#include "setup/win32/setup_dialogs.h"
#include "setup/win32/unpack_window.h"
#include "setup/win32/wizard_window.h"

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
  MessageBoxW(owner == MessageOwner::none ? nullptr : window_, widen(text).c_str(),
              widen(title).c_str(), MB_OK | iconFlag(icon));
}

bool WizardWindow::askYesNo(const std::string& text, const std::string& title) {
  return MessageBoxW(window_, widen(text).c_str(), widen(title).c_str(), MB_YESNO) == IDYES;
}

void WizardWindow::processPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The program is ending: leave the request for the message loop and let nothing else in.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!IsDialogMessageW(window_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void WizardWindow::endProgram() {
  if (endRequested_) return;
  endRequested_ = true;
  for (UINT_PTR id = 1; id <= timerSet_.size(); ++id) KillTimer(window_, id);
  timerSet_.fill(false);
  ShowWindow(window_, SW_HIDE);
  PostQuitMessage(0);
}

void WizardWindow::showPage(WizardPage) { refresh(); }

void WizardWindow::showProgress(ProgressBarId bar, const ProgressBar& state) {
  setBarProgress(progressControl(bar), state.position, state.maximum);
}

void WizardWindow::setMemoLines(Memo memo, const std::vector<std::string>& lines) {
  SetWindowTextW(memoControl(memo), memoText(lines).c_str());
}

void WizardWindow::addMemoLine(Memo memo, const std::string& line) {
  HWND control = memoControl(memo);
  std::wstring text = widen(line);
  if (GetWindowTextLengthW(control) > 0) text.insert(0, L"\r\n");
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(control));
  SendMessageW(control, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  // The caret to the start of the new line: the memo shows it from its beginning, not scrolled
  // to the end of a long path.
  const auto lastLine = SendMessageW(control, EM_GETLINECOUNT, 0, 0) - 1;
  const LRESULT lineStart = SendMessageW(control, EM_LINEINDEX, static_cast<WPARAM>(lastLine), 0);
  SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(lineStart), lineStart);
  SendMessageW(control, EM_SCROLLCARET, 0, 0);
}

void WizardWindow::removeMemoLine(Memo memo, std::size_t index) {
  HWND control = memoControl(memo);
  const auto lineCount = static_cast<std::size_t>(SendMessageW(control, EM_GETLINECOUNT, 0, 0));
  if (index >= lineCount) return;
  // The line with the break after it; the last line with the break before it.
  LRESULT start = SendMessageW(control, EM_LINEINDEX, index, 0);
  LRESULT end = 0;
  if (index + 1 < lineCount) {
    end = SendMessageW(control, EM_LINEINDEX, index + 1, 0);
  } else {
    end = GetWindowTextLengthW(control);
    if (index > 0) start -= 2;
  }
  SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(start), end);
  SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
}

void WizardWindow::installControlsChanged() { refresh(); }

void WizardWindow::removalListChanged() { refreshRemovalList(); }

void WizardWindow::showUnpackWindow() {
  EnableWindow(window_, FALSE);
  unpackWindow_ = UnpackWindow::create(instance_, wizardPicture_);
}

void WizardWindow::showUnpackStep(std::string_view stepText) {
  if (unpackWindow_) unpackWindow_->showStep(widen(stepText));
}

void WizardWindow::showUnpackProgress(std::uint64_t position, std::uint64_t maximum) {
  if (unpackWindow_) unpackWindow_->showProgress(position, maximum);
}

void WizardWindow::closeUnpackWindow() {
  EnableWindow(window_, TRUE);
  unpackWindow_.reset();
}

std::optional<std::string> WizardWindow::saveDialog(const std::string& filter) {
  return saveFileDialog(window_, filter);
}

bool WizardWindow::listsBefore(const std::string& first, const std::string& second) {
  // The system's comparison for the user's language, as a sorted tree view orders its items.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, widen(first).c_str(), -1,
                        widen(second).c_str(), -1) == CSTR_LESS_THAN;
}

}  // namespace qm::setup::win32
