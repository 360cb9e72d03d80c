/*
 * Drives the setup wizard's page flow without a real window, clock or disk. A test puts a package
 * or a removal list on the in-memory machine, lets the window's creation and first show run, then
 * presses buttons and fires timers by hand. Answers to yes/no questions are queued in the scripted
 * UI before the call that asks them, because the question is asked and answered inside that call.
 * The results are then read from the flow, from the setup state it shares with the steps, from the
 * UI's records and from the machine's files. Work started by a timer runs to its end inside
 * timerFired, so the checks can follow directly.
 */
#include "setup/wizard_flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

// The scripted UI records a question as its title, a colon and its text, so this is compared with
// whole entries of ui.questions.
constexpr const char* kCloseQuestionAsked = "Подтверждение: Выйти из программы?";

// The wizard over a package on the in-memory machine, driven as the window drives it.
class Wizard {
 public:
  // Writes the package and runs the window's creation and first show.
  void start(const TestPackage& package) {
    package.writeTo(run.machine, kPackageFolder);
    // The package has to be on the machine before the window is created, because the creation step
    // reads it and picks the setup mode.
    startHere();
  }
  // The pumps are counted from the first page on.
  void startHere() {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // checks still run and may fail as a consequence.
    ASSERT_NE(flow.windowCreated().mode, SetupMode::None);
    // If the first show would end the program, the text of the last message box is printed with
    // the failure, as it tells why the start was refused.
    ASSERT_FALSE(flow.windowShown().programEnds)
        << (run.ui.messages.empty() ? "" : run.ui.messages.back().text);
    run.ui.pumps = 0;
  }

  // Falls back to the install welcome page when the flow has no current page. Checks that must
  // tell "no page" from the welcome page compare flow.currentPage() instead.
  WizardPage page() const { return flow.currentPage().value_or(WizardPage::installWelcome); }

  // Looks a button up in the row of any page, not just the current one, and gives its first match.
  // The result is empty when the row lacks the button, so callers that use -> directly rely on the
  // row holding it, shown or hidden.
  std::optional<ButtonView> button(WizardPage page, WizardButton wanted) const {
    for (const ButtonView& view : flow.buttons(page)) {
      if (view.button == wanted) return view;
    }
    return std::nullopt;
  }
  // Looks at the current page only. A button that is missing from the row counts as not pressable,
  // just like a hidden or a disabled one.
  bool pressable(WizardButton wanted) const {
    const std::optional<ButtonView> view = button(page(), wanted);
    return view && view->visible && view->enabled;
  }

  // Must stay above flow: members are built in the order of their declaration, and flow is built
  // from the machine, the UI and the state in here. It is also destroyed after flow for the same
  // reason.
  SetupMachine run;
  WizardFlow flow{run.machine, run.ui, run.state};
};

// A text that is not asked for stays as TestPackage sets it up, and the wizard then skips that
// page. With neither, three presses of "Далее" lead from the welcome page over the folder choice
// and the ready page to the install page.
TestPackage packageWith(bool licence, bool description) {
  TestPackage package;
  if (licence) package.setting(Setting::Licence) = "Условия\r\nвторая строка";
  if (description) package.setting(Setting::Description) = "О программе";
  return package;
}

// --- The page flow ------------------------------------------------------------------------------

// What the user does, one step at a time.
enum class Step {
  // A bare press queues no answer, so it suits presses that should ask nothing. Where a question
  // is expected, one of the steps with an answer in its name is needed.
  next,
  back,
  acceptLicence,
  installTimer,   // the install page's timer ticks: the install step runs
  cancelYes,      // "Отмена", confirmed
  selectAll,      // "Выделить все" on the selection page
  removalNoList,  // "Далее" on the selection page, the removal not confirmed
  removalYes,     // "Далее" on the selection page, confirmed
  removalTimer,
};

// Carries out one step on the wizard. Steps that lead to a question queue its answer first, since
// the press does not return before the question has been answered.
void perform(Wizard& wizard, Step step) {
  switch (step) {
    case Step::next:
      wizard.flow.press(WizardButton::next);
      break;
    case Step::back:
      wizard.flow.press(WizardButton::back);
      break;
    case Step::acceptLicence:
      wizard.flow.acceptLicence();
      break;
    case Step::installTimer:
      // No clock runs in these tests: the tick is delivered here, and the whole install step,
      // including the change of page at its end, happens within this call.
      wizard.flow.timerFired(WizardTimer::installStep);
      break;
    case Step::cancelYes:
      wizard.run.ui.yesNoAnswers.push_back(true);
      wizard.flow.press(WizardButton::cancel);
      break;
    case Step::selectAll:
      wizard.flow.selectAllRemovalItems();
      break;
    case Step::removalNoList:
      // The "No" must be taken by the confirmation that the next line brings up. Were nothing
      // asked, the answer would stay queued and be given to a later question.
      wizard.run.ui.yesNoAnswers.push_back(false);
      wizard.flow.press(WizardButton::next);
      break;
    case Step::removalYes:
      wizard.run.ui.yesNoAnswers.push_back(true);
      wizard.flow.press(WizardButton::next);
      break;
    case Step::removalTimer:
      wizard.flow.timerFired(WizardTimer::removalStep);
      break;
  }
}

// One row of a state table: the pages the package has, the steps from the welcome page on, and the
// page they must end on. The removal table shares the type but never reads licence and
// description, as it starts from a removal list instead of a package.
struct FlowCase {
  const char* name;
  bool licence;
  bool description;
  std::vector<Step> steps;
  WizardPage expected;
};

