// Drawing the wizard from the page flow and the setup state: which page and tabs are shown, the
// buttons of the page, the texts the flow fills in, the install and finish pages' controls, the
// music icons, the removal list and the window's timers.

#include <windows.h>
#include <commctrl.h>

#include "platform/win32/wide_text.h"
#include "setup/win32/wizard_controls.h"
#include "setup/win32/wizard_window.h"

namespace qm::setup::win32 {
namespace {

using qm::win32::widen;

constexpr WizardPage kInstallPages[] = {
    WizardPage::installWelcome, WizardPage::licence, WizardPage::description,
    WizardPage::folderChoice,   WizardPage::ready,   WizardPage::install,
    WizardPage::installFinish};
constexpr WizardPage kRemovalPages[] = {WizardPage::removalWelcome, WizardPage::removalSelection,
                                        WizardPage::removal, WizardPage::removalFinish};

constexpr UINT kTimerInterval = 1000;

// By the control's own mark: IsWindowVisible also answers false while the wizard is hidden.
bool markedVisible(HWND control) { return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

void showIf(HWND control, bool visible) {
  if (control && markedVisible(control) != visible) {
    ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
  }
}

void enableIf(HWND control, bool enabled) {
  if (control && (IsWindowEnabled(control) != FALSE) != enabled) EnableWindow(control, enabled);
}

void checkIf(HWND control, bool checked) {
  const WPARAM state = checked ? BST_CHECKED : BST_UNCHECKED;
  if (static_cast<WPARAM>(SendMessageW(control, BM_GETCHECK, 0, 0)) != state) {
    SendMessageW(control, BM_SETCHECK, state, 0);
  }
}

void showOption(HWND control, const FinishOption& option) {
  showIf(control, option.visible);
  enableIf(control, option.enabled);
  checkIf(control, option.ticked);
}

}  // namespace

void WizardWindow::refresh() {
  if (endRequested_) return;
  const std::optional<WizardPage> current = flow_.currentPage();
  refreshTabs();
  for (const PageView& page : pages_) {
    const bool shown = current && page.page == *current;
    if (shown) refreshButtons(page);
    showIf(page.window, shown);
  }
  if (!current) {
    syncTimers();
    return;
  }

  PageView& page = view(*current);
  if (isInstallPage(*current)) {
    const MusicIcons icons = flow_.musicIcons();
    showIf(page.musicOn, icons.onVisible);
    showIf(page.musicOff, icons.offVisible);
    refreshInstallPages();
  }

  // Keep the focus on the page that is shown, a hidden control cannot take keys: on "Далее"
  // where it can be pressed, otherwise on the first button that can.
  HWND focus = GetFocus();
  if (GetForegroundWindow() == window_ && (!focus || !IsWindowVisible(focus) || !IsWindowEnabled(focus))) {
    HWND chosen = nullptr;
    for (const auto& [button, control] : page.buttons) {
      if (!markedVisible(control) || !IsWindowEnabled(control)) continue;
      if (!chosen || button == WizardButton::next) chosen = control;
    }
    if (chosen) SetFocus(chosen);
  }
  syncTimers();
}

void WizardWindow::refreshTabs() {
  const std::optional<WizardPage> current = flow_.currentPage();
  std::vector<WizardPage> shown;
  if (current) {
    const bool install = isInstallPage(*current);
    const auto addPages = [&](const auto& pages) {
      for (const WizardPage page : pages) {
        if (flow_.tabVisible(page)) shown.push_back(page);
      }
    };
    if (install) {
      addPages(kInstallPages);
    } else {
      addPages(kRemovalPages);
    }
  }
  if (shown != tabPages_) {
    SendMessageW(tabs_, TCM_DELETEALLITEMS, 0, 0);
    for (std::size_t index = 0; index < shown.size(); ++index) {
      const std::wstring caption = widen(pageTitles(shown[index]).tab);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(caption.c_str());
      SendMessageW(tabs_, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
    }
    tabPages_ = shown;
  }
  showIf(tabs_, current.has_value());
  for (std::size_t index = 0; index < tabPages_.size(); ++index) {
    if (current && tabPages_[index] == *current &&
        SendMessageW(tabs_, TCM_GETCURSEL, 0, 0) != static_cast<LRESULT>(index)) {
      SendMessageW(tabs_, TCM_SETCURSEL, index, 0);
    }
  }
}

void WizardWindow::refreshButtons(const PageView& page) {
  for (const ButtonView& button : flow_.buttons(page.page)) {
    for (const auto& [which, control] : page.buttons) {
      if (which != button.button) continue;
      showIf(control, button.visible);
      enableIf(control, button.enabled);
    }
  }
}

void WizardWindow::refreshInstallPages() {
  const InstallPageControls& controls = state_.installPages;

  PageView& welcome = view(WizardPage::installWelcome);
  setText(welcome.text, widen(flow_.welcomeText()));
  showIf(welcome.text, flow_.welcomeTextVisible());

  const LicenceChoice choice = flow_.licenceChoice();
  checkIf(acceptLicence_, choice == LicenceChoice::accepted);
  checkIf(refuseLicence_, choice == LicenceChoice::refused);

  setText(pathLabel_, widen(flow_.pathLabel()));
  const ReadyPageValues& ready = flow_.readyPage();
  setText(readyProgram_, widen(ready.program));
  setText(readyVendor_, widen(ready.vendor));
  setText(readyPath_, widen(ready.path));
  setText(readySize_, widen(ready.size));

  showIf(installLog_, controls.installLogVisible);

  setText(view(WizardPage::installFinish).heading, widen(controls.finishTitle));
  setText(view(WizardPage::installFinish).text, widen(controls.finishText));
  setText(siteLabel_, widen(controls.siteLabel));
  showIf(siteCaption_, controls.siteVisible);
  showIf(siteLabel_, controls.siteVisible);
  showOption(desktopShortcuts_, controls.desktopShortcuts);
  showOption(menuShortcuts_, controls.menuShortcuts);
  showOption(launchProgram_, controls.launchProgram);
}

void WizardWindow::refreshRemovalList() {
  const std::vector<RemovalItem>& items = state_.removal.items;
  fillingRemovalList_ = true;
  const auto count = static_cast<std::size_t>(SendMessageW(removalList_, LVM_GETITEMCOUNT, 0, 0));
  if (count != items.size()) {
    SendMessageW(removalList_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(removalList_, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t index = 0; index < items.size(); ++index) {
      const std::wstring text = widen(items[index].text);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(index);
      item.pszText = const_cast<wchar_t*>(text.c_str());
      SendMessageW(removalList_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The column is as wide as the longest item, so that no path is cut; the list scrolls.
    RECT listArea;
    GetClientRect(removalList_, &listArea);
    SendMessageW(removalList_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    const auto width = static_cast<int>(SendMessageW(removalList_, LVM_GETCOLUMNWIDTH, 0, 0));
    if (width < listArea.right) SendMessageW(removalList_, LVM_SETCOLUMNWIDTH, 0, listArea.right);
    SendMessageW(removalList_, WM_SETREDRAW, TRUE, 0);
  }
  for (std::size_t index = 0; index < items.size(); ++index) {
    const UINT wanted = items[index].selected ? LVIS_SELECTED : 0;
    const auto now = static_cast<UINT>(
        SendMessageW(removalList_, LVM_GETITEMSTATE, index, LVIS_SELECTED));
    if (now == wanted) continue;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = wanted;
    SendMessageW(removalList_, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
  }
  fillingRemovalList_ = false;
  InvalidateRect(removalList_, nullptr, TRUE);
}

void WizardWindow::syncTimers() {
  for (std::size_t index = 0; index < timerSet_.size(); ++index) {
    const bool running = flow_.timerRunning(static_cast<WizardTimer>(index));
    if (running == timerSet_[index]) continue;
    // A timer is set only when it starts, so that a redraw never puts its tick off.
    if (running) {
      SetTimer(window_, index + 1, kTimerInterval, nullptr);
    } else {
      KillTimer(window_, index + 1);
    }
    timerSet_[index] = running;
  }
}

void WizardWindow::setWizardPicture(std::shared_ptr<const Picture> picture) {
  wizardPicture_ = std::move(picture);
  pageSurface_.setPicture(wizardPicture_.get(), pageSize_, GetSysColor(COLOR_WINDOW));
  for (const PageView& page : pages_) {
    if (page.window) InvalidateRect(page.window, nullptr, TRUE);
  }
}

HWND WizardWindow::memoControl(Memo memo) const {
  switch (memo) {
    case Memo::licence:
      return licenceMemo_;
    case Memo::description:
      return descriptionMemo_;
    case Memo::installLog:
      return installLog_;
    case Memo::removalReport:
      return removalReport_;
  }
  return nullptr;
}

HWND WizardWindow::progressControl(ProgressBarId bar) const {
  return bar == ProgressBarId::install ? installProgress_ : removalProgress_;
}

}  // namespace qm::setup::win32
