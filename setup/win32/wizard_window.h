#pragma once
// The setup program's wizard window "Quillmaker Wizard": the install and the removal page sets as
// a row of flat tabs over one child window per page. The window holds no behaviour of its own: it
// turns every user event into one call of the page flow (WizardFlow) and draws what the flow and
// the setup state say. It is also the engines' SetupUi: message boxes, the unpack window, the
// memos, the progress bars and the pump between items.

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "setup/win32/batched_memo.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"
#include "setup/win32/picture.h"
#include "setup/win32/picture_surface.h"
#include "setup/wizard_flow.h"
#include "ui/win32/controls.h"
#include "ui/win32/dpi.h"
#include "ui/win32/list_controls.h"
#include "ui/win32/message_handler.h"

namespace qm::setup::win32 {

class UnpackWindow;
class BackgroundWindow;

class WizardWindow final : public win32ui::MessageHandler, public SetupUi {
 public:
  static constexpr int kClientWidth = 635;
  static constexpr int kClientHeight = 450;

  // Creates the window, hidden, and runs its creation handler: the run mode is chosen from the
  // program's own file, the package's small files are taken into the working folder and the
  // wizard picture loaded. When no usable package is found the message has been shown and the
  // program asked to end. nullptr only when the window itself cannot be created.
  static std::unique_ptr<WizardWindow> create(HINSTANCE instance, platform::System& system,
                                              const RunContext& context);
  ~WizardWindow() override;
  WizardWindow(const WizardWindow&) = delete;
  WizardWindow& operator=(const WizardWindow&) = delete;

  // The first show: the start-up checks (with the unpack window for a compressed package), the
  // music, the background windows, then the window appears on the first page of its page set.
  // Does nothing once the program was asked to end.
  void show(int showCommand);

  // Whether the program was asked to end: a start-up check failed, the user left, or the finish
  // step ran. The message loop then ends at its next turn.
  bool endRequested() const { return endRequested_; }
  // What the run came to, for the program's exit code: the elevated run's own when the
  // installation was handed to one.
  int exitCode() const { return elevatedExitCode_.value_or(exitCodeNumber(flow_.exitCode())); }
  // What a removal that left nothing asks to go once the program has ended.
  const std::optional<SelfRemoval>& selfRemoval() const { return state_.removal.selfRemoval; }

  // How this run was started, for an elevated restart from the folder page: its arguments, the
  // folder it was started in, and whether it is itself such a restart.
  struct StartContext {
    std::string commandTail;
    std::wstring startFolder;
    bool restartedElevated = false;
  };
  void setStartContext(StartContext context);

  using MessageHandler::handle;
  HWND tabs() const { return tabs_.handle(); }
  HWND pageWindow(WizardPage page) const { return pages_[pageIndex(page)].window; }
  // The full-screen background windows shown at start, in the order they were created.
  std::vector<HWND> backgroundWindows() const;
  // The unpack window while it is shown.
  HWND unpackWindow() const;

  // --- SetupUi ----------------------------------------------------------------------------------
  void showMessage(const std::string& text, const std::string& title, platform::MessageIcon icon,
                   MessageOwner owner) override;
  bool askYesNo(const std::string& text, const std::string& title) override;
  void processPendingMessages() override;
  void endProgram() override;
  void showPage(WizardPage page) override;
  void showProgress(ProgressBarId bar, const ProgressBar& state) override;
  void setMemoLines(Memo memo, const std::vector<std::string>& lines) override;
  void addMemoLine(Memo memo, const std::string& line) override;
  void removeMemoLine(Memo memo, std::size_t index) override;
  void installControlsChanged() override;
  void removalListChanged() override;
  void showUnpackWindow() override;
  void showUnpackStep(std::string_view stepText) override;
  void showUnpackProgress(std::uint64_t position, std::uint64_t maximum) override;
  void closeUnpackWindow() override;
  std::optional<std::string> saveDialog(const std::string& filter) override;
  bool listsBefore(const std::string& first, const std::string& second) override;
  bool goOnWithInstallFolder(const std::string& folder) override;
  bool handBackStart(const std::string& target) override;

 private:
  static constexpr std::size_t kPageCount = 11;

  // One page: its child window, heading, music icons and row of buttons.
  struct PageView {
    WizardPage page = WizardPage::installWelcome;
    HWND window = nullptr;
    win32ui::Label heading;
    win32ui::Label text;
    win32ui::Label musicOn;
    win32ui::Label musicOff;
    std::vector<std::pair<WizardButton, win32ui::Button>> buttons;
  };

  WizardWindow(HINSTANCE instance, platform::System& system);

  static std::size_t pageIndex(WizardPage page) { return static_cast<std::size_t>(page); }
  PageView& view(WizardPage page) { return pages_[pageIndex(page)]; }

  // The wizard window's messages and its pages'.
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT handlePageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
  void onInstallProgressBarClicked();
  void onDpiChanged(WPARAM wParam, LPARAM lParam);