// A step that is not allowed on its page must leave the page as it is. So "licence not accepted"
// presses "Далее" twice and stays on the licence, and "folder back, neither" presses a hidden
// "Назад" and stays on the folder choice.
TEST(WizardFlow, InstallPagesFollowTheStateTable) {
  using enum Step;
  using P = WizardPage;
  // The row "folder back, both" reads: next to the licence, acceptance, next to the description,
  // next to the folder choice, back to the description. "finish back" shows that a finished
  // installation can still return to the install page, and the row after it that "Далее" then
  // leads forward again without a second tick.
  const FlowCase cases[] = {
      {"welcome, neither page", false, false, {next}, P::folderChoice},
      {"welcome, licence only", true, false, {next}, P::licence},
      {"welcome, description only", false, true, {next}, P::description},
      {"welcome, both", true, true, {next}, P::licence},
      {"licence not accepted", true, true, {next, next}, P::licence},
      {"licence accepted, description", true, true, {next, acceptLicence, next}, P::description},
      {"licence accepted, no description",
       true,
       false,
       {next, acceptLicence, next},
       P::folderChoice},
      {"description back", true, true, {next, acceptLicence, next, back}, P::licence},
      {"description back hidden", false, true, {next, back}, P::description},
      {"description next", false, true, {next, next}, P::folderChoice},
      {"folder back, both", true, true, {next, acceptLicence, next, next, back}, P::description},
      {"folder back, licence only", true, false, {next, acceptLicence, next, back}, P::licence},
      {"folder back, description only", false, true, {next, next, back}, P::description},
      {"folder back, neither", false, false, {next, back}, P::folderChoice},
      {"folder next", false, false, {next, next}, P::ready},
      {"ready back", false, false, {next, next, back}, P::folderChoice},
      {"ready next", false, false, {next, next, next}, P::install},
      {"install step ends", false, false, {next, next, next, installTimer}, P::installFinish},
      {"cancel", false, false, {next, next, next, cancelYes}, P::installFinish},
      {"finish back", false, false, {next, next, next, installTimer, back}, P::install},
      {"install next after the step",
       false,
       false,
       {next, next, next, installTimer, back, next},
       P::installFinish},
  };
  for (const FlowCase& c : cases) {
    // A new wizard for each row, so that no licence choice, queued answer or installed file
    // carries over into the next one.
    Wizard wizard;
    wizard.start(packageWith(c.licence, c.description));
    for (const Step step : c.steps) perform(wizard, step);
    EXPECT_EQ(wizard.flow.currentPage(), c.expected) << c.name;
    // Calling back() on an empty vector is undefined behaviour, so the row stops the test here if
    // the window was never told of a page.
    ASSERT_FALSE(wizard.run.ui.pages.empty()) << c.name;
    // The flow's own idea of the page and the last page it reported to the window are kept apart,
    // and both have to agree; otherwise the user would see one page while the buttons act for
    // another.
    EXPECT_EQ(wizard.run.ui.pages.back(), c.expected) << c.name << ": the window was told";
    // Cancelling is among the rows: it ends the installation on the finish page, but not the
    // program.
    EXPECT_EQ(wizard.run.ui.programEnds, 0) << c.name;
    // Expects the queued answers to have been used up, which shows that the steps with an answer
    // really brought up their question.
    wizard.run.ui.expectScriptUsed();
  }
}

TEST(WizardFlow, RemovalPagesFollowTheStateTable) {
  using enum Step;
  using P = WizardPage;
  // "nothing selected starts nothing" uses the bare next on purpose: with no answer queued, the
  // press must neither ask nor leave the selection page. The other rows select everything first,
  // so the confirmation appears and its answer decides between staying and going on to the
  // removal.
  const FlowCase cases[] = {
      {"welcome next", false, false, {next}, P::removalSelection},
      {"nothing selected starts nothing", false, false, {next, next}, P::removalSelection},
      {"removal not confirmed", false, false, {next, selectAll, removalNoList}, P::removalSelection},
      {"removal confirmed", false, false, {next, selectAll, removalYes}, P::removal},
      {"removal step ends", false, false, {next, selectAll, removalYes, removalTimer}, P::removalFinish},
  };
  for (const FlowCase& c : cases) {
    Wizard wizard;
    // A removal list in place of a package makes the same start sequence come up in removal mode,
    // which the check of the first page confirms.
    wizard.run.placeRemovalList({"C:\\Program Files\\App\\a.txt"});
    wizard.startHere();
    EXPECT_EQ(wizard.flow.currentPage(), P::removalWelcome);
    for (const Step step : c.steps) perform(wizard, step);
    EXPECT_EQ(wizard.flow.currentPage(), c.expected) << c.name;
    EXPECT_EQ(wizard.run.ui.pages.back(), c.expected) << c.name;
    wizard.run.ui.expectScriptUsed();
  }
}

// Whether "Назад" is shown depends on which pages the welcome step skips. The first page after the
// welcome page hides it, as there is no way back to the welcome page.
TEST(WizardFlow, BackButtonsHideWhenTheWelcomeStepSkipsPages) {
  {
    Wizard wizard;
    wizard.start(packageWith(false, false));
    wizard.flow.press(WizardButton::next);
    EXPECT_FALSE(wizard.button(WizardPage::folderChoice, WizardButton::back)->visible);
  }
  {
    Wizard wizard;
    // With only a description, that page comes first and hides "Назад", while the folder choice
    // behind it shows the button because the description is there to return to.
    wizard.start(packageWith(false, true));
    wizard.flow.press(WizardButton::next);
    EXPECT_FALSE(wizard.button(WizardPage::description, WizardButton::back)->visible);
    wizard.flow.press(WizardButton::next);
    EXPECT_TRUE(wizard.button(WizardPage::folderChoice, WizardButton::back)->visible);
  }
  {
    Wizard wizard;
    wizard.start(packageWith(true, true));
    wizard.flow.press(WizardButton::next);
    // Only the licence page has been reached here. The rows of the two later pages can be checked
    // already, because leaving the welcome page settles them for all pages at once.
    EXPECT_TRUE(wizard.button(WizardPage::description, WizardButton::back)->visible);
    EXPECT_TRUE(wizard.button(WizardPage::folderChoice, WizardButton::back)->visible);
  }
}

// The number in a ButtonView is the place counted from the right edge, 0 being the rightmost; the
// two flags after it are visible and enabled.
TEST(WizardFlow, ButtonRowsStandRightToLeft) {
  Wizard wizard;
  wizard.start(packageWith(true, false));
  using B = WizardButton;
  EXPECT_EQ(wizard.flow.buttons(WizardPage::ready),
            (std::vector<ButtonView>{{B::exit, "Выход", 0, true, true},
                                     {B::next, "Далее", 1, true, true},
                                     {B::back, "Назад", 2, true, true}}));
  // "Отмена" and the hidden "Далее" share place 0. Only one of them is shown at a time: when the
  // install step ends, the first is hidden and the second takes its place.
  EXPECT_EQ(wizard.flow.buttons(WizardPage::install),
            (std::vector<ButtonView>{{B::cancel, "Отмена", 0, true, true},
                                     {B::next, "Далее", 0, false, true},
                                     {B::details, "Подробнее", 1, true, true}}));
  EXPECT_EQ(
      wizard.flow.buttons(WizardPage::removalFinish),
      (std::vector<ButtonView>{{B::exit, "Выход", 0, true, true},
                               {B::saveReport, "Сохранить отчет об удалении", 1, true, true}}));
  // Once the removal page is shown there is no button to press, so the flow leaves it through the
  // timer's step.
  EXPECT_TRUE(wizard.flow.buttons(WizardPage::removal).empty());
  // The tabs follow the package's texts from the start, before any page has been left: this
  // package has a licence but no description.
  EXPECT_FALSE(wizard.flow.tabVisible(WizardPage::description));
  EXPECT_TRUE(wizard.flow.tabVisible(WizardPage::licence));
}

