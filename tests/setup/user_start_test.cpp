// What the finish page starts runs with the user's own rights: an elevated run that the user's
// run waits for hands it back; any other run starts it itself.

#include "setup/user_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/finish_step.h"
#include "setup/wizard_flow.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

// Remembers what it was handed back.
class HandingBackUi final : public ScriptedSetupUi {
 public:
  bool handBackStart(const std::string& target) override {
    handedBack.push_back(target);
    return reachable;
  }
  std::vector<std::string> handedBack;
  bool reachable = true;
};

TEST(UserStart, AnElevatedRunHandsBackWhatItWouldStart) {
  for (const bool elevatedRestart : {false, true}) {
    SCOPED_TRACE(elevatedRestart ? "the elevated run of a waiting user's run" : "a run of its own");
    SetupMachine run;
    run.state.handsBackStarts = elevatedRestart;
    run.machine.addFile("C:\\Program Files\\App\\app.exe", "MZ");
    HandingBackUi ui;
    EXPECT_EQ(startRouteFor(run.state), elevatedRestart ? StartRoute::handBack : StartRoute::openHere);
    EXPECT_TRUE(startForUser(run.machine, ui, run.state, "C:\\Program Files\\App\\app.exe"));
    EXPECT_TRUE(startForUser(run.machine, ui, run.state, "http://www.example.com/"));
    const std::vector<std::string> both = {"C:\\Program Files\\App\\app.exe", "http://www.example.com/"};
    EXPECT_EQ(ui.handedBack, elevatedRestart ? both : std::vector<std::string>{});
    EXPECT_EQ(run.machine.shellOpenCalls().size(), elevatedRestart ? 0u : 2u);
  }
}

// The finish page's program and the site label both go the same way.
TEST(UserStart, TheFinishPageAndTheSiteLabelStartWithTheUsersRights) {
  SetupMachine run;
  run.state.handsBackStarts = true;
  TestPackage package;
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::RunProgram, Flag::ConfirmRunProgram});
  package.setting(Setting::ProgramToStart) = "app.exe";
  package.setting(Setting::WebSite) = "http://www.example.com/";
  package.file("app.exe", "MZ");
  HandingBackUi ui;
  WizardFlow flow(run.machine, ui, run.state);
  package.writeTo(run.machine, kPackageFolder);
  ASSERT_NE(flow.windowCreated().mode, SetupMode::None);
  flow.begin(flow.windowShown(), nullptr);
  for (int press = 0; press < 3; ++press) flow.press(WizardButton::next);
  flow.timerFired(WizardTimer::installStep);
  ASSERT_EQ(flow.currentPage(), WizardPage::installFinish);
  flow.openVendorSite();
  flow.press(WizardButton::exit);
  EXPECT_EQ(ui.handedBack,
            (std::vector<std::string>{"http://www.example.com/", std::string(kInstallFolder) + "app.exe"}));
  EXPECT_TRUE(run.machine.shellOpenCalls().empty());
}

}  // namespace
}  // namespace qm::setup::testing
