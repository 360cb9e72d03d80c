#pragma once
// The setup wizard's page flow, without a window: which page follows which, what every button of
// the two page sets shows and does, the texts that the pages fix or fill in, the music switch and
// its icons, the timers that the pages arm, and the way out of the program. The wizard window
// shows one child per page, turns every user event into one call here and redraws what it shows
// from the answers of this class and of SetupState.
//
// The engines (start-up, install, cancel, finish, removal) are run from here. They get a SetupUi
// that passes everything on to the window's and lets every page change they make pass through
// this class first, so the current page and the pages' show events stay right whoever turns the
// page.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "setup/exit_code.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"
#include "setup/startup.h"

namespace qm::setup {

// --- The texts the pages fix --------------------------------------------------------------------

inline constexpr std::string_view kWizardTitle = "Quillmaker Wizard";

inline constexpr std::string_view kCloseQuestion = "Выйти из программы?";
inline constexpr std::string_view kCloseQuestionTitle = "Подтверждение";

inline constexpr std::string_view kExitCaption = "Выход";
inline constexpr std::string_view kNextCaption = "Далее";
inline constexpr std::string_view kBackCaption = "Назад";
inline constexpr std::string_view kCancelCaption = "Отмена";
inline constexpr std::string_view kDetailsCaption = "Подробнее";
inline constexpr std::string_view kSaveReportCaption = "Сохранить отчет об удалении";

// The licence page's two choices.
inline constexpr std::string_view kAcceptLicence = "Я принимаю лицензионное соглашение";
inline constexpr std::string_view kRefuseLicence = "Я НЕ принимаю лицензионное соглашение";

// The folder page, and the folder browser that its "Выбрать" opens (hidden folders shown,
// information tips on).
inline constexpr std::string_view kFolderCaption = "В эту папку будет установлена программа:";
inline constexpr std::string_view kChooseFolderCaption = "Выбрать";
inline constexpr std::string_view kFolderBrowserTitle = "Папка для установки";
inline constexpr std::string_view kFolderBrowserLabel = "Текущая папка";

// The ready page: four captions over their values, and the text below them.
inline constexpr std::string_view kReadyProgramCaption = "Программа:";
inline constexpr std::string_view kReadyVendorCaption = "Производитель:";
inline constexpr std::string_view kReadyPathCaption = "Папка для установки:";
inline constexpr std::string_view kReadySizeCaption = "Размер программы:";
inline constexpr std::string_view kReadyText =
    "Все готово для начала установки. Для продолжения нажмите кнопку \"Далее\"";
inline constexpr std::string_view kProgramPlaceholder = "%program%";
inline constexpr std::string_view kPathPlaceholder = "%Path%";
inline constexpr std::string_view kSizePlaceholder = "%Size%";

// The install page.
inline constexpr std::string_view kInstallText =
    "Пожалуйста, подождите, происходит установка программы. Этот процесс займет некоторое время";
inline constexpr std::string_view kInstallProgressCaption = "Прогресс установки:";

// The finish page; its title, text and site label are in InstallPageControls.
inline constexpr std::string_view kSiteCaption = "Посетите сайт производителя:";
inline constexpr std::string_view kDesktopShortcutsOption = "Cоздать ярлыки на рабочем столе";
inline constexpr std::string_view kMenuShortcutsOption = "Создать ярлыки в главном меню";
inline constexpr std::string_view kLaunchProgramOption = "Запустить программу";

// The removal pages.
inline constexpr std::string_view kRemovalWelcomeText =
    "Вас приветствует Quillmaker Wizard, он поможет вам удалить программу с вашего компьютера. "
    "Для начала процесса удаления нажмите кнопку \"Далее\"";
inline constexpr std::string_view kRemovalSelectionText =
    "Выберите файлы и значения реестра, которые следует удалить, и нажмите кнопку \"Далее\"";
inline constexpr std::string_view kClearSelectionCaption = "Снять выделение";
inline constexpr std::string_view kSelectAllCaption = "Выделить все";
inline constexpr std::string_view kRemovalText =
    "Дождитесь окончания процесса удаления, это займет некоторое время...";
inline constexpr std::string_view kRemovalFinishText =
    "Удаление завершено, для выхода из программы удаления нажмите кнопку \"Выход\"";

// A page's title on its tab and its heading.
struct PageTitles {
  std::string_view tab;
  std::string_view heading;
  friend bool operator==(const PageTitles&, const PageTitles&) = default;
};

PageTitles pageTitles(WizardPage page);

// Whether the page belongs to the install page set (the others form the removal page set).
bool isInstallPage(WizardPage page);

// A path or web address as a label shows it: cut to its first 55 characters followed by "..."
// when it has 56 or more, then with the Latin capitals A to Z in small letters. Cyrillic and every
// other character stay as they are.
std::string displayForm(std::string_view pathOrAddress);

// --- What the window reads to draw --------------------------------------------------------------

// The buttons below the pages.
enum class WizardButton { exit, next, back, cancel, details, saveReport };

struct ButtonView {
  WizardButton button = WizardButton::exit;
  std::string_view caption;
  // The button's place in the row, counted from the right: "Выход" at 0, "Далее" at 1, "Назад" at
  // 2. On the install page "Отмена" stands at 0 and "Далее" takes its place once it is shown.
  int place = 0;
  bool visible = true;
  bool enabled = true;
  friend bool operator==(const ButtonView&, const ButtonView&) = default;
};

enum class LicenceChoice { none, accepted, refused };

// The ready page's values, each its design text until the welcome step (or, for the path, the
// folder page's "Далее") fills it in.
struct ReadyPageValues {
  std::string program{kProgramPlaceholder};
  std::string vendor{kProgramPlaceholder};
  std::string path{kPathPlaceholder};
  std::string size{kSizePlaceholder};
  friend bool operator==(const ReadyPageValues&, const ReadyPageValues&) = default;
};

// The two music icons of the shown install page, lying on the same spot, the "off" one above.
struct MusicIcons {
  bool onVisible = false;
  bool offVisible = false;
  friend bool operator==(const MusicIcons&, const MusicIcons&) = default;
};

// The window's one-second timers that the flow switches. The window sets its timers from
// WizardFlow::timerRunning after every call into the flow and whenever a page is shown, and calls
// WizardFlow::timerFired on their ticks.
enum class WizardTimer {
  installStep,  // its first tick runs the install step
  removalStep,  // its first tick runs the removal step
  removalList,  // repaints the removal list while its page is shown
  musicLoop,    // starts the music again once it has played to its end
};

class WizardFlow {
 public:
  WizardFlow(platform::System& system, SetupUi& ui, SetupState& state);
  WizardFlow(const WizardFlow&) = delete;
  WizardFlow& operator=(const WizardFlow&) = delete;