TEST(WizardFlow, LicenceChoicesSwitchItsNextButton) {
  Wizard wizard;
  wizard.start(packageWith(true, false));
  wizard.flow.press(WizardButton::next);
  EXPECT_FALSE(wizard.pressable(WizardButton::next)) << "neither choice is made at first";

  // Refusing the licence brings up the question whether to leave. "No" keeps both the program and
  // the page, and the refusal alone does not enable "Далее".
  wizard.run.ui.yesNoAnswers.push_back(false);
  wizard.flow.refuseLicence();
  EXPECT_EQ(wizard.run.ui.questions, std::vector<std::string>{kCloseQuestionAsked});
  EXPECT_EQ(wizard.flow.currentPage(), WizardPage::licence);
  EXPECT_EQ(wizard.run.ui.programEnds, 0);
  EXPECT_FALSE(wizard.pressable(WizardButton::next));

  // Accepting first makes this a real change of choice: the refusal has to take back the enabled
  // "Далее", even though the user then answers that the program should go on.
  wizard.flow.acceptLicence();
  wizard.run.ui.yesNoAnswers.push_back(false);
  wizard.flow.refuseLicence();
  EXPECT_EQ(wizard.flow.licenceChoice(), LicenceChoice::refused);
  EXPECT_FALSE(wizard.pressable(WizardButton::next)) << "a refusal after acceptance disables";

  wizard.flow.acceptLicence();
  wizard.flow.press(WizardButton::next);
  ASSERT_EQ(wizard.flow.currentPage(), WizardPage::folderChoice);
  // Going back must not reset the choice. If it did, the user would have to accept the licence
  // again before being able to go forward.
  wizard.flow.press(WizardButton::back);
  ASSERT_EQ(wizard.flow.currentPage(), WizardPage::licence);
  EXPECT_EQ(wizard.flow.licenceChoice(), LicenceChoice::accepted);
  EXPECT_TRUE(wizard.pressable(WizardButton::next));
}

// --- The welcome step and the folder choice -------------------------------------------------

TEST(WizardFlow, WelcomeStepFillsThePagesFromTheSettings) {
  Wizard wizard;
  TestPackage package;
  package.setting(Setting::Vendor) = "ООО Ромашка";
  package.setting(Setting::WebSite) = "HTTP://Example.COM/Страница";
  package.setting(Setting::ProgramToStart) = "%Windows Disk%\\Program Files\\App\\App.exe";
  package.file("a.txt", "abc");
  wizard.start(package);
  EXPECT_TRUE(wizard.flow.welcomeTextVisible());
  EXPECT_EQ(wizard.flow.welcomeText(),
            "Вас приветствует Quillmaker Wizard, он поможет вам установить программу Мой продукт "
            "1.0 на ваш компьютер. Для начала процесса установки нажмите кнопку \"Далее\"");
  // On the welcome page the values of the ready page are still the empty defaults; the press of
  // "Далее" on the folder choice further down fills them.
  EXPECT_EQ(wizard.flow.readyPage(), ReadyPageValues{});
  wizard.flow.press(WizardButton::next);

  // The stored folder has its tokens replaced but keeps its capitals, since the installation uses
  // it. The label two lines below is only the lower-case form for display.
  EXPECT_EQ(wizard.run.state.settings[Setting::DefaultInstallFolder], "C:\\Program Files\\App");
  EXPECT_EQ(wizard.run.state.settings[Setting::ProgramToStart], "C:\\Program Files\\App\\App.exe");
  EXPECT_EQ(wizard.flow.pathLabel(), "c:\\program files\\app");
  // Lowering touches Latin capitals alone: "HTTP" and "COM" change, while the Cyrillic capital in
  // the path stays as it was written.
  EXPECT_EQ(wizard.run.state.installPages.siteLabel, "http://example.com/Страница");
  // The bar's maximum is the record count less one, so the single file of this package gives 1 - 1
  // = 0.
  EXPECT_EQ(wizard.run.ui.installBar, (ProgressBar{0, 0})) << "one record: maximum 0";

  wizard.flow.press(WizardButton::next);
  // The size is the sum of the package's file contents: "abc" is three bytes. The path is taken in
  // its display form, as on the folder page.
  EXPECT_EQ(wizard.flow.readyPage(), (ReadyPageValues{"Мой продукт 1.0", "ООО Ромашка",
                                                      "c:\\program files\\app", "3 байт"}));
}

TEST(WizardFlow, WelcomeStepLeavesTheSitePlaceholderWithoutASite) {
  Wizard wizard;
  wizard.start(TestPackage());
  wizard.flow.press(WizardButton::next);
  // With an empty site setting the welcome step leaves the label alone, so the placeholder text it
  // was created with is still there.
  EXPECT_EQ(wizard.run.state.installPages.siteLabel, "%Site%");
  // With no record the same subtraction wraps around in 32 unsigned bits: 0 - 1 gives 4294967295.
  EXPECT_EQ(wizard.run.ui.installBar.maximum, 4294967295u) << "no record";
  wizard.flow.timerFired(WizardTimer::installStep);
  EXPECT_FALSE(wizard.run.state.installPages.siteVisible);
}

TEST(WizardFlow, AChosenFolderIsShownShortButInstalledInFull) {
  Wizard wizard;
  TestPackage package;
  package.file("a.txt", "abc");
  wizard.start(package);
  wizard.flow.press(WizardButton::next);

  // The folder has 60 characters, five more than the display form keeps, so the label must be cut
  // while the installation still needs the whole path.
  const std::string chosen = "C:\\Program Files\\Very Long Vendor Name\\Product Name X\\Ver 10";
  ASSERT_EQ(chosen.size(), 60u);
  // The folder dialog may report a cancel either as no value or as an empty string. Both must
  // leave the folder as it was.
  wizard.flow.folderChosen(std::nullopt);
  wizard.flow.folderChosen(std::string());
  EXPECT_EQ(wizard.flow.pathLabel(), "c:\\program files\\app") << "a cancel changes nothing";
  wizard.flow.folderChosen(chosen);
  // The first 55 characters end just after the "v" of "ver 10"; the three dots come on top of
  // them, so the label is 58 characters long.
  const std::string shortened = "c:\\program files\\very long vendor name\\product name x\\v...";
  EXPECT_EQ(wizard.flow.pathLabel(), shortened);
  // The setting keeps the full text with its capitals. If the shortened label were stored instead,
  // the files would go into a folder whose name ends in dots.
  EXPECT_EQ(wizard.run.state.settings[Setting::DefaultInstallFolder], chosen);

  wizard.flow.press(WizardButton::next);
  EXPECT_EQ(wizard.flow.readyPage().path, shortened);
  // A line left from an earlier run makes visible that entering the install page starts the log
  // afresh, in the window as well.
  wizard.run.state.installLog = {"left from before"};
  wizard.flow.press(WizardButton::next);
  EXPECT_EQ(wizard.run.ui.memos[Memo::installLog], std::vector<std::string>{});
  wizard.flow.timerFired(WizardTimer::installStep);
  // The install step works with a folder that ends in a backslash, so file names can be appended
  // to it directly; the one chosen here had none.
  EXPECT_EQ(wizard.run.state.installFolder, chosen + "\\");
  EXPECT_TRUE(wizard.run.machine.fileExists(chosen + "\\a.txt"));
}

