#include "setup/silent_run.h"

#include "setup/setup_ui.h"
#include "setup/startup.h"
#include "setup/wizard_flow.h"

namespace qm::setup {
namespace {

// The user that nobody sees: every question is answered Yes (the only ones asked on the silent
// path are the removal's confirmation), every message is kept for the log.
class SilentUi final : public SetupUi {
 public:
  void showMessage(const std::string& text, const std::string& title, platform::MessageIcon,
                   MessageOwner) override {
    messages.push_back(title + ": " + text);
  }
  bool askYesNo(const std::string&, const std::string&) override { return true; }
  void processPendingMessages() override {}
  void endProgram() override { programEnded = true; }
  void showPage(WizardPage) override {}
  void showProgress(ProgressBarId, const ProgressBar&) override {}
  void setMemoLines(Memo, const std::vector<std::string>&) override {}
  void addMemoLine(Memo, const std::string&) override {}
  void removeMemoLine(Memo, std::size_t) override {}
  void installControlsChanged() override {}
  void removalListChanged() override {}
  void showUnpackWindow() override {}
  void showUnpackStep(std::string_view) override {}
  void showUnpackProgress(std::uint64_t, std::uint64_t) override {}
  void closeUnpackWindow() override {}
  std::optional<std::string> saveDialog(const std::string&) override { return std::nullopt; }
  // The list is shown to nobody; every item is removed whatever its place.
  bool listsBefore(const std::string& first, const std::string& second) override {
    return first < second;
  }

  std::vector<std::string> messages;
  bool programEnded = false;
};

bool onPage(const WizardFlow& flow, WizardPage page) { return flow.currentPage() == page; }

// Walks the install pages as a user who accepts every default would, then leaves the finish
// page with the program not started.
void install(WizardFlow& flow, SetupState& state, const std::optional<std::string>& installFolder) {
  flow.press(WizardButton::next);
  if (onPage(flow, WizardPage::licence)) {
    flow.acceptLicence();
    flow.press(WizardButton::next);
  }
  if (onPage(flow, WizardPage::description)) flow.press(WizardButton::next);
  if (!onPage(flow, WizardPage::folderChoice)) return;
  if (installFolder) flow.folderChosen(*installFolder);
  flow.press(WizardButton::next);
  if (onPage(flow, WizardPage::ready)) flow.press(WizardButton::next);
  if (!onPage(flow, WizardPage::install)) return;
  flow.timerFired(WizardTimer::installStep);
  if (!onPage(flow, WizardPage::installFinish)) return;
  state.installPages.launchProgram.ticked = false;
  flow.press(WizardButton::exit);
}

// Selects every item of the removal list and removes them.
void remove(WizardFlow& flow) {
  flow.press(WizardButton::next);
  flow.selectAllRemovalItems();
  flow.press(WizardButton::next);
  if (onPage(flow, WizardPage::removal)) flow.timerFired(WizardTimer::removalStep);
}

bool writeLog(platform::System& system, const std::string& path,
              const std::vector<std::string>& lines) {
  const std::unique_ptr<platform::ByteWriter> writer = system.openForWriting(path);
  if (!writer) return false;
  const std::string bytes = logFileText(lines);
  return writer->write(bytes.data(), static_cast<std::int64_t>(bytes.size())) ==
         static_cast<std::int64_t>(bytes.size());
}

}  // namespace

SilentOutcome runSilently(platform::System& system, SetupState& state, const SilentOptions& options) {
  SilentUi ui;
  // Nobody sees a half-done installation to decide about it: all or nothing.
  state.stopAtFirstFailure = true;
  WizardFlow flow(system, ui, state);
  SilentOutcome outcome;
  outcome.exitCode = ExitCode::refused;
  if (flow.windowCreated().mode != SetupMode::None) {
    // No music and no background pictures: nothing of the package is shown.
    const WizardStart start = Startup(system, ui, state).windowShown();
    if (!start.programEnds && !ui.programEnded) {
      flow.begin(start, nullptr);
      if (state.runMode == SetupMode::Removal) {
        remove(flow);
      } else {
        install(flow, state, options.installFolder);
      }
      outcome.exitCode = flow.exitCode();
    }
  }

  outcome.logLines = state.runMode == SetupMode::Removal ? state.removal.report : state.installLog;
  outcome.logLines.insert(outcome.logLines.end(), ui.messages.begin(), ui.messages.end());
  if (options.logFile && !writeLog(system, *options.logFile, outcome.logLines) &&
      outcome.exitCode == ExitCode::done) {
    outcome.exitCode = ExitCode::finishedWithErrors;
  }
  return outcome;
}

std::string logFileText(const std::vector<std::string>& lines) {
  std::string text = "\xEF\xBB\xBF";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace qm::setup