  // --- The start ------------------------------------------------------------------------------
  // The wizard window's creation: start-up's choice of the run mode and of the picture.
  WizardCreation windowCreated();
  // The wizard window's first show: start-up's checks; when they pass, the music is started
  // (when start-up found a file for it) and the flow begins.
  WizardStart windowShown();
  // Takes what start-up prepared and the music player that is already playing (none without
  // music): the welcome text, the tabs of the licence and description pages and the music state;
  // then turns the run mode's page set to its first page.
  void begin(const WizardStart& start, std::unique_ptr<platform::MediaPlayer> musicPlayer);

  // --- The user's events ----------------------------------------------------------------------
  // A button of the current page's row; a hidden or disabled one does nothing.
  void press(WizardButton button);
  // The licence page's two choices. Refusing disables "Далее" and asks whether to leave.
  void acceptLicence();
  void refuseLicence();
  // The folder browser opened by "Выбрать" was closed: the confirmed folder, or
  // nothing when it was cancelled.
  void folderChosen(const std::optional<std::string>& folder);
  // The installation folder given on the command line: it takes the package's place when the
  // welcome step has resolved the settings, as if chosen on the folder page.
  void presetInstallFolder(std::string folder) { state_.presetInstallFolder = std::move(folder); }
  // A mouse button released over the install progress bar: the same as pressing "Отмена".
  void installProgressBarClicked();
  // The site label of the finish page: opens setting 7 as stored.
  void openVendorSite();
  // A click on the "on" icon, and on the "off" icon, of the shown install page.
  void turnMusicOff();
  void turnMusicOn();
  // The removal list: the user's selection, "Снять выделение", "Выделить все".
  void selectRemovalItem(std::size_t index, bool selected);
  void clearRemovalSelection();
  void selectAllRemovalItems();
  void timerFired(WizardTimer timer);
  // Every "Выход" of install pages 0 to 4 and of the removal pages, and any other attempt to
  // close the wizard window: asks "Выйти из программы?". Yes deletes "setup.pak.temp" from the
  // current folder when it is there and asks the program to end; answers whether the window
  // closes. While the install step runs, closing is the install page's "Отмена" instead.
  bool requestClose();

  // --- What the window shows ------------------------------------------------------------------
  // Nothing until begin: the page sets stay invisible until then.
  std::optional<WizardPage> currentPage() const { return currentPage_; }
  // Only the licence and description tabs are ever hidden. Pages change only through the
  // buttons: the window refuses every change asked through a tab.
  bool tabVisible(WizardPage page) const;
  // The page's row of buttons, right to left.
  std::vector<ButtonView> buttons(WizardPage page) const;
  LicenceChoice licenceChoice() const { return licenceChoice_; }
  // The install welcome page's text, shown only once start-up has filled it.
  const std::string& welcomeText() const { return welcomeText_; }
  bool welcomeTextVisible() const { return welcomeTextVisible_; }
  // The folder page's path label: the display form of the installation folder.
  const std::string& pathLabel() const { return pathLabel_; }
  const ReadyPageValues& readyPage() const { return readyPage_; }
  MusicIcons musicIcons() const { return musicIcons_; }
  bool musicAvailable() const { return musicAvailable_; }
  bool musicOn() const { return musicOn_; }
  bool timerRunning(WizardTimer timer) const;
  // What the run came to, for the program's exit code: refused while neither step has run (or
  // a cancel took everything away again); failed and rolled back when a failure undid the
  // installation completely; finished with errors when an item failed or stays listed, or the
  // installation showed an error message; otherwise done.
  ExitCode exitCode() const;