TEST(WizardDisplayForm, CutsAt55CharactersAndLowersOnlyLatinCapitals) {
  // A Cyrillic letter takes two bytes in UTF-8, so these 56 letters are 112 bytes. A cut that
  // counted bytes would shorten even the 55-letter text and could split a letter in the middle.
  std::string fiftySixLetters;
  for (int index = 0; index < 56; ++index) fiftySixLetters += "Ж";
  const std::string fiftyFiveLetters = std::string(text::firstCharacters(fiftySixLetters, 55));
  // The limit itself is still shown whole: 55 characters stay as they are, and the 56th is
  // replaced by three dots. The text is thus never cut without a sign of it.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"C:\\Program Files\\App", "c:\\program files\\app"},
      {"HTTP://WWW.EXAMPLE.COM/", "http://www.example.com/"},
      {"D:\\Программы\\Моя Компания", "d:\\Программы\\Моя Компания"},
      {std::string(55, 'A'), std::string(55, 'a')},
      {std::string(56, 'A'), std::string(55, 'a') + "..."},
      {fiftyFiveLetters, fiftyFiveLetters},
      {fiftySixLetters, fiftyFiveLetters + "..."},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(displayForm(text), shown) << text;
}

// --- The install page ---------------------------------------------------------------------------

TEST(WizardFlow, InstallPageArmsItsStepOnceAndDetailsSwitchTheLog) {
  Wizard wizard;
  TestPackage package;
  package.file("a.txt", "abc");
  wizard.start(package);
  // The package has neither licence nor description, so the three presses pass the welcome page,
  // the folder choice and the ready page.
  for (int press = 0; press < 3; ++press) wizard.flow.press(WizardButton::next);
  ASSERT_EQ(wizard.flow.currentPage(), WizardPage::install);
  // Arriving on the page arms the timer; the installation itself waits for the tick, which gives
  // the window time to show the page and the user a moment to cancel.
  EXPECT_TRUE(wizard.flow.timerRunning(WizardTimer::installStep));

  wizard.flow.press(WizardButton::details);
  EXPECT_TRUE(wizard.run.state.installPages.installLogVisible);
  wizard.flow.press(WizardButton::details);
  EXPECT_FALSE(wizard.run.state.installPages.installLogVisible);

  wizard.flow.timerFired(WizardTimer::installStep);
  // The step stops its own timer. Left running, the next tick would find the installation already
  // done.
  EXPECT_FALSE(wizard.flow.timerRunning(WizardTimer::installStep));
  EXPECT_EQ(wizard.flow.currentPage(), WizardPage::installFinish);
  EXPECT_FALSE(wizard.button(WizardPage::install, WizardButton::cancel)->visible);
  EXPECT_TRUE(wizard.button(WizardPage::install, WizardButton::next)->visible);
}

