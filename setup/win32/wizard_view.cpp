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

// Only a change is made, without activating anything, so a redraw neither flickers nor takes the
// focus away.
void showIf(HWND control, bool visible) {
  if (control && markedVisible(control) != visible) {
    ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
  }
}

void showIf(const win32ui::Control& control, bool visible) { showIf(control.handle(), visible); }

void enableIf(const win32ui::Control& control, bool enabled) {
  if (control && control.enabled() != enabled) control.enable(enabled);
}

void showOption(const win32ui::CheckBox& control, const FinishOption& option) {
  showIf(control, option.visible);
  enableIf(control, option.enabled);
  control.setChecked(option.ticked);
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
    drawPendingChanges();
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
  if (GetForegroundWindow() == handle() && (!focus || !IsWindowVisible(focus) || !IsWindowEnabled(focus))) {
    HWND chosen = nullptr;
    for (const auto& [button, control] : page.buttons) {
      if (!markedVisible(control.handle()) || !control.enabled()) continue;
      if (!chosen || button == WizardButton::next) chosen = control.handle();
    }
    if (chosen) SetFocus(chosen);
  }
  // Now that the page and its controls show or hide as they should: a memo that just appeared
  // ("Подробнее", or the page it lies on) is drawn with every line it waited for.
  drawPendingChanges();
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
    tabs_.clear();
    for (std::size_t index = 0; index < shown.size(); ++index) {
      tabs_.insert(index, pageTitles(shown[index]).tab);
    }
    tabPages_ = shown;
  }
  showIf(tabs_, current.has_value());
  for (std::size_t index = 0; index < tabPages_.size(); ++index) {
    if (current && tabPages_[index] == *current && tabs_.selected() != index) tabs_.select(index);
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
  welcome.text.changeText(widen(flow_.welcomeText()));
  showIf(welcome.text, flow_.welcomeTextVisible());

  const LicenceChoice choice = flow_.licenceChoice();
  acceptLicence_.setChecked(choice == LicenceChoice::accepted);
  refuseLicence_.setChecked(choice == LicenceChoice::refused);

  pathLabel_.changeText(widen(flow_.pathLabel()));
  const ReadyPageValues& ready = flow_.readyPage();
  readyProgram_.changeText(widen(ready.program));
  readyVendor_.changeText(widen(ready.vendor));
  readyPath_.changeText(widen(ready.path));
  readySize_.changeText(widen(ready.size));
  layoutReadyPage();

  showIf(installLog_, controls.installLogVisible);

  view(WizardPage::installFinish).heading.changeText(widen(controls.finishTitle));
  view(WizardPage::installFinish).text.changeText(widen(controls.finishText));
  siteLabel_.changeText(widen(controls.siteLabel));
  showIf(siteCaption_, controls.siteVisible);
  showIf(siteLabel_, controls.siteVisible);
  showOption(desktopShortcuts_, controls.desktopShortcuts);
  showOption(menuShortcuts_, controls.menuShortcuts);
  showOption(launchProgram_, controls.launchProgram);
}

void WizardWindow::refreshRemovalList() {
  const std::vector<RemovalItem>& items = state_.removal.items;
  fillingRemovalList_ = true;
  if (removalList_.rowCount() != items.size()) {
    removalList_.setRedraw(false);
    removalList_.clear();
    for (std::size_t index = 0; index < items.size(); ++index) removalList_.insertRow(index, items[index].text);
    // The column is as wide as the longest item, so that no path is cut; the list scrolls.
    const RECT listArea = removalList_.clientArea();
    removalList_.setColumnWidth(0, LVSCW_AUTOSIZE);
    if (removalList_.columnWidth(0) < listArea.right) removalList_.setColumnWidth(0, listArea.right);
    removalList_.setRedraw(true);
  }
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (removalList_.isSelected(index) != items[index].selected) {
      removalList_.setSelected(index, items[index].selected);
    }
  }
  fillingRemovalList_ = false;
  InvalidateRect(removalList_.handle(), nullptr, TRUE);
}

void WizardWindow::syncTimers() {
  for (std::size_t index = 0; index < timerSet_.size(); ++index) {
    const bool running = flow_.timerRunning(static_cast<WizardTimer>(index));
    if (running == timerSet_[index]) continue;
    // A timer is set only when it starts, so that a redraw never puts its tick off.
    if (running) {
      SetTimer(handle(), index + 1, kTimerInterval, nullptr);
    } else {
      KillTimer(handle(), index + 1);
    }
    timerSet_[index] = running;
  }
}

void WizardWindow::setWizardPicture(std::shared_ptr<const Picture> picture) {
  wizardPicture_ = std::move(picture);
  const RECT area = pageArea();
  pageSurface_.setPicture(wizardPicture_.get(), {area.right - area.left, area.bottom - area.top},
                          GetSysColor(COLOR_WINDOW));
  for (const PageView& page : pages_) {
    if (page.window) InvalidateRect(page.window, nullptr, TRUE);
  }
}

win32ui::Edit WizardWindow::memoControl(Memo memo) const {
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
  return {};
}

win32ui::ProgressBar WizardWindow::progressControl(ProgressBarId bar) const {
  return bar == ProgressBarId::install ? installProgress_ : removalProgress_;
}

}  // namespace qm::setup::win32
