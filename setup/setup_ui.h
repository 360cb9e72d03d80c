#pragma once
// What the setup program's engines need from its windows, without knowing about windows: message
// boxes and questions, the pages and the controls that the engines change, the progress bars,
// the memos, the unpack window, the report's save dialog, and the pump that lets pending window
// messages through between items. The Windows layer answers with the real wizard window; tests
// answer from a script.
//
// The engines keep the state of the controls they change in SetupState (setup_state.h); a call
// here tells the window what to redraw from it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace qm::setup {

struct ProgressBar;

// The pages of the two page sets, in their order within the set.
enum class WizardPage {
  // The install page set.
  installWelcome,
  licence,
  description,
  folderChoice,
  ready,
  install,
  installFinish,
  // The removal page set.
  removalWelcome,
  removalSelection,
  removal,
  removalFinish,
};

// The read-only text boxes that the engines fill.
enum class Memo {
  licence,        // the licence page's text, setting 5
  description,    // the description page's text, setting 6
  installLog,     // the install page's install log
  removalReport,  // the removal finish page's removal report
};

enum class ProgressBarId {
  install,  // on the install page
  removal,  // on the removal page
};

// Who owns a message box. Every box of the wizard is owned by the application window, except the
// decompression's own failure message, which has no owner.
enum class MessageOwner { applicationWindow, none };

class SetupUi {
 public:
  virtual ~SetupUi() = default;

  // A modal message box with an OK button.
  virtual void showMessage(const std::string& text, const std::string& title,
                           platform::MessageIcon icon,
                           MessageOwner owner = MessageOwner::applicationWindow) = 0;
  // A Yes/No question without icon, owned by the application window; true for Yes.
  virtual bool askYesNo(const std::string& text, const std::string& title) = 0;
  // Lets pending window messages be processed: repaints, and the user's clicks, a cancel among
  // them. The engines call it between items, never within one.
  virtual void processPendingMessages() = 0;
  // Asks the application to end: the message loop stops at its next turn and no page becomes
  // visible. The caller returns normally.
  virtual void endProgram() = 0;

  // Turns the visible page set to the page.
  virtual void showPage(WizardPage page) = 0;
  // The bar's position or maximum changed.
  virtual void showProgress(ProgressBarId bar, const ProgressBar& state) = 0;
  virtual void setMemoLines(Memo memo, const std::vector<std::string>& lines) = 0;
  virtual void addMemoLine(Memo memo, const std::string& line) = 0;
  virtual void removeMemoLine(Memo memo, std::size_t index) = 0;
  // SetupState::installPages changed: redraw the install and finish pages' buttons, texts and
  // options from it.
  virtual void installControlsChanged() = 0;
  // SetupState::removal's items or their selection changed: redraw the selection list.
  virtual void removalListChanged() = 0;

  // The unpack window "Распаковка файлов" over the disabled wizard window, while the data file
  // is decompressed at start.
  virtual void showUnpackWindow() = 0;
  // The window's title shows the step's text in place of "Распаковка файлов".
  virtual void showUnpackStep(std::string_view stepText) = 0;
  virtual void showUnpackProgress(std::uint64_t position, std::uint64_t maximum) = 0;
  virtual void closeUnpackWindow() = 0;

  // The save dialog with a filter such as "Текстовые файлы|*.txt": it asks before an existing
  // file is overwritten, hides the read-only option, requires an existing folder and can be
  // resized. The chosen path; nothing when the user cancels.
  virtual std::optional<std::string> saveDialog(const std::string& filter) = 0;
  // The selection list's sort order: whether `first` stands before `second` under the system's
  // locale-aware comparison of texts.
  virtual bool listsBefore(const std::string& first, const std::string& second) = 0;

  // "Далее" on the folder page with this installation folder: whether the wizard goes on with
  // it in this run. The window answers no when the folder needs administrator rights that the
  // program lacks, after it has handed the installation to an elevated run (or the user refused
  // the rights). Every other user goes on.
  virtual bool goOnWithInstallFolder(const std::string& folder) {
    static_cast<void>(folder);
    return true;
  }

  // An elevated run hands a program or address to start back to the user's own run that waits
  // for it (user_start.h); false when that run cannot be reached. Only the window of such a run
  // can.
  virtual bool handBackStart(const std::string& target) {
    static_cast<void>(target);
    return false;
  }
};

}  // namespace qm::setup