// The exit code that scripts read: refused while nothing was installed or removed, failed and
// rolled back when a run that stops at its first failure undid everything, finished with errors
// when an item failed or stays for the next restart, done otherwise.
TEST(WizardFlow, ExitCodeFollowsWhatTheStepsDid) {
  using enum Step;
  // The three flags at the end have defaults, so a row names them only when it differs; being
  // positional, they have to be given in this order, with the ones before spelled out.
  struct Case {
    const char* name;
    bool removal;
    std::vector<Step> steps;
    // Applied to writing and to deleting alike, so one field serves both the install rows and the
    // removal rows.
    const char* failingPath;  // a file that cannot be written or deleted, or none
    ExitCode expected;
    bool selectAll = true;  // the removal list's selection before "Далее"
    bool stopAtFirstFailure = false;
    bool administrator = false;
  };
  // The two rows in which b.txt cannot be written differ only in stopAtFirstFailure. Without it
  // a.txt stays installed and the code is finishedWithErrors; with it a.txt is undone too and the
  // code is failedAndRolledBack. In "nothing selected removes nothing" the second press starts no
  // removal, and the tick delivered anyway must not turn refused into done.
  const Case cases[] = {
      {"left on the welcome page", false, {}, nullptr, ExitCode::refused},
      {"left on the ready page", false, {next, next}, nullptr, ExitCode::refused},
      {"installed", false, {next, next, next, installTimer}, nullptr, ExitCode::done},
      {"cancelled before the step", false, {next, next, next, cancelYes}, nullptr,
       ExitCode::refused},
      {"a file failed", false, {next, next, next, installTimer}, "C:\\Program Files\\App\\b.txt",
       ExitCode::finishedWithErrors},
      {"a file failed and everything was rolled back", false, {next, next, next, installTimer},
       "C:\\Program Files\\App\\b.txt", ExitCode::failedAndRolledBack, true, true},
      {"removal not confirmed", true, {next, removalNoList}, nullptr, ExitCode::refused},
      {"removed", true, {next, removalYes, removalTimer}, nullptr, ExitCode::done},
      {"nothing selected removes nothing", true, {next, next, removalTimer}, nullptr,
       ExitCode::refused, false},
      {"a file not removed", true, {next, removalYes, removalTimer}, "C:\\App\\a.txt",
       ExitCode::finishedWithErrors},
      {"a file left for the next restart", true, {next, removalYes, removalTimer}, "C:\\App\\a.txt",
       ExitCode::finishedWithErrors, true, false, true},
      {"only the running uninstaller not removed", true, {next, removalYes, removalTimer},
       "C:\\Package\\Uninstall.exe", ExitCode::done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wizard wizard;
    // Both settings are made before the wizard starts, as a real run would have them from the
    // beginning.
    wizard.run.state.stopAtFirstFailure = c.stopAtFirstFailure;
    wizard.run.machine.setAdministratorRights(c.administrator);
    if (c.removal) {
      wizard.run.machine.addFile("C:\\App\\a.txt", "A");
      wizard.run.machine.addFile("C:\\Package\\Uninstall.exe", "MZ");
      // The uninstaller is at once the running program and an entry of the list. A failure to
      // delete it is no error, which the last row checks by making exactly this file fail.
      wizard.run.state.programFile = "C:\\Package\\Uninstall.exe";
      wizard.run.placeRemovalList({"C:\\App\\a.txt", "C:\\Package\\Uninstall.exe"});
      wizard.startHere();
      // Selected while still on the welcome page, so the removal rows need no selectAll step of
      // their own and can use removalYes right after the first press.
      if (c.selectAll) wizard.flow.selectAllRemovalItems();
    } else {
      TestPackage package;
      package.file("a.txt", "A").file("b.txt", "B");
      wizard.start(package);
    }
    if (c.failingPath) {
      // Set only after the start, so the failure meets the install or removal step and not the
      // placing of the files.
      wizard.run.machine.failOn(platform::Operation::OpenForWriting, c.failingPath);
      wizard.run.machine.failOn(platform::Operation::DeleteFile, c.failingPath);
    }
    for (const Step step : c.steps) perform(wizard, step);
    EXPECT_EQ(wizard.flow.exitCode(), c.expected);
    // With administrator rights a file that cannot be deleted is put down for deletion at the next
    // restart. The exit code still reports errors, because the file is there until then.
    if (c.administrator) EXPECT_EQ(wizard.run.machine.pendingDeletions(), std::vector<std::string>{"C:\\App\\a.txt"});
  }
}

// The folder page asks the window before it goes on with a folder; the window may keep the run
// there (it handed the installation to an elevated run). A folder from the command line takes
// the package's place.
TEST(WizardFlow, TheWindowDecidesWhetherTheRunGoesOnWithTheFolder) {
  for (const bool goOn : {true, false}) {
    Wizard wizard;
    wizard.run.ui.goOnWithFolder = goOn;
    TestPackage package;
    package.file("a.txt", "A");
    // Given before the start, so the folder is already in place when the welcome step fills the
    // folder page.
    wizard.flow.presetInstallFolder("C:\\Мои программы\\App");
    wizard.start(package);
    wizard.flow.press(WizardButton::next);
    ASSERT_EQ(wizard.page(), WizardPage::folderChoice);
    EXPECT_EQ(wizard.flow.pathLabel(), "c:\\Мои программы\\app");
    wizard.flow.press(WizardButton::next);
    // The window is asked about the real folder, with its capitals, and not about the lower-case
    // label shown to the user.
    EXPECT_EQ(wizard.run.ui.foldersConfirmed, std::vector<std::string>{"C:\\Мои программы\\App"});
    // Told not to go on, the flow remains on the folder page, so the checks of the installation
    // below do not apply to this round.
    if (!goOn) {
      EXPECT_EQ(wizard.page(), WizardPage::folderChoice);
      continue;
    }
    ASSERT_EQ(wizard.page(), WizardPage::ready);
    wizard.flow.press(WizardButton::next);
    wizard.flow.timerFired(WizardTimer::installStep);
    EXPECT_EQ(wizard.run.machine.fileContent("C:\\Мои программы\\App\\a.txt"), "A");
  }
}

TEST(WizardFlow, ACancelBeforeTheStepBeganLeavesNothingToInstall) {
  Wizard wizard;
  TestPackage package;
  package.file("a.txt", "abc");
  wizard.start(package);
  for (int press = 0; press < 3; ++press) wizard.flow.press(WizardButton::next);
  wizard.run.ui.yesNoAnswers.push_back(true);
  // Clicking the progress bar is a second way to cancel: it asks the same question as "Отмена" and
  // takes the queued "Yes".
  wizard.flow.installProgressBarClicked();
  EXPECT_EQ(wizard.flow.currentPage(), WizardPage::installFinish);
  EXPECT_FALSE(wizard.flow.timerRunning(WizardTimer::installStep));
  // A tick that arrives after the cancel, as one already waiting in the message queue could, must
  // neither install anything nor change the page.
  wizard.flow.timerFired(WizardTimer::installStep);
  EXPECT_FALSE(wizard.run.machine.fileExists("C:\\Program Files\\App\\a.txt"));
  EXPECT_EQ(wizard.flow.currentPage(), WizardPage::installFinish);
  wizard.run.ui.expectScriptUsed();
}

// Confirmed in the timer's delay: nothing was installed, and the finish page and the finish step
// say so. The unpacked data file goes, and no uninstaller is left for nothing.
TEST(WizardFlow, ACancelBeforeTheStepBeganEndsCancelledAndLeavesNoTrace) {
  Wizard wizard;
  TestPackage package;
  package.setting(Setting::Compression) = "Максимум";
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::Uninstall, Flag::ConfirmDesktopShortcuts});
  package.setting(Setting::UninstallFolder) = "Uninstall\\";
  package.setting(Setting::UninstallShortcutFolder) = "%Start Menu%\\Моя компания\\";
  package.file("a.txt", "abc").shortcut("a.txt", "A.lnk", "%Desktop%\\");
  package.writeTo(wizard.run.machine, kPackageFolder);
  // Taken after the package is written but before the window is created, because the creation
  // already unpacks the data file. Comparing the whole disk with this at the end finds anything
  // left behind, be it data, shortcuts or uninstaller.
  const std::string filesBefore = wizard.run.machine.dumpFiles("C:\\");
  wizard.startHere();
  const std::string kTemporaryDataFile = wizard.run.state.workFolder + "\\setup.pak.temp";
  // Makes sure that there is something to clean up; without the unpacked file the later check for
  // its absence would prove nothing.
  ASSERT_TRUE(wizard.run.machine.fileExists(kTemporaryDataFile));
  for (int press = 0; press < 3; ++press) wizard.flow.press(WizardButton::next);
  wizard.run.ui.yesNoAnswers.push_back(true);
  wizard.flow.press(WizardButton::cancel);
  wizard.flow.timerFired(WizardTimer::installStep);

  ASSERT_EQ(wizard.page(), WizardPage::installFinish);
  const InstallPageControls& pages = wizard.run.state.installPages;
  EXPECT_EQ(pages.finishTitle, "Установка успешно отменена");
  EXPECT_EQ(pages.finishText,
            "Установка отменена, для выхода из программы установки нажмите кнопку \"Выход\"");
  // The package does have a desktop shortcut to confirm, yet the finish page must not offer it,
  // since the file it would point to was never installed.
  EXPECT_FALSE(pages.desktopShortcuts.enabled);
  EXPECT_FALSE(pages.menuShortcuts.enabled);
  EXPECT_FALSE(pages.launchProgram.enabled);
  // The unpacked file goes with the cancel itself and does not wait for the exit button.
  EXPECT_FALSE(wizard.run.machine.fileExists(kTemporaryDataFile));

  wizard.flow.press(WizardButton::exit);
  EXPECT_EQ(wizard.run.ui.programEnds, 1);
  // The finish step has run by now. Although the package asks for an uninstaller, it must write
  // none when nothing was installed.
  EXPECT_EQ(wizard.run.machine.dumpFiles("C:\\"), filesBefore);
  EXPECT_TRUE(wizard.run.ui.messages.empty());
  wizard.run.ui.expectScriptUsed();
}

TEST(WizardFlow, TheProgressBarCancelsOnlyWhileCancelIsShown) {
  Wizard wizard;
  TestPackage package;
  package.file("a.txt", "abc").file("b.txt", "def");
  wizard.start(package);
  for (int press = 0; press < 3; ++press) wizard.flow.press(WizardButton::next);
  wizard.flow.timerFired(WizardTimer::installStep);
  // A finished installation can be looked at again. The page is the same one as before, but
  // "Отмена" is hidden there, so the bar must no longer react; otherwise a click would undo a
  // completed installation.
  wizard.flow.press(WizardButton::back);
  ASSERT_EQ(wizard.flow.currentPage(), WizardPage::install);
  // No answer is scripted: a question would fail the test.
  wizard.flow.installProgressBarClicked();
  EXPECT_TRUE(wizard.run.ui.questions.empty());
  EXPECT_TRUE(wizard.run.machine.fileExists("C:\\Program Files\\App\\a.txt"));

  Wizard cancelled;
  cancelled.start(package);
  for (int press = 0; press < 3; ++press) cancelled.flow.press(WizardButton::next);
  // Runs while the step lets messages through between its items, and acts on the first such moment
  // only. The answer is queued right there, as the click asks at once. The lambda refers to the
  // local wizard, which outlives the call below that uses it.
  cancelled.run.ui.onPump = [&](int pump) {
    if (pump != 1) return;
    cancelled.run.ui.yesNoAnswers.push_back(true);
    cancelled.flow.installProgressBarClicked();
  };
  cancelled.flow.timerFired(WizardTimer::installStep);
  EXPECT_EQ(cancelled.run.ui.questions,
            std::vector<std::string>{"Подтверждение: Отменить установку?"});
  // Whatever the step had already written by the time of the click has to be taken back, so
  // neither file may be there.
  EXPECT_FALSE(cancelled.run.machine.fileExists("C:\\Program Files\\App\\a.txt"));
  EXPECT_FALSE(cancelled.run.machine.fileExists("C:\\Program Files\\App\\b.txt"));
  EXPECT_EQ(cancelled.flow.currentPage(), WizardPage::installFinish);
  // After a cancel there is no way back to the install page, unlike after the completed run above.
  EXPECT_FALSE(cancelled.button(WizardPage::installFinish, WizardButton::back)->visible);
}