  // --- Building the pages (wizard_pages.cpp) ---------------------------------------------------
  void createControls();
  void createTabs();
  void loadMusicIcons();
  // Where the pages lie in the window's client area, in pixels.
  RECT pageArea() const;
  void createPage(WizardPage page);
  void createButtonRow(PageView& page);
  void createMusicIcons(PageView& page);
  void buildInstallPages();
  void buildRemovalPages();
  // Places the ready page's captions and values for the values shown: a long value wraps.
  void layoutReadyPage();
  HWND addControl(WizardPage page, const wchar_t* className, const std::wstring& text, DWORD style,
                  RECT bounds, int id, DWORD extendedStyle = 0);
  win32ui::Label addLabel(WizardPage page, const std::wstring& text, LabelStyle style, RECT bounds, int id);
  win32ui::Edit addMemo(WizardPage page, RECT bounds, int id, bool wrapLines);

  // --- The user's events (wizard_window.cpp) ----------------------------------------------------
  void onCommand(int id, int notification);
  LRESULT onNotify(const NMHDR& header);
  void onTimer(UINT_PTR id);
  void chooseFolder();
  // The removal list's rows: the selection in the highlight colours whether or not the list has
  // the focus, the row under the mouse in the hot-tracking colour.
  LRESULT drawRemovalListRow(NMLVCUSTOMDRAW& draw) const;
  void trackHotRow(std::optional<POINT> mouse);
  void toggleFinishOption(int id);

  // --- Drawing from the flow and the state (wizard_view.cpp) -----------------------------------
  void refresh();
  void refreshTabs();
  void refreshButtons(const PageView& page);
  void refreshInstallPages();
  void refreshRemovalList();
  void syncTimers();
  void setWizardPicture(std::shared_ptr<const Picture> picture);
  win32ui::Edit memoControl(Memo memo) const;
  win32ui::ProgressBar progressControl(ProgressBarId bar) const;

  // --- Drawing in batches (wizard_window_ui.cpp) -------------------------------------------------
  // A step changes the memos and bars once per item; the controls show the changes at most every
  // kDrawIntervalMs while it runs, when its pump lets messages through, and at once whenever the
  // wizard redraws its pages or asks the user something. A memo is drawn only while it can be
  // seen (the install log is hidden until "Подробнее"): laying out thousands of lines is the
  // dearest part of drawing, and one that nobody looks at waits until it is shown.
  void drawPendingChanges();

  std::array<BatchedMemo, 4> memos_;                         // by Memo
  std::array<std::optional<ProgressBar>, 2> pendingBars_;   // by ProgressBarId, not yet drawn
  std::optional<std::pair<std::uint64_t, std::uint64_t>> pendingUnpackProgress_;
  ULONGLONG lastPump_ = 0;  // GetTickCount64 of the last pump that let messages through

  HINSTANCE instance_;
  platform::System& system_;
  StartContext startContext_;
  std::optional<int> elevatedExitCode_;
  // The waiting user's run, when this one is its elevated restart.
  std::optional<std::uint64_t> handBackWindow_;
  SetupState state_;
  WizardFlow flow_;
  win32ui::Dpi dpi_;
  WizardFonts fonts_;

  win32ui::TabControl tabs_;
  std::vector<WizardPage> tabPages_;  // the pages behind the tab items, in order
  std::array<PageView, kPageCount> pages_{};
  // The pages' top and size in the 96-DPI layout.
  int pageTop_ = 0;
  SIZE pageSize_{};
  std::shared_ptr<const Picture> wizardPicture_;
  PictureSurface pageSurface_;
  HICON musicOnIcon_ = nullptr;
  HICON musicOffIcon_ = nullptr;

  // Controls that the flow and the engines fill.
  win32ui::Edit licenceMemo_;
  win32ui::CheckBox acceptLicence_;
  win32ui::CheckBox refuseLicence_;
  win32ui::Edit descriptionMemo_;
  win32ui::Label pathLabel_;
  std::array<win32ui::Label, 4> readyCaptions_;
  win32ui::Label readyProgram_;
  win32ui::Label readyVendor_;
  win32ui::Label readyPath_;
  win32ui::Label readySize_;
  win32ui::ProgressBar installProgress_;
  win32ui::Edit installLog_;
  win32ui::Label siteCaption_;
  win32ui::Label siteLabel_;
  win32ui::CheckBox desktopShortcuts_;
  win32ui::CheckBox menuShortcuts_;
  win32ui::CheckBox launchProgram_;
  win32ui::ListView removalList_;
  win32ui::ProgressBar removalProgress_;
  win32ui::Edit removalReport_;

  std::array<bool, 4> timerSet_{};  // by WizardTimer
  bool fillingRemovalList_ = false;
  std::optional<std::size_t> hotRemovalRow_;  // the row under the mouse
  bool endRequested_ = false;

  std::unique_ptr<UnpackWindow> unpackWindow_;
  std::vector<std::unique_ptr<BackgroundWindow>> backgroundWindows_;
};

}  // namespace qm::setup::win32