 private:
  // What the engines get as their UI: the window's, except that their page changes pass through
  // the flow.
  class EngineUi final : public SetupUi {
   public:
    EngineUi(WizardFlow& flow, SetupUi& windowUi) : flow_(flow), windowUi_(windowUi) {}
    void showMessage(const std::string& text, const std::string& title, platform::MessageIcon icon,
                     MessageOwner owner) override {
      if (icon == platform::MessageIcon::Error) ++flow_.errorMessages_;
      const OpenBox open(flow_);
      windowUi_.showMessage(text, title, icon, owner);
    }
    bool askYesNo(const std::string& text, const std::string& title) override {
      const OpenBox open(flow_);
      return windowUi_.askYesNo(text, title);
    }
    void processPendingMessages() override { windowUi_.processPendingMessages(); }
    void endProgram() override { windowUi_.endProgram(); }
    void showPage(WizardPage page) override { flow_.enterPage(page); }
    void showProgress(ProgressBarId bar, const ProgressBar& state) override {
      windowUi_.showProgress(bar, state);
    }
    void setMemoLines(Memo memo, const std::vector<std::string>& lines) override {
      windowUi_.setMemoLines(memo, lines);
    }
    void addMemoLine(Memo memo, const std::string& line) override {
      windowUi_.addMemoLine(memo, line);
    }
    void removeMemoLine(Memo memo, std::size_t index) override {
      windowUi_.removeMemoLine(memo, index);
    }
    void installControlsChanged() override { windowUi_.installControlsChanged(); }
    void removalListChanged() override { windowUi_.removalListChanged(); }
    void showUnpackWindow() override { windowUi_.showUnpackWindow(); }
    void showUnpackStep(std::string_view stepText) override { windowUi_.showUnpackStep(stepText); }
    void showUnpackProgress(std::uint64_t position, std::uint64_t maximum) override {
      windowUi_.showUnpackProgress(position, maximum);
    }
    void closeUnpackWindow() override { windowUi_.closeUnpackWindow(); }
    std::optional<std::string> saveDialog(const std::string& filter) override {
      return windowUi_.saveDialog(filter);
    }
    bool listsBefore(const std::string& first, const std::string& second) override {
      return windowUi_.listsBefore(first, second);
    }
    bool handBackStart(const std::string& target) override {
      return windowUi_.handBackStart(target);
    }

   private:
    WizardFlow& flow_;
    SetupUi& windowUi_;
  };

  // Counts a message box of the wizard as open while it lives. A box is modal, but its message
  // loop still delivers the window's timer ticks: the steps' timers wait while one is open.
  class OpenBox {
   public:
    explicit OpenBox(WizardFlow& flow) : flow_(flow) { ++flow_.openBoxes_; }
    ~OpenBox() { --flow_.openBoxes_; }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;

   private:
    WizardFlow& flow_;
  };

  // Leaves the current page and shows the page, running its show event first.
  void enterPage(WizardPage page);
  void leavePage(WizardPage page);
  void showPageEvent(WizardPage page);

  void pressOnInstallPage(WizardPage page, WizardButton button);
  void pressOnRemovalPage(WizardPage page, WizardButton button);
  // "Далее" on the install welcome page.
  void nextFromWelcomePage();
  // "Назад" on the folder page.
  void backFromFolderPage();
  // Whether the folder's drive has room for the package; says so when it has not.
  bool enoughSpaceIn(const std::string& folder);
  // "Далее" on the ready page.
  void nextFromReadyPage();
  // "Подробнее" on the install page.
  void toggleInstallLog();

  bool hasLicence() const;
  bool hasDescription() const;
  std::vector<ButtonView> installButtons(WizardPage page) const;
  std::vector<ButtonView> removalButtons(WizardPage page) const;
  void setMusicIconsFromState();

  platform::System& system_;
  SetupUi& ui_;
  SetupState& state_;
  EngineUi engineUi_;

  std::optional<WizardPage> currentPage_;
  bool licenceTabVisible_ = true;
  bool descriptionTabVisible_ = true;
  std::string welcomeText_{kWelcomeText};
  bool welcomeTextVisible_ = false;
  LicenceChoice licenceChoice_ = LicenceChoice::none;
  bool descriptionBackVisible_ = true;
  bool folderBackVisible_ = true;
  std::string pathLabel_;
  ReadyPageValues readyPage_;

  std::unique_ptr<platform::MediaPlayer> musicPlayer_;
  bool musicAvailable_ = false;
  bool musicOn_ = false;
  MusicIcons musicIcons_;

  int openBoxes_ = 0;
  int errorMessages_ = 0;
  bool removalStepRan_ = false;
  bool installStepTimer_ = false;
  bool installStepRunning_ = false;
  bool removalStepTimer_ = false;
  bool removalListTimer_ = false;
  bool musicLoopTimer_ = false;
};

}  // namespace qm::setup