TEST(WizardFlow, SiteLabelOpensTheSiteAsStored) {
  Wizard wizard;
  TestPackage package;
  package.setting(Setting::WebSite) = "HTTP://Example.COM/";
  wizard.start(package);
  wizard.flow.press(WizardButton::next);
  wizard.flow.openVendorSite();
  // Has to be an ASSERT: the next line reads the first call and would go out of range if there
  // were none.
  ASSERT_EQ(wizard.run.machine.shellOpenCalls().size(), 1u);
  // The label shows the address in lower case, but what is opened is the setting itself, as the
  // path of an address may depend on its case.
  EXPECT_EQ(wizard.run.machine.shellOpenCalls()[0].target, "HTTP://Example.COM/");
}

// --- Removal pages --------------------------------------------------------------------------

TEST(WizardFlow, RemovalListRepaintsOnlyWhileItsPageIsShown) {
  Wizard wizard;
  wizard.run.placeRemovalList({"C:\\a.txt", "C:\\b.txt"});
  wizard.run.machine.addFile("C:\\a.txt", "a");
  wizard.startHere();
  EXPECT_FALSE(wizard.flow.timerRunning(WizardTimer::removalList));
  wizard.flow.press(WizardButton::next);
  EXPECT_TRUE(wizard.flow.timerRunning(WizardTimer::removalList));
  // Earlier steps may have repainted the list already, so the tick is measured against the count
  // reached so far: exactly one more.
  const int repaints = wizard.run.ui.removalListChanges;
  wizard.flow.timerFired(WizardTimer::removalList);
  EXPECT_EQ(wizard.run.ui.removalListChanges, repaints + 1);

  wizard.flow.selectAllRemovalItems();
  // Items are counted from 0, so this takes b.txt out of the selection and leaves only a.txt to be
  // removed.
  wizard.flow.selectRemovalItem(1, false);
  wizard.run.ui.yesNoAnswers.push_back(true);
  wizard.flow.press(WizardButton::next);
  // The confirmation hands over from one timer to the other: the list's repainting stops with its
  // page, and the removal's single tick is armed.
  EXPECT_FALSE(wizard.flow.timerRunning(WizardTimer::removalList));
  EXPECT_TRUE(wizard.flow.timerRunning(WizardTimer::removalStep));
  wizard.flow.timerFired(WizardTimer::removalStep);
  EXPECT_FALSE(wizard.flow.timerRunning(WizardTimer::removalStep));
  EXPECT_EQ(wizard.flow.currentPage(), WizardPage::removalFinish);
  EXPECT_FALSE(wizard.run.machine.fileExists("C:\\a.txt"));
  // What stays keeps the entry, which goes with the last item.
  EXPECT_EQ(wizard.run.state.removal.report,
            (std::vector<std::string>{"Удалено - C:\\a.txt", "НЕ удалено - C:\\b.txt"}));
}

// --- Music --------------------------------------------------------------------------------------

TestPackage musicPackage() {
  // The description page gives the music tests a page they can return to with "Назад", which the
  // welcome page is not.
  TestPackage package = packageWith(false, true);
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::Music});
  return package;
}

