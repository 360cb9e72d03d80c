/*
 * Drives the wizard as a state machine: a button press is checked against the buttons of the
 * current page, then becomes a page change, a change of the settings or a run of an engine.
 * Entering a page updates the flow's own flags first and tells the window last, because the window
 * redraws by reading them back. The long steps do not run on page entry: the page arms a timer
 * flag and a later tick starts the step, which lets messages through while it works. The setup
 * state is shared with the engines and the window, so folder, log, progress and failure pass
 * between them there. The window must report its creation, then its first show, before presses
 * have any effect, and the exit code is worked out from what the run left behind.
 */
#include "setup/wizard_flow.h"

#include <algorithm>

#include "base/text.h"
#include "package/data_file.h"
#include "setup/finish_step.h"
#include "setup/folder_tokens.h"
#include "setup/install_engine.h"
#include "setup/install_log.h"
#include "setup/package_files.h"
#include "setup/removal.h"
#include "setup/setup_helpers.h"
#include "setup/user_start.h"

namespace qm::setup {
namespace {

using package::Setting;

// Labels of paths and addresses are one line wide: a longer text is cut at this many characters.
constexpr std::size_t kDisplayedCharacters = 55;

// The places of the row of buttons, from the right.
constexpr int kRightPlace = 0;
constexpr int kMiddlePlace = 1;
constexpr int kLeftPlace = 2;

// The settings the welcome step passes through the folder tokens: the installation folder, the
// program to start, the uninstaller's folder and its shortcut's folder.
constexpr Setting kTokenSettings[] = {Setting::DefaultInstallFolder, Setting::ProgramToStart,
                                     Setting::UninstallFolder, Setting::UninstallShortcutFolder};

// The last two fields are visible and enabled, in that order; both must be true for press() to
// accept the button.
ButtonView shownButton(WizardButton button, std::string_view caption, int place) {
  return {button, caption, place, true, true};
}

// A hidden button keeps its entry and its place in the row, so the window can hide the control
// without the others moving.
ButtonView buttonShownIf(WizardButton button, std::string_view caption, int place, bool visible) {
  return {button, caption, place, visible, true};
}

}  // namespace

// The short title comes first and the longer one second; on several pages the two are the same.
PageTitles pageTitles(WizardPage page) {
  switch (page) {
    case WizardPage::installWelcome:
      return {"Приветствие", "Приветствие"};
    case WizardPage::licence:
      return {"Лицензия", "Лицензионное соглашение"};
    case WizardPage::description:
      return {"Описание", "Описание программы"};
    case WizardPage::folderChoice:
      return {"Выбор папки", "Выберите папку для установки"};
    case WizardPage::ready:
      return {"Все готово", "Все готово для установки"};
    case WizardPage::install:
      return {"Установка", "Установка программы"};
    case WizardPage::installFinish:
      return {"Завершение", "Установка завершена"};
    case WizardPage::removalWelcome:
      return {"Приветствие", "Приветствие"};
    case WizardPage::removalSelection:
      return {"Выбор файлов", "Выбор файлов для удаления"};
    case WizardPage::removal:
      return {"Удаление", "Удаление"};
    case WizardPage::removalFinish:
      return {"Завершение", "Завершение"};
  }
  // Reached for a value outside the enumerators; both titles are then empty. The switch has no
  // default so that a compiler can warn about a page added without titles.
  return {};
}

// Decides the set of buttons, the handler of a press and whether the music icons are updated on
// entry. A page missing from both lists would be treated as a removal page.
bool isInstallPage(WizardPage page) {
  switch (page) {
    case WizardPage::installWelcome:
    case WizardPage::licence:
    case WizardPage::description:
    case WizardPage::folderChoice:
    case WizardPage::ready:
    case WizardPage::install:
    case WizardPage::installFinish:
      return true;
    case WizardPage::removalWelcome:
    case WizardPage::removalSelection:
    case WizardPage::removal:
    case WizardPage::removalFinish:
      break;
  }
  return false;
}

// For display only: the result is shortened and lowercased, so it must not go back into a setting
// or be opened as a path. "C:\Demo" becomes "c:\demo", and a path of 60 characters becomes its
// first 55 plus "...", 58 in all.
std::string displayForm(std::string_view pathOrAddress) {
  std::string shown;
  if (text::characterCount(pathOrAddress) <= kDisplayedCharacters) {
    shown = pathOrAddress;
  } else {
    // Cut by characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, and a byte cut
    // could split one.
    shown = text::firstCharacters(pathOrAddress, kDisplayedCharacters);
    shown += "...";
  }
  // Only the Latin capitals: the bytes of every other character in UTF-8 lie outside A..Z.
  for (char& byte : shown) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return shown;
}

// The engines are given engineUi_, which knows this flow, while the flow's own calls go to ui_
// directly and put an OpenBox around their questions themselves.
WizardFlow::WizardFlow(platform::System& system, SetupUi& ui, SetupState& state)
    : system_(system), ui_(ui), state_(state), engineUi_(*this, ui) {}

// --- The start ----------------------------------------------------------------------------------

WizardCreation WizardFlow::windowCreated() { return Startup(system_, engineUi_, state_).windowCreated(); }

WizardStart WizardFlow::windowShown() {
  WizardStart start = Startup(system_, engineUi_, state_).windowShown();
  // No page is entered when start-up ends the program or no run mode was chosen; press() then does
  // nothing, as there is no current page.
  if (start.programEnds || state_.runMode == SetupMode::None) return start;
  std::unique_ptr<platform::MediaPlayer> player;
  // Without a music file the player stays null, which begin() takes as "no music".
  if (start.musicFile) player = startMusic(system_, *start.musicFile);
  begin(start, std::move(player));
  return start;
}

void WizardFlow::begin(const WizardStart& start,
                       std::unique_ptr<platform::MediaPlayer> musicPlayer) {
  // A removal run has no music and no optional tabs; a player passed in would be released on
  // return.
  if (state_.runMode == SetupMode::Removal) {
    enterPage(WizardPage::removalWelcome);
    return;
  }
  welcomeText_ = start.welcomeText;
  welcomeTextVisible_ = true;
  licenceTabVisible_ = start.licencePageShown;
  descriptionTabVisible_ = start.descriptionPageShown;
  musicPlayer_ = std::move(musicPlayer);
  // Tests the member, since the parameter is null after the move. The music fields must be set
  // before the page is entered, because entering works out the icons from them.
  musicAvailable_ = musicPlayer_ != nullptr;
  musicOn_ = musicAvailable_;
  musicLoopTimer_ = musicAvailable_;
  enterPage(WizardPage::installWelcome);
}

// --- Pages --------------------------------------------------------------------------------------

void WizardFlow::enterPage(WizardPage page) {
  // The first page has nothing to leave. The old page's timers are disarmed before the new page
  // arms its own, so entering the same page again leaves its timer armed.
  if (currentPage_) leavePage(*currentPage_);
  currentPage_ = page;
  showPageEvent(page);
  // Must come last: the window ignores which page is named here and redraws everything from the
  // flow's current state.
  ui_.showPage(page);
}

void WizardFlow::leavePage(WizardPage page) {
  // The list is refreshed by ticks just while its page is shown.
  if (page == WizardPage::removalSelection) removalListTimer_ = false;
  // The install step runs only on its page: a cancel confirmed before the timer's first tick
  // turns to the finish page, and the step must not start behind it.
  if (page == WizardPage::install) installStepTimer_ = false;
}

void WizardFlow::showPageEvent(WizardPage page) {
  // Brings the icons back to what the player really does, after a failed switch left the icon
  // showing the click instead.
  if (isInstallPage(page)) setMusicIconsFromState();
  switch (page) {
    case WizardPage::installWelcome:
      // Until an installation starts, exitCode() reports the run as refused.
      state_.installStarted = false;
      break;
    case WizardPage::install:
      // Arms the step without running it, so the page can appear before the long work begins.
      installStepTimer_ = true;
      break;
    case WizardPage::removalSelection:
      removalListTimer_ = true;
      break;
    case WizardPage::removal:
      removalStepTimer_ = true;
      break;
    default:
      break;
  }
}

// The setting's text decides which pages Next and Back visit; whether the tab is shown comes
// separately from the start-up result.
bool WizardFlow::hasLicence() const { return !state_.settings[Setting::Licence].empty(); }
bool WizardFlow::hasDescription() const { return !state_.settings[Setting::Description].empty(); }

bool WizardFlow::tabVisible(WizardPage page) const {
  if (page == WizardPage::licence) return licenceTabVisible_;
  if (page == WizardPage::description) return descriptionTabVisible_;
  return true;
}

// --- Buttons ------------------------------------------------------------------------------------

std::vector<ButtonView> WizardFlow::buttons(WizardPage page) const {
  return isInstallPage(page) ? installButtons(page) : removalButtons(page);
}

// Describes the buttons afresh on each call from the current flags, so drawing and the check in
// press() use the same rules.
std::vector<ButtonView> WizardFlow::installButtons(WizardPage page) const {
  const InstallPageControls& controls = state_.installPages;
  const ButtonView exit = shownButton(WizardButton::exit, kExitCaption, kRightPlace);
  const ButtonView next = shownButton(WizardButton::next, kNextCaption, kMiddlePlace);
  switch (page) {
    case WizardPage::installWelcome:
      return {exit, next};
    case WizardPage::licence:
      // Next stays visible but is disabled until the licence is accepted; refusing it disables the
      // button again.
      return {exit,
              {WizardButton::next, kNextCaption, kMiddlePlace, true,
               licenceChoice_ == LicenceChoice::accepted}};
    case WizardPage::description:
      return {exit, next,
              buttonShownIf(WizardButton::back, kBackCaption, kLeftPlace, descriptionBackVisible_)};
    case WizardPage::folderChoice:
      return {exit, next,
              buttonShownIf(WizardButton::back, kBackCaption, kLeftPlace, folderBackVisible_)};
    case WizardPage::ready:
      return {exit, next, shownButton(WizardButton::back, kBackCaption, kLeftPlace)};
    case WizardPage::install:
      // Cancel and Next share the right-hand place, so the visibility flags decide which of them
      // occupies it.
      return {
          buttonShownIf(WizardButton::cancel, kCancelCaption, kRightPlace,
                        controls.cancelButtonVisible),
          buttonShownIf(WizardButton::next, kNextCaption, kRightPlace, controls.nextButtonVisible),
          buttonShownIf(WizardButton::details, kDetailsCaption, kMiddlePlace,
                        controls.detailsButtonVisible)};
    case WizardPage::installFinish:
      return {exit, buttonShownIf(WizardButton::back, kBackCaption, kLeftPlace,
                                  controls.backButtonVisible)};
    default:
      return {};
  }
}

std::vector<ButtonView> WizardFlow::removalButtons(WizardPage page) const {
  const ButtonView exit = shownButton(WizardButton::exit, kExitCaption, kRightPlace);
  switch (page) {
    case WizardPage::removalWelcome:
    case WizardPage::removalSelection:
      return {exit, shownButton(WizardButton::next, kNextCaption, kMiddlePlace)};
    case WizardPage::removalFinish:
      return {exit, shownButton(WizardButton::saveReport, kSaveReportCaption, kMiddlePlace)};
    // The page where the removal runs has no buttons, so press() ignores everything there.
    default:
      return {};
  }
}

// The gate for button presses, including those made by the progress bar and by a close during the
// install step. It asks for the page's buttons again at the time of the press, so a late click on
// a button that has since been hidden or disabled does nothing.
void WizardFlow::press(WizardButton pressed) {
  if (!currentPage_) return;
  // Copied because handling the press may change the current page.
  const WizardPage page = *currentPage_;
  bool usable = false;
  for (const ButtonView& view : buttons(page)) {
    if (view.button == pressed && view.visible && view.enabled) usable = true;
  }
  if (!usable) return;
  if (isInstallPage(page)) {
    pressOnInstallPage(page, pressed);
  } else {
    pressOnRemovalPage(page, pressed);
  }
}

void WizardFlow::pressOnInstallPage(WizardPage page, WizardButton button) {
  // On the finish page Exit completes the installation instead, so it must not bring up the
  // question about leaving.
  if (button == WizardButton::exit && page != WizardPage::installFinish) {
    requestClose();
    return;
  }
  switch (page) {
    case WizardPage::installWelcome:
      nextFromWelcomePage();
      break;
    case WizardPage::licence:
      enterPage(hasDescription() ? WizardPage::description : WizardPage::folderChoice);
      break;
    case WizardPage::description:
      // Back is visible here just when there is a licence to go back to; nextFromWelcomePage()
      // hides it otherwise.
      enterPage(button == WizardButton::next ? WizardPage::folderChoice : WizardPage::licence);
      break;
    case WizardPage::folderChoice:
      if (button == WizardButton::back) {
        // The order matters: the space check comes first, so an elevated run is not started for a
        // folder that is too small. When the second call returns false, either the program is
        // ending or the user stays on this page.
        backFromFolderPage();
      } else if (enoughSpaceIn(state_.settings[Setting::DefaultInstallFolder]) &&
                 ui_.goOnWithInstallFolder(state_.settings[Setting::DefaultInstallFolder])) {
        readyPage_.path = pathLabel_;
        enterPage(WizardPage::ready);
      }
      break;
    case WizardPage::ready:
      if (button == WizardButton::back) {
        enterPage(WizardPage::folderChoice);
      } else {
        nextFromReadyPage();
      }
      break;
    case WizardPage::install:
      if (button == WizardButton::cancel) {
        // Engines are made for a single call and work on state_, so whatever must outlast the call
        // has to be kept there.
        InstallEngine(system_, engineUi_, state_).cancelInstallation();
      } else if (button == WizardButton::details) {
        toggleInstallLog();
      } else {
        enterPage(WizardPage::installFinish);
      }
      break;
    case WizardPage::installFinish:
      if (button == WizardButton::back) {
        enterPage(WizardPage::install);
      } else {
        FinishStep(system_, engineUi_, state_).finishInstallation();
      }
      break;
    default:
      break;
  }
}

// The two buttons with a meaning of their own are handled first; what is left is Next, whose
// effect depends on the page.
void WizardFlow::pressOnRemovalPage(WizardPage page, WizardButton button) {
  if (button == WizardButton::exit) {
    requestClose();
  } else if (button == WizardButton::saveReport) {
    Removal(system_, engineUi_, state_).saveReport();
  } else if (page == WizardPage::removalWelcome) {
    enterPage(WizardPage::removalSelection);
  } else if (page == WizardPage::removalSelection) {
    Removal(system_, engineUi_, state_).confirmRemovalSelection();
  }
}

// Prepares everything the later pages show. No button leads back to the welcome page, so the
// settings are rewritten once per run.
void WizardFlow::nextFromWelcomePage() {
  const SystemFolders folders = systemFoldersOf(system_);
  for (const Setting tokenSetting : kTokenSettings) {
    std::string& setting = state_.settings[tokenSetting];
    // An empty setting means there is nothing to resolve and must stay empty, as later checks test
    // for that.
    if (!setting.empty()) setting = resolveFolderTokens(setting, folders);
  }
  // A preset folder wins over the folder of an earlier installation, which wins over the package's
  // default. Both are taken as they stand, after the tokens were resolved.
  if (state_.presetInstallFolder) {
    state_.settings[Setting::DefaultInstallFolder] = *state_.presetInstallFolder;
  } else if (state_.earlier && !state_.earlier->installFolder.empty()) {
    // The product is installed already: it goes where it is, unless the user chooses otherwise.
    state_.settings[Setting::DefaultInstallFolder] = state_.earlier->installFolder;
  }
  const package::InstallationSettings& settings = state_.settings;
  if (!settings[Setting::DefaultInstallFolder].empty()) {
    pathLabel_ = displayForm(settings[Setting::DefaultInstallFolder]);
  }

  // "Demo" and "1.2" give "Demo 1.2".
  readyPage_.program = settings[Setting::ProgramName] + " " + settings[Setting::ProgramVersion];
  readyPage_.vendor = settings[Setting::Vendor];
  readyPage_.size = state_.sizeText + " " + state_.sizeUnit;

  // The bar counts package entries: 120 entries start as 0 of 120.
  state_.installProgress.setMaximum(state_.entryCount);
  state_.installProgress.setPosition(0);
  ui_.showProgress(ProgressBarId::install, state_.installProgress);

  if (!settings[Setting::WebSite].empty()) {
    state_.installPages.siteLabel = displayForm(settings[Setting::WebSite]);
    ui_.installControlsChanged();
  }

  if (hasLicence()) {
    enterPage(WizardPage::licence);
  } else if (hasDescription()) {
    // Back would lead to a licence page this package does not have.
    descriptionBackVisible_ = false;
    enterPage(WizardPage::description);
  } else {
    folderBackVisible_ = false;
    enterPage(WizardPage::folderChoice);
  }
}

void WizardFlow::backFromFolderPage() {
  // Tried first because it lies directly before the folder page; the licence is next when there is
  // no description.
  if (hasDescription()) {
    enterPage(WizardPage::description);
  } else if (hasLicence()) {
    enterPage(WizardPage::licence);
  } else {
    folderBackVisible_ = false;
  }
}

void WizardFlow::nextFromReadyPage() {
  // Cleared before the step is armed: exitCode() can take an empty log as a sign that nothing was
  // installed, so old lines must not remain.
  state_.installLog.clear();
  ui_.setMemoLines(Memo::installLog, state_.installLog);
  enterPage(WizardPage::install);
}

void WizardFlow::toggleInstallLog() {
  // A reference into the shared state, so the window sees the new value when it redraws.
  bool& logVisible = state_.installPages.installLogVisible;
  logVisible = !logVisible;
  ui_.installControlsChanged();
}

// --- Other events -------------------------------------------------------------------------------

void WizardFlow::acceptLicence() { licenceChoice_ = LicenceChoice::accepted; }

void WizardFlow::refuseLicence() {
  // Stays refused if the user then answers that they do not want to leave, so Next is disabled
  // until the licence is accepted.
  licenceChoice_ = LicenceChoice::refused;
  requestClose();
}

void WizardFlow::folderChosen(const std::optional<std::string>& folder) {
  // No folder or an empty one leaves the earlier choice in place.
  if (!folder || folder->empty()) return;
  // The label gets the shortened form and the setting the full path. The ready page copies the
  // label later, when Next succeeds on the folder page.
  pathLabel_ = displayForm(*folder);
  state_.settings[Setting::DefaultInstallFolder] = *folder;
}

void WizardFlow::installProgressBarClicked() {
  // Only while "Отмена" can be pressed: after the install step the button is hidden, and a click
  // on the bar, back from the finish page, must not roll back a completed installation.
  press(WizardButton::cancel);
}

void WizardFlow::openVendorSite() {
  startForUser(system_, engineUi_, state_, state_.settings[Setting::WebSite]);
}

// Returns true without a message when the free space is at least the total size; an exact fit
// passes.
bool WizardFlow::enoughSpaceIn(const std::string& folder) {
  const std::int64_t freeSpace = system_.freeDiskSpace(folder);
  // Compared as signed numbers, so a negative free space counts as too little instead of turning
  // into a huge unsigned value.
  if (freeSpace >= static_cast<std::int64_t>(state_.totalSize)) return true;
  // Marks a box as open until the function returns, so that a timer tick arriving behind it does
  // not start a step.
  const OpenBox open(*this);
  ui_.showMessage("Для установки требуется минимум " + state_.sizeText + " " + state_.sizeUnit +
                      " свободного места на диске выбранной папки. Выберите другую папку.",
                  "Ошибка", platform::MessageIcon::Error, MessageOwner::applicationWindow);
  return false;
}

void WizardFlow::setMusicIconsFromState() {
  // The "on" icon shows whenever there is music; silence is shown by the "off" icon in addition.
  musicIcons_.onVisible = musicAvailable_;
  musicIcons_.offVisible = musicAvailable_ && !musicOn_;
}

// The player's failure leaves the music as it was; the icon follows the click all the same, as
// the user sees the switch answer.
void WizardFlow::turnMusicOff() {
  // Without a player nothing is paused and the loop timer keeps its state.
  if (musicPlayer_ && musicPlayer_->pause()) {
    musicOn_ = false;
    musicLoopTimer_ = false;
  }
  musicIcons_.offVisible = true;
}

void WizardFlow::turnMusicOn() {
  if (musicPlayer_ && musicPlayer_->play()) {
    musicOn_ = true;
    // The loop check runs again with the music, so the end of the track is noticed.
    musicLoopTimer_ = true;
  }
  musicIcons_.offVisible = false;
}

void WizardFlow::selectRemovalItem(std::size_t index, bool selected) {
  // The selection lives in the shared state, which is why a temporary object is enough.
  Removal(system_, engineUi_, state_).setSelected(index, selected);
}

void WizardFlow::clearRemovalSelection() { Removal(system_, engineUi_, state_).clearSelection(); }

void WizardFlow::selectAllRemovalItems() { Removal(system_, engineUi_, state_).selectAll(); }

// These flags say which timers are wanted; the flow owns no system timers itself.
bool WizardFlow::timerRunning(WizardTimer timer) const {
  switch (timer) {
    case WizardTimer::installStep:
      return installStepTimer_;
    case WizardTimer::removalStep:
      return removalStepTimer_;
    case WizardTimer::removalList:
      return removalListTimer_;
    case WizardTimer::musicLoop:
      return musicLoopTimer_;
  }
  return false;
}

// Each case checks its flag again, because a tick already in the message queue can still arrive
// after its timer was stopped.
void WizardFlow::timerFired(WizardTimer timer) {
  switch (timer) {
    case WizardTimer::installStep:
      // Behind a question the step would run unseen, and a cancel answered afterwards would find
      // a finished installation: the timer stays armed and the step starts at a later tick.
      if (!installStepTimer_ || openBoxes_ > 0) return;
      // Cleared before the step runs: the step lets messages through, and another tick must not
      // start it a second time inside itself.
      installStepTimer_ = false;
      installStepRunning_ = true;
      // The running flag must fall on an exception too, or each later close would be taken as a
      // cancel of a step that no longer runs.
      try {
        InstallEngine(system_, engineUi_, state_).runInstallStep();
      } catch (...) {
        installStepRunning_ = false;
        throw;
      }
      installStepRunning_ = false;
      break;
    case WizardTimer::removalStep:
      if (!removalStepTimer_ || openBoxes_ > 0) return;
      removalStepTimer_ = false;
      // Set before the step, so that exitCode() judges by the report even when the step throws.
      removalStepRan_ = true;
      Removal(system_, engineUi_, state_).runRemovalStep();
      break;
    case WizardTimer::removalList:
      // The flag stays set, so the list is refreshed at each tick until the page is left.
      if (removalListTimer_) ui_.removalListChanged();
      break;
    case WizardTimer::musicLoop: {
      if (!musicLoopTimer_ || !musicPlayer_) return;
      // Position and length are -1 when the player cannot tell: no end has been reached then.
      const std::int64_t length = musicPlayer_->length();
      const std::int64_t position = musicPlayer_->position();
      // With a length of 180000, position 180000 starts the track again and 179000 does not; the
      // timer stays armed for the next round.
      if (length >= 0 && position >= length) musicPlayer_->playFromStart();
      break;
    }
  }
}

// The order of the checks matters: whether anything started, then a recorded failure, then what
// the log holds.
ExitCode WizardFlow::exitCode() const {
  if (state_.runMode == SetupMode::Removal) {
    // The user left before the removal began, so the report says nothing yet.
    if (!removalStepRan_) return ExitCode::refused;
    // Anything that stays listed (not removable now, or left to the next restart) is an error;
    // what the user chose to keep is not.
    const std::vector<std::string>& report = state_.removal.report;
    const bool anyLeft = std::any_of(report.begin(), report.end(), [](const std::string& line) {
      return line.starts_with(kRemovalFailed) || line.starts_with(kDeletedAtRestart);
    });
    return anyLeft ? ExitCode::finishedWithErrors : ExitCode::done;
  }
  if (state_.runMode != SetupMode::Installation || !state_.installStarted) return ExitCode::refused;
  // A recorded failure outranks the log: the result depends on whether the machine was brought
  // back to its earlier state.
  if (state_.failure) {
    return state_.failure->machineAsBefore ? ExitCode::failedAndRolledBack : ExitCode::finishedWithErrors;
  }
  const std::vector<std::string>& log = state_.installLog;
  // A step that stopped before its first item, or a cancel that took everything away again,
  // leaves the machine as it was.
  if (log.empty() && (state_.cancelRequested || currentPage_ != WizardPage::installFinish)) {
    return ExitCode::refused;
  }
  const bool anyFailed = std::any_of(log.begin(), log.end(),
                                     [](const std::string& line) { return isErrorLine(line); });
  // One error message shown is enough: a log without error lines and errorMessages_ at 1 still
  // gives finishedWithErrors.
  return anyFailed || errorMessages_ > 0 || state_.cancelRequested ? ExitCode::finishedWithErrors
                                                                   : ExitCode::done;
}

// Returns true just when the user agreed and the end of the program was requested; on false the
// window must stay open.
bool WizardFlow::requestClose() {
  // The step lets the user's clicks through between items. Leaving then would either finish the
  // installation unseen and without its uninstaller, or leave it half done: the close is taken
  // as the cancel, which asks, rolls back what is installed and turns to the finish page.
  if (installStepRunning_) {
    // Goes through press(), so it has no effect while the cancel button is hidden.
    press(WizardButton::cancel);
    return false;
  }
  bool leave = false;
  {
    // The inner block ends the mark as soon as the question is answered; until then timerFired()
    // holds the install and removal steps back.
    const OpenBox open(*this);
    leave = ui_.askYesNo(std::string(kCloseQuestion), std::string(kCloseQuestionTitle));
  }
  if (!leave) return false;
  // The temporary data file is removed before the end is requested, and a run that never made one
  // skips this.
  const std::string temporaryDataFile = inWorkFolder(state_, package::kTemporaryDataFileName);
  if (system_.fileExists(temporaryDataFile)) system_.deleteFile(temporaryDataFile);
  ui_.endProgram();
  return true;
}

}  // namespace qm::setup
