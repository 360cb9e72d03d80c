#pragma once
// The setup program's start: choosing the run mode from the program's own file when the wizard
// window is created and taking the package's small files (setup.info, the pictures, the music)
// into the run's working folder, checked; and, when it is first shown, checking and preparing
// the package for an installation (format version, free space, the data file unpacked or copied
// into the working folder and checked, record count, settings, Windows version) or loading the
// removal list for a removal.
//
// The package and the removal list lie beside the program's own file (package_files.h); nothing
// is taken from the current folder. A failed check shows its message (title "Ошибка", error
// icon) and asks the program to end.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/compression.h"
#include "platform/system.h"
#include "setup/package_files.h"
#include "setup/run_mode.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"

namespace qm::setup {

// The welcome page's text as designed; start-up puts the program's name and version in
// place of "%program%".
inline constexpr std::string_view kWelcomeText =
    "Вас приветствует Quillmaker Wizard, он поможет вам установить программу %program% на ваш "
    "компьютер. Для начала процесса установки нажмите кнопку \"Далее\"";

// The unit words, for 1, 1000, 1000², 1000³ and 1000⁴ bytes.
inline constexpr std::string_view kSizeUnits[] = {"байт", "Кбайт", "Мбайт", "Гбайт", "Тбайт"};

struct ShortSize {
  std::string digits;
  std::string unit;
  friend bool operator==(const ShortSize&, const ShortSize&) = default;
};

// The size as shown to the user: the decimal digits cut, not rounded, by three at a time (1000,
// not 1024) while more than three remain, up to "Тбайт". 1536000 gives "1" "Мбайт".
ShortSize shortenSize(std::string digits);

// The message box text for too little free space.
std::string freeSpaceMessage(const ShortSize& size);

// What the window does when it is created.
struct WizardCreation {
  SetupMode mode = SetupMode::None;
  // The picture for the welcome page and, copied from it, the other pages of the page
  // set: "setup.jpg" when it exists, otherwise "setup.bmp" when it exists. One that cannot be
  // loaded is ignored and the built-in picture stays.
  std::optional<std::string> wizardPicture;
};

// What the window does when it is first shown, after the checks passed.
struct WizardStart {
  // A check failed: its message was shown and the program asked to end; no page is shown.
  bool programEnds = false;
  // Installation: the welcome text, now visible, with the program's name in it.
  std::string welcomeText;
  // Installation: the tabs of the licence and description pages are hidden when their
  // setting is empty.
  bool licencePageShown = false;
  bool descriptionPageShown = false;
  // Installation with the music flag: the music file to play ("setup.wav" before
  // "setup.mp3" before "setup.wma"); nothing when none exists, and then no music icon is shown.
  std::optional<std::string> musicFile;
  // The full-screen background windows to create and show, one per picture, before the wizard
  // window appears. Installation with the full-screen picture flag: "setup_bk.jpg" and
  // "setup_bk.bmp", each when it exists. Removal: "setup_bk.jpg", or else "setup_bk.bmp". A
  // failure while showing one is ignored.
  std::vector<std::string> backgroundPictures;
};

// The decompression's steps and progress, shown in the unpack window.
class UnpackProgress final : public package::StreamProgress {
 public:
  explicit UnpackProgress(SetupUi& ui) : ui_(ui) {}
  void showStep(std::string_view stepText) override { ui_.showUnpackStep(stepText); }
  void showProgress(std::uint64_t position, std::uint64_t maximum) override {
    ui_.showUnpackProgress(position, maximum);
  }
  void processPendingMessages() override { ui_.processPendingMessages(); }

 private:
  SetupUi& ui_;
};

class Startup {
 public:
  Startup(platform::System& system, SetupUi& ui, SetupState& state);

  // The wizard window's creation: sets the run mode from the program's own file (run_mode.h);
  // for an installation, reads the program's table of digests and copies setup.info, the
  // pictures and the music into the working folder, checked. When the files the job needs are
  // not usable, shows the message and asks the program to end.
  WizardCreation windowCreated();

  // The wizard window's first show. Installation: the checks in their order, then the settings,
  // licence and description memos, size text, data file name and record count are in the state.
  // Removal: the removal list is loaded into the selection list. Then the window makes the page
  // set visible and shows its first page.
  WizardStart windowShown();

 private:
  WizardStart startInstallation();
  WizardStart startRemoval();
  // Shows the message and asks the program to end; answers the outcome to return.
  WizardStart refuse(const std::string& message);
  // Reads the program's table; false, after saying why, when it is damaged.
  bool loadPayload();
  // setup.info, the pictures and the music into the working folder; false after the message was
  // shown and the program asked to end.
  bool stageSmallFiles();
  // Decompresses "setup.pak", where it lies, into "setup.pak.temp" in the working folder with
  // the unpack window shown and the codec setting 8 names, checking the packed bytes as they are
  // read; false after the messages were shown and the program asked to end.
  bool unpackDataFile(std::uint64_t expectedSize, package::DataCodec codec);
  // A stored "setup.pak" copied into the working folder, checked; false as above.
  bool copyDataFile();
  // Whether a file the package cannot do without was taken into the working folder; when not,
  // the message that says why was shown and the program asked to end.
  bool requiredFileStaged(Staging staged, std::string_view name);

  platform::System& system_;
  SetupUi& ui_;
  SetupState& state_;
};

// Opens the music file and starts playing it; nothing when either fails. With a player the music
// is available and on and its loop timer runs; without, no music icon is shown.
std::unique_ptr<platform::MediaPlayer> startMusic(platform::System& system,
                                                  const std::string& musicFile);

}  // namespace qm::setup