TEST(WizardMusic, IconsFollowTheMusicStateFromPageToPage) {
  Wizard wizard;
  wizard.run.machine.addFile("C:\\Package\\setup.wav", "RIFF");
  wizard.start(musicPackage());
  EXPECT_TRUE(wizard.flow.musicAvailable());
  EXPECT_TRUE(wizard.flow.musicOn());
  // The first value is true wherever music is available; the second turns true when the user
  // switches it off.
  EXPECT_EQ(wizard.flow.musicIcons(), (MusicIcons{true, false}));
  EXPECT_TRUE(wizard.flow.timerRunning(WizardTimer::musicLoop));

  wizard.flow.press(WizardButton::next);
  wizard.flow.press(WizardButton::next);
  ASSERT_EQ(wizard.flow.currentPage(), WizardPage::folderChoice);
  wizard.flow.turnMusicOff();
  // Switching off changes four things together: the icon, the flow's music state, the loop timer
  // and the player. Only the icon must still be there, so that the music can be switched on again.
  EXPECT_EQ(wizard.flow.musicIcons(), (MusicIcons{true, true}));
  EXPECT_FALSE(wizard.flow.musicOn());
  EXPECT_FALSE(wizard.flow.timerRunning(WizardTimer::musicLoop));
  EXPECT_FALSE(wizard.run.machine.mediaPlayers().at(0).playing);

  wizard.flow.press(WizardButton::back);
  ASSERT_EQ(wizard.flow.currentPage(), WizardPage::description);
  // The page is left and entered with the music off, so its icon has to come from the flow's state
  // and not from how this page looked when it was last shown.
  EXPECT_EQ(wizard.flow.musicIcons(), (MusicIcons{true, true}));
  wizard.flow.turnMusicOn();
  EXPECT_EQ(wizard.flow.musicIcons(), (MusicIcons{true, false}));
  EXPECT_TRUE(wizard.flow.musicOn());
  EXPECT_TRUE(wizard.run.machine.mediaPlayers().at(0).playing);

  // The music plays to its end and starts again on the loop timer's next tick.
  wizard.run.machine.advanceMedia(30'000);
  // In the middle of the piece the tick must not disturb the player: the position stays at 30,000
  // ms.
  wizard.flow.timerFired(WizardTimer::musicLoop);
  EXPECT_EQ(wizard.run.machine.mediaPlayers().at(0).positionMs, 30'000);
  wizard.run.machine.advanceMedia(60'000);
  // With 60 more seconds the piece has reached its end. The player does not repeat by itself; it
  // is this tick that sends it back to 0 and keeps it playing.
  wizard.flow.timerFired(WizardTimer::musicLoop);
  EXPECT_EQ(wizard.run.machine.mediaPlayers().at(0).positionMs, 0);
  EXPECT_TRUE(wizard.run.machine.mediaPlayers().at(0).playing);
}

TEST(WizardMusic, NoMusicShowsNoIconOnAnyPage) {
  struct Case {
    const char* name;
    std::string flags;
    const char* musicFile;  // nullptr: none in the package folder
    bool playerFails;
  };
  const std::string xpWithMusic = flagsText({Flag::WindowsXp, Flag::Music});
  // Music needs the flag, the file and a player that can open it. Each row takes away one of them,
  // and the result must look the same to the user.
  const Case cases[] = {
      {"no music flag", flagsText({Flag::WindowsXp}), "setup.wav", false},
      {"no music file", xpWithMusic, nullptr, false},
      {"the player cannot open it", xpWithMusic, "setup.mp3", true},
  };
  for (const Case& c : cases) {
    Wizard wizard;
    if (c.musicFile) wizard.run.machine.addFile(std::string("C:\\Package\\") + c.musicFile, "x");
    if (c.playerFails) wizard.run.machine.failOn(platform::Operation::OpenMedia);
    TestPackage package = packageWith(false, true);
    package.setting(Setting::Flags) = c.flags;
    wizard.start(package);
    EXPECT_FALSE(wizard.flow.musicAvailable()) << c.name;
    EXPECT_FALSE(wizard.flow.timerRunning(WizardTimer::musicLoop)) << c.name;
    // The icons are checked before each press, so the rounds cover the welcome page, the
    // description and the folder choice.
    for (int page = 0; page < 3; ++page) {
      EXPECT_EQ(wizard.flow.musicIcons(), MusicIcons{}) << c.name << " on page " << page;
      wizard.flow.press(WizardButton::next);
    }
  }
}

// A player that starts but then refuses every switch.
class StuckPlayer final : public platform::MediaPlayer {
 public:
  // Refusing every call lets the test tell the state the user asked for from the state the player
  // is really in.
  bool play() override { return false; }
  bool playFromStart() override { return false; }
  bool pause() override { return false; }
  std::int64_t position() override { return -1; }
  std::int64_t length() override { return -1; }
};

TEST(WizardMusic, APlayerFailureKeepsTheMusicStateButTheIconChanges) {
  Wizard wizard;
  // Uses the start of the machine fixture instead of startHere, because begin has to be called by
  // the test itself to pass in a player of its own; the flow takes over its ownership.
  ASSERT_TRUE(wizard.run.start(musicPackage()));
  wizard.flow.begin(wizard.run.wizardStart, std::make_unique<StuckPlayer>());
  ASSERT_EQ(wizard.flow.musicIcons(), (MusicIcons{true, false}));

  wizard.flow.turnMusicOff();
  EXPECT_EQ(wizard.flow.musicIcons(), (MusicIcons{true, true}));
  // The player refused to pause, so for the flow the music is still on and the loop timer keeps
  // running. Only the icon on this page has followed the click.
  EXPECT_TRUE(wizard.flow.musicOn());
  EXPECT_TRUE(wizard.flow.timerRunning(WizardTimer::musicLoop));

  // Entering a page sets its icon from the music state, which the failed switch did not change, so
  // the icon goes back to "on".
  wizard.flow.press(WizardButton::next);
  EXPECT_EQ(wizard.flow.musicIcons(), (MusicIcons{true, false})) << "the next page shows it on";
}

// --- Leaving the program ------------------------------------------------------------------------

TEST(WizardClose, YesDeletesTheUnpackedDataFileAndEndsTheProgram) {
  Wizard wizard;
  TestPackage package;
  package.setting(Setting::Compression) = "Минимум";
  package.file("a.txt", "abc");
  wizard.start(package);
  const std::string kTemporaryDataFile = wizard.run.state.workFolder + "\\setup.pak.temp";
  ASSERT_TRUE(wizard.run.machine.fileExists(kTemporaryDataFile));

  // The "No" comes first on purpose: the clean-up must wait for the answer, or a user who stays
  // would go on without the data file.
  wizard.run.ui.yesNoAnswers.push_back(false);
  EXPECT_FALSE(wizard.flow.requestClose());
  EXPECT_TRUE(wizard.run.machine.fileExists(kTemporaryDataFile));
  EXPECT_EQ(wizard.run.ui.programEnds, 0);
  EXPECT_EQ(wizard.flow.currentPage(), WizardPage::installWelcome);

  wizard.run.ui.yesNoAnswers.push_back(true);
  EXPECT_TRUE(wizard.flow.requestClose());
  EXPECT_FALSE(wizard.run.machine.fileExists(kTemporaryDataFile));
  // The end is requested once, by the "Yes" alone; the earlier "No" has added nothing to the
  // count.
  EXPECT_EQ(wizard.run.ui.programEnds, 1);
  EXPECT_EQ(wizard.run.ui.questions,
            (std::vector<std::string>{kCloseQuestionAsked, kCloseQuestionAsked}));
}

TEST(WizardClose, EveryExitButtonButTheFinishPagesAsks) {
  // With both texts in the package these paths end on the welcome page, the licence, the
  // description, the folder choice and the ready page, in this order.
  const std::vector<std::vector<Step>> pathsToPages = {
      {},
      {Step::next},
      {Step::next, Step::acceptLicence, Step::next},
      {Step::next, Step::acceptLicence, Step::next, Step::next},
      {Step::next, Step::acceptLicence, Step::next, Step::next, Step::next}};
  for (const std::vector<Step>& path : pathsToPages) {
    Wizard wizard;
    wizard.start(packageWith(true, true));
    for (const Step step : path) perform(wizard, step);
    const WizardPage page = wizard.page();
    // Answered "No" so that the wizard lives on and the page can be compared with the one before
    // the press.
    wizard.run.ui.yesNoAnswers.push_back(false);
    wizard.flow.press(WizardButton::exit);
    EXPECT_EQ(wizard.run.ui.questions, std::vector<std::string>{kCloseQuestionAsked})
        << static_cast<int>(page);
    EXPECT_EQ(wizard.flow.currentPage(), page);
  }

  for (const std::vector<Step>& path :
       {std::vector<Step>{}, {Step::next}, {Step::next, Step::removalYes, Step::removalTimer}}) {
    Wizard wizard;
    wizard.run.placeRemovalList({"C:\\a.txt"});
    wizard.startHere();
    for (const Step step : path) perform(wizard, step);
    const WizardPage page = wizard.page();
    // Drops whatever the path itself has asked, so that the comparison sees the question of the
    // exit button alone.
    wizard.run.ui.questions.clear();
    wizard.run.ui.yesNoAnswers.push_back(true);
    wizard.flow.press(WizardButton::exit);
    EXPECT_EQ(wizard.run.ui.questions, std::vector<std::string>{kCloseQuestionAsked})
        << static_cast<int>(page);
    EXPECT_EQ(wizard.run.ui.programEnds, 1) << static_cast<int>(page);
  }

  // The finish page's "Выход" runs the finish step and ends without asking.
  Wizard finished;
  finished.start(packageWith(false, false));
  // No answer is queued for this run: the press of "Выход" after the installation has to manage
  // without one.
  for (const Step step : {Step::next, Step::next, Step::next, Step::installTimer}) {
    perform(finished, step);
  }
  finished.flow.press(WizardButton::exit);
  EXPECT_TRUE(finished.run.ui.questions.empty());
  EXPECT_EQ(finished.run.ui.programEnds, 1);
}

// A question of the wizard is a modal box, whose message loop still lets the install page's timer
// tick: the step must not start behind it. After "Отмена" confirmed it never starts; after the
// close question answered No it starts at the next tick.
TEST(WizardClose, TheStepNeverStartsWhileAQuestionIsOpen) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "close question, answered No" : "cancel question, answered Yes");
    Wizard wizard;
    TestPackage package = packageWith(false, false);
    package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::ConfirmDesktopShortcuts});
    package.file("a.txt", "a").shortcut("a.txt", "A.lnk", "%Desktop%\\");
    wizard.start(package);
    for (const Step step : {Step::next, Step::next, Step::next}) perform(wizard, step);
    ASSERT_EQ(wizard.page(), WizardPage::install);
    int ticks = 0;
    // Stands in for the message loop of the modal box: the tick arrives after the question is put
    // and before its answer is returned.
    wizard.run.ui.whileAsking = [&] {
      ++ticks;
      wizard.flow.timerFired(WizardTimer::installStep);
    };
    // Answers "Yes" to the cancel question and "No" to the close question, the two answers after
    // which the wizard keeps running.
    wizard.run.ui.yesNoAnswers.push_back(!closing);
    if (closing) {
      EXPECT_FALSE(wizard.flow.requestClose());
    } else {
      wizard.flow.press(WizardButton::cancel);
    }
    // Shows that the question really came up and that a tick fell into it. Without this, the
    // checks that nothing was installed could pass for the wrong reason.
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(wizard.run.state.installLog.empty());
    EXPECT_FALSE(wizard.run.machine.fileExists(std::string(kInstallFolder) + "a.txt"));
    // Taken away before the next tick, which must now reach the flow with no question open.
    wizard.run.ui.whileAsking = nullptr;
    wizard.flow.timerFired(WizardTimer::installStep);
    // The same tick has two outcomes: after the refused close it installs the file, after the
    // confirmed cancel it does nothing. Both rounds end on the finish page, so its title has to
    // tell them apart.
    EXPECT_EQ(wizard.run.machine.fileExists(std::string(kInstallFolder) + "a.txt"), closing);
    EXPECT_EQ(wizard.page(), WizardPage::installFinish);
    const InstallPageControls& pages = wizard.run.state.installPages;
    EXPECT_EQ(pages.finishTitle, closing ? "Установка завершена" : "Установка успешно отменена");
    EXPECT_EQ(pages.desktopShortcuts.enabled, closing);
    EXPECT_EQ(wizard.run.ui.programEnds, 0);
  }
}

