// The about sequence's animation counter, the about box's shell requests and the help command:
// the rules behind the auxiliary windows, without the windows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/about_box.h"
#include "editor/help_command.h"
#include "platform/memory/memory_system.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor {
namespace {

using platform::OsVersion;
using platform::OwnerWindow;
using platform::ShellOpenCall;

// --- Splash fades ------------------------------------------------------------------------------

TEST(SplashFades, FadeInShowsZeroTo254ThenFadeOutShows255DownTo1) {
  AnimationCounter counter = 0;  // "О программе" starts the counter at 0
  std::vector<int> fadeIn;
  // The step starts value-initialised with finished false, so the body runs at least once and the
  // tick that reports the end is still recorded.
  for (FadeStep step{}; !step.finished;) {
    // A counter that never reaches its end would loop forever; the limit turns that into a failed
    // test.
    ASSERT_LT(fadeIn.size(), 1000u) << "the fade-in never ends";
    step = fadeInTick(counter);
    fadeIn.push_back(step.opacity);
  }
  ASSERT_EQ(fadeIn.size(), 255u);
  for (int tick = 0; tick < 255; ++tick) EXPECT_EQ(fadeIn[tick], tick);
  // The fade-in leaves the counter one past its last shown opacity of 254, which is exactly where
  // the fade-out begins. Nothing resets it between the two loops.
  EXPECT_EQ(counter, 255);

  std::vector<int> fadeOut;
  for (FadeStep step{}; !step.finished;) {
    ASSERT_LT(fadeOut.size(), 1000u) << "the fade-out never ends";
    step = fadeOutTick(counter);
    fadeOut.push_back(step.opacity);
  }
  ASSERT_EQ(fadeOut.size(), 255u);
  // Tick 0 shows 255 and tick 254 shows 1. Opacity 0 is never shown by the fade-out; only the
  // counter gets there.
  for (int tick = 0; tick < 255; ++tick) EXPECT_EQ(fadeOut[tick], 255 - tick);
  EXPECT_EQ(counter, 0);
}

// --- Link animation ----------------------------------------------------------------------------

TEST(LinkAnimation, SevenColoursThenTheEighthTickEndsWithoutAColour) {
  // The counter was left at 0 by the splash fade-out: the click restarts it at 1.
  AnimationCounter counter = 0;
  startLinkAnimation(counter);
  // The final nullopt is the tick that ends the animation: it carries no colour, so a caller has
  // to check before using the value.
  const std::vector<std::optional<LabelColour>> expected = {
      LabelColour::Olive, LabelColour::Yellow, LabelColour::Green, LabelColour::Aqua,
      LabelColour::Blue,  LabelColour::Fuchsia, LabelColour::Red, std::nullopt};
  for (std::size_t tick = 0; tick < expected.size(); ++tick) {
    // Traces count from 1, as the counter does after the restart.
    SCOPED_TRACE(tick + 1);
    const LinkAnimationStep step = linkAnimationTick(counter);
    EXPECT_EQ(step.colour, expected[tick]);
    // Only the eighth tick may report the end; finishing together with Red on the seventh would
    // fail here.
    EXPECT_EQ(step.finished, tick + 1 == expected.size());
  }
}

// Green is the half-bright (0, 128, 0), not full green. Navy is checked as well although the
// animation above does not pass through it.
TEST(LinkAnimation, ColoursAreTheSystemsNamedColours) {
  EXPECT_EQ(rgbOf(LabelColour::Red), (Rgb{255, 0, 0}));
  EXPECT_EQ(rgbOf(LabelColour::Navy), (Rgb{0, 0, 128}));
  EXPECT_EQ(rgbOf(LabelColour::Olive), (Rgb{128, 128, 0}));
  EXPECT_EQ(rgbOf(LabelColour::Yellow), (Rgb{255, 255, 0}));
  EXPECT_EQ(rgbOf(LabelColour::Green), (Rgb{0, 128, 0}));
  EXPECT_EQ(rgbOf(LabelColour::Aqua), (Rgb{0, 255, 255}));
  EXPECT_EQ(rgbOf(LabelColour::Blue), (Rgb{0, 0, 255}));
  EXPECT_EQ(rgbOf(LabelColour::Fuchsia), (Rgb{255, 0, 255}));
}

// --- The about box's shell requests ------------------------------------------------------------

TEST(AboutBox, ThePictureStartsTheScreenSaverOnlyOnVista) {
  struct Case {
    OsVersion version;
    bool startsScreenSaver;
  };
  // The match is on 6.0 exactly, not "6.0 or later": 6.1 must do nothing, and neither must 0.0.
  for (const Case& test : {Case{{5, 1}, false}, Case{{5, 2}, false}, Case{{6, 0}, true},
                           Case{{6, 1}, false}, Case{{0, 0}, false}}) {
    SCOPED_TRACE(std::to_string(test.version.major) + "." + std::to_string(test.version.minor));
    // A new system for each row keeps the calls of one version out of the next comparison.
    platform::MemorySystem system;
    system.setOsVersion(test.version);
    pictureClick(system);
    // The whole call list is compared, so a second request or one with an owner window would fail
    // as well.
    const std::vector<ShellOpenCall> expected =
        test.startsScreenSaver ? std::vector<ShellOpenCall>{{"ribbons.scr", OwnerWindow::None}}
                               : std::vector<ShellOpenCall>{};
    EXPECT_EQ(system.shellOpenCalls(), expected);
  }
}

TEST(AboutBox, TheLabelsNameTheAddressesTheyOpenAndAFailureIsNotReported) {
  // Label and target are tied to the same constant, so changing an address changes what is shown
  // and what is opened together.
  EXPECT_EQ(contactLabelText(), "E-mail: " + std::string(kMakerContactAddress));
  EXPECT_EQ(webLabelText(), "Web: " + std::string(kMakerWebAddress));
  platform::MemorySystem system;
  // The failure is set before both clicks. Each request must still be made once, and neither may
  // lead to a message box.
  system.failOn(platform::Operation::ShellOpen);
  openContactAddress(system);
  openWebAddress(system);
  EXPECT_EQ(system.shellOpenCalls(),
            (std::vector<ShellOpenCall>{
                {"mailto:" + std::string(kMakerContactAddress), OwnerWindow::None},
                {std::string(kMakerWebAddress), OwnerWindow::None}}));
  EXPECT_TRUE(system.messageBoxes().empty());
}

// --- Help ----------------------------------------------------------------------------------------

TEST(Help, OpensHelpChmInTheEditorsFolderAndTellsEachFailure) {
  const std::string folder = "C:\\Программы\\Quillmaker\\";
  const std::string helpFile = folder + "Help.chm";
  struct Case {
    int result;
    std::vector<std::string> errors;
  };
  // Results above 32 mean success for the shell, hence no message for 42. Of the failures only 0,
  // 2, 3 and 5 have a text of their own; others, such as 8, pass in silence. Only the message for
  // 2 includes the path.
  const Case cases[] = {
      {42, {}},
      {2, {"Файл не найден (C:\\Программы\\Quillmaker\\Help.chm)."}},
      {3, {"Папка не найдена"}},
      {5, {"Доступ к файлу запрещен"}},
      {0, {"Недостаточно памяти для открытия файла"}},
      {31, {}},  // no application for the file: the shell has told the user itself
      {8, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.result);
    platform::MemorySystem system;
    // The result is tied to the full path with its separator, so it applies only if openHelp joins
    // folder and file name correctly.
    system.setShellOpenResult(helpFile, test.result);
    ScriptedUi ui;
    // The folder as the program finds it, without its final "\".
    openHelp(system, ui, "C:\\Программы\\Quillmaker");
    EXPECT_EQ(system.shellOpenCalls(),
              (std::vector<ShellOpenCall>{{helpFile, OwnerWindow::None}}));
    EXPECT_EQ(ui.errors, test.errors);
    // Rows without an error skip this loop; the comparison of the error list above covers them.
    for (const std::string& title : ui.errorTitles) EXPECT_EQ(title, "Ошибка");
  }
}

}  // namespace
}  // namespace qm::editor