// The same holds for the removal step: closing the window on the removal page, before the step's
// tick, asks; the step waits for the answer.
TEST(WizardClose, TheRemovalStepNeverStartsWhileAQuestionIsOpen) {
  Wizard wizard;
  wizard.run.placeRemovalList({"C:\\a.txt"});
  wizard.run.machine.addFile("C:\\a.txt", "a");
  wizard.startHere();
  perform(wizard, Step::next);
  // The list starts with nothing selected, and without a selection the press that follows would
  // not lead to the removal page.
  wizard.flow.selectAllRemovalItems();
  perform(wizard, Step::removalYes);
  ASSERT_EQ(wizard.page(), WizardPage::removal);
  wizard.run.ui.whileAsking = [&] { wizard.flow.timerFired(WizardTimer::removalStep); };
  wizard.run.ui.yesNoAnswers.push_back(false);
  EXPECT_FALSE(wizard.flow.requestClose());
  // The tick during the question was held back, not lost: the file is still there now, and the
  // tick after the answer removes it.
  EXPECT_TRUE(wizard.run.machine.fileExists("C:\\a.txt"));
  EXPECT_EQ(wizard.page(), WizardPage::removal);
  wizard.run.ui.whileAsking = nullptr;
  wizard.flow.timerFired(WizardTimer::removalStep);
  EXPECT_FALSE(wizard.run.machine.fileExists("C:\\a.txt"));
  EXPECT_EQ(wizard.page(), WizardPage::removalFinish);
  wizard.run.ui.expectScriptUsed();
}

// The step lets the user's clicks through between its items; closing the window then is the
// cancel (with its own question), not a way out that would leave the step running unseen.
TEST(WizardClose, ClosingWhileTheStepRunsCancelsTheInstallation) {
  Wizard wizard;
  TestPackage package = packageWith(false, false);
  package.file("a.txt", "a").file("b.txt", "b").file("c.txt", "c");
  wizard.start(package);
  for (const Step step : {Step::next, Step::next, Step::next}) perform(wizard, step);
  ASSERT_EQ(wizard.page(), WizardPage::install);
  // Starts as true so that the false expected below can only come from requestClose, called while
  // the step runs.
  bool closed = true;
  wizard.run.ui.onPump = [&](int pump) {
    if (pump != 1) return;
    wizard.run.ui.yesNoAnswers.push_back(true);
    // The close request arrives inside the running step. Its "Yes" confirms the cancel, so the
    // request itself reports that the program does not end, and the step can still undo its work.
    closed = wizard.flow.requestClose();
  };

  wizard.flow.timerFired(WizardTimer::installStep);

  EXPECT_FALSE(closed);
  // The one question is that of the cancel, not the one about leaving the program, although the
  // same function was called as in the other close tests.
  EXPECT_EQ(wizard.run.ui.questions, std::vector<std::string>{"Подтверждение: Отменить установку?"});
  EXPECT_EQ(wizard.run.ui.programEnds, 0);
  EXPECT_EQ(wizard.page(), WizardPage::installFinish);
  EXPECT_EQ(wizard.run.state.installPages.finishTitle, "Установка успешно отменена");
  EXPECT_FALSE(wizard.run.machine.fileExists(std::string(kInstallFolder) + "a.txt"));
  EXPECT_FALSE(wizard.run.machine.fileExists(std::string(kInstallFolder) + "b.txt"));

  // Once the step has ended, closing asks whether to leave, as everywhere.
  wizard.run.ui.onPump = nullptr;
  // Emptied so that the last comparison holds only the question asked after the step has ended.
  wizard.run.ui.questions.clear();
  wizard.run.ui.yesNoAnswers.push_back(true);
  EXPECT_TRUE(wizard.flow.requestClose());
  EXPECT_EQ(wizard.run.ui.questions, std::vector<std::string>{kCloseQuestionAsked});
  EXPECT_EQ(wizard.run.ui.programEnds, 1);
}

TEST(WizardClose, RefusingTheLicenceAndAnsweringYesEndsTheProgram) {
  Wizard wizard;
  wizard.start(packageWith(true, false));
  wizard.flow.press(WizardButton::next);
  wizard.run.ui.yesNoAnswers.push_back(true);
  // The counterpart to the refusals answered "No" above: the same question, answered "Yes", ends
  // the program straight from the licence page.
  wizard.flow.refuseLicence();
  EXPECT_EQ(wizard.run.ui.programEnds, 1);
}

}  // namespace
}  // namespace qm::setup::testing
