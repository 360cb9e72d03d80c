/*
 * Runs the setup wizard's window: builds it, shows it and turns Windows messages into calls on the
 * flow object. create() must succeed before show() is called on the result. User events and timer
 * ticks go to flow_ or into state_, and refresh() then draws the controls from those two, so
 * handlers seldom touch a control themselves. The main window and its pages share one message
 * entry, split by window handle. Once endRequested_ is set, show(), onCommand() and refresh()
 * return without doing anything more.
 */
#include "setup/win32/wizard_window.h"

#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include "platform/win32/wide_text.h"
#include "setup/win32/background_window.h"
#include "setup/win32/unpack_window.h"
#include "setup/win32/wizard_controls.h"
#include "ui/win32/common_dialogs.h"
#include "ui/win32/failure_report.h"
#include "ui/win32/message_boxes.h"
#include "ui/win32/placement.h"
#include "ui/win32/program_file.h"
#include "ui/win32/window_class.h"

namespace qm::setup::win32 {
namespace {

using qm::win32::widen;

constexpr wchar_t kWindowClass[] = L"QuillmakerWizard";

// The removal list's row under the mouse: blue on a pale blue, whatever the colour scheme.
constexpr COLORREF kHotRowText = RGB(0, 70, 160);
constexpr COLORREF kHotRowBackground = RGB(225, 238, 252);
constexpr int kProgramIcon = 1;

// A fixed border with the system menu and the minimise button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

}  // namespace

// The flow is handed this object and state_, so both must stay at the same address as long as
// flow_ lives; create() therefore builds the wizard on the heap.
WizardWindow::WizardWindow(HINSTANCE instance, platform::System& system)
    : MessageHandler(win32ui::kErrorTitle), instance_(instance), system_(system),
      flow_(system, *this, state_) {}

// Returns null when the window class cannot be registered or the window cannot be created; in the
// second case the unique_ptr also frees the half-built wizard. The caller owns the result, which
// is still hidden until show().
std::unique_ptr<WizardWindow> WizardWindow::create(HINSTANCE instance, platform::System& system,
                                                   const RunContext& context) {
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(kProgramIcon));
  if (!win32ui::registerWindowClass(instance, kWindowClass, win32ui::dialogBackground(), icon)) {
    return nullptr;
  }
  std::unique_ptr<WizardWindow> wizard(new WizardWindow(instance, system));
  win32ui::WindowOptions options;
  options.instance = instance;
  options.className = kWindowClass;
  options.title = widen(kWizardTitle);
  options.style = kWindowStyle;
  // Lets keyboard navigation step into the child windows, since the buttons and fields lie on page
  // windows and not directly on this one.
  options.extendedStyle = WS_EX_CONTROLPARENT;
  options.frame = win32ui::centredFrame(nullptr, kClientWidth, kClientHeight, kWindowStyle, 0);
  HWND window = wizard->createWindow(options);
  if (!window) return nullptr;
  wizard->state_.wizardWindow =
      static_cast<platform::OwnerWindow>(reinterpret_cast<std::uintptr_t>(window));
  // The run context must be in state_ before windowCreated() below, where the flow first acts.
  context.applyTo(wizard->state_);
  wizard->handBackWindow_ = context.handBackWindow;
  // The scale comes from the real window, so it is known only now, and the fonts must have it
  // before createControls() makes the controls that use them.
  wizard->dpi_ = win32ui::Dpi::ofWindow(window);
  wizard->fonts_.setDpi(wizard->dpi_);
  wizard->createControls();

  // The run mode, and the package's own picture over the built-in one.
  const WizardCreation creation = wizard->flow_.windowCreated();
  if (creation.wizardPicture) {
    // A picture that fails to load is skipped, and the one already in place stays.
    if (auto picture = Picture::load(widen(*creation.wizardPicture))) {
      wizard->setWizardPicture(std::move(picture));
    }
  }
  return wizard;
}

WizardWindow::~WizardWindow() {
  unpackWindow_.reset();
  backgroundWindows_.clear();
  // The window and its pages go while the fonts, pictures and icons they show are still there.
  destroyWindow();
  // Static controls do not own the icons given to them, so the wizard destroys them itself, and
  // only after the windows that show them are gone.
  if (musicOnIcon_) DestroyIcon(musicOnIcon_);
  if (musicOffIcon_) DestroyIcon(musicOffIcon_);
}

void WizardWindow::show(int showCommand) {
  if (endRequested_) return;
  // The checks, the unpack window, the music and the first page.
  const WizardStart start = flow_.windowShown();
  // windowShown() can itself end the run, so the flag is tested a second time; going on would show
  // a wizard that is already finished.
  if (endRequested_ || start.programEnds) return;
  // The background windows come first, so that the wizard window lies above them.
  for (const std::string& name : start.backgroundPictures) {
    // A picture for which no window can be made is left out, and the others are still shown.
    if (auto background = BackgroundWindow::create(instance_, Picture::load(widen(name)))) {
      backgroundWindows_.push_back(std::move(background));
    }
  }
  // Pages, tabs and buttons are set while the window is still hidden, so its first appearance is
  // already complete.
  refresh();
  ShowWindow(handle(), showCommand);
  SetForegroundWindow(handle());
  UpdateWindow(handle());
}

// The handles are borrowed, in order of creation; the windows still belong to backgroundWindows_.
std::vector<HWND> WizardWindow::backgroundWindows() const {
  std::vector<HWND> windows;
  for (const auto& background : backgroundWindows_) windows.push_back(background->handle());
  return windows;
}

HWND WizardWindow::unpackWindow() const { return unpackWindow_ ? unpackWindow_->handle() : nullptr; }

// --- Messages -----------------------------------------------------------------------------------

void WizardWindow::onInstallProgressBarClicked() {
  // The bar's own procedure is no place for a failure to escape to.
  win32ui::runReportingFailures(handle(), win32ui::kErrorTitle, [this] {
    flow_.installProgressBarClicked();
    refresh();
  });
}

// A handle other than the main window's belongs to a page and goes to handlePageMessage(), which
// is where the controls' commands and colour requests arrive.
LRESULT WizardWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != handle()) return handlePageMessage(window, message, wParam, lParam);
  switch (message) {
    case WM_CLOSE:
      // Every way of closing the window asks first; the flow ends the program on Yes.
      flow_.requestClose();
      // The message is not passed on to DefWindowProcW, which would destroy the window at once,
      // whatever the user answered.
      refresh();
      return 0;
    case WM_TIMER:
      onTimer(wParam);
      return 0;
    case WM_NOTIFY:
      return onNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_DPICHANGED:
      onDpiChanged(wParam, lParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The order matters: the new scale first, then the fonts made for it, then the controls that take
// those fonts, and last the picture and the ready page, which are laid out from the new sizes.
void WizardWindow::onDpiChanged(WPARAM wParam, LPARAM lParam) {
  // Moved to a monitor of another DPI: the same layout at the new scale, with fonts, icons and
  // the picture made for it.
  dpi_ = win32ui::followDpiChange(handle(), dpi_, wParam, lParam);
  fonts_.setDpi(dpi_);
  // The enumeration also reaches children of children, so one pass covers the controls on hidden
  // pages too. The licence choices and finish options keep the running-text font, the rest get the
  // controls' font.
  EnumChildWindows(
      handle(),
      [](HWND control, LPARAM data) -> BOOL {
        auto* wizard = reinterpret_cast<WizardWindow*>(data);
        const bool runningText = wizard->acceptLicence_.is(control) || wizard->refuseLicence_.is(control) ||
                                 wizard->desktopShortcuts_.is(control) || wizard->menuShortcuts_.is(control) ||
                                 wizard->launchProgram_.is(control);
        win32ui::Control(control).setFont(runningText ? wizard->fonts_.label(LabelStyle::text)
                                                      : wizard->fonts_.controls());
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
  loadMusicIcons();
  // The controls still refer to the icons of the old scale until they are given the new handles.
  for (const PageView& page : pages_) {
    if (page.musicOn) page.musicOn.setIcon(musicOnIcon_);
    if (page.musicOff) page.musicOff.setIcon(musicOffIcon_);
  }
  // The same picture is passed again because the page area has changed size and the surface has to
  // be prepared for it anew.
  setWizardPicture(wizardPicture_);
  layoutReadyPage();
  InvalidateRect(handle(), nullptr, TRUE);
}

LRESULT WizardWindow::handlePageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The nonzero result tells Windows that the background is already painted, so the class brush
    // is not drawn over the picture.
    case WM_ERASEBKGND:
      pageSurface_.paint(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_DRAWITEM:
      pageSurface_.drawLabel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), fonts_);
      return TRUE;
    // Read-only edit boxes ask for their colours with this message as well, not with
    // WM_CTLCOLOREDIT, which is why the memos are told apart here.
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The read-only text boxes keep a white background; everything else lies on the picture.
      if (licenceMemo_.is(control) || descriptionMemo_.is(control) || installLog_.is(control) ||
          removalReport_.is(control)) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      return reinterpret_cast<LRESULT>(pageSurface_.backgroundBrush(dc, control));
    }
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(
          pageSurface_.backgroundBrush(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_SETCURSOR:
      // The message reaches the parent before the control sets its own cursor, and TRUE stops it
      // there, so the hand stays.
      if (siteLabel_.is(reinterpret_cast<HWND>(wParam))) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return onNotify(*reinterpret_cast<const NMHDR*>(lParam));
    default:
      break;
  }
  return DefWindowProcW(page, message, wParam, lParam);
}

// --- The user's events --------------------------------------------------------------------------

void WizardWindow::onCommand(int id, int notification) {
  if (endRequested_) return;
  // Page buttons have consecutive ids, and the distance from kFirstButton is the WizardButton
  // value: kFirstButton + 2 presses the button whose value is 2. A button with an id above
  // saveReport's would fall through to the switch and be ignored.
  if (id >= control::kFirstButton && id <= control::button(WizardButton::saveReport)) {
    if (notification != BN_CLICKED) return;
    flow_.press(static_cast<WizardButton>(id - control::kFirstButton));
  } else {
    switch (id) {
      case control::kAcceptLicence:
        if (notification != BN_CLICKED) return;
        flow_.acceptLicence();
        break;
      case control::kRefuseLicence:
        if (notification != BN_CLICKED) return;
        flow_.refuseLicence();
        break;
      case control::kChooseFolder:
        if (notification != BN_CLICKED) return;
        chooseFolder();
        break;
      case control::kDesktopShortcuts:
      case control::kMenuShortcuts:
      case control::kLaunchProgram:
        if (notification != BN_CLICKED) return;
        toggleFinishOption(id);
        break;
      // The icon shows the present state, so a click on the "on" icon turns the music off, and the
      // other way round.
      case control::kMusicOn:
        if (notification != STN_CLICKED) return;
        flow_.turnMusicOff();
        break;
      case control::kMusicOff:
        if (notification != STN_CLICKED) return;
        flow_.turnMusicOn();
        break;
      case control::kSiteLabel:
        if (notification != STN_CLICKED) return;
        flow_.openVendorSite();
        break;
      case control::kClearSelection:
        if (notification != BN_CLICKED) return;
        flow_.clearRemovalSelection();
        break;
      case control::kSelectAll:
        if (notification != BN_CLICKED) return;
        flow_.selectAllRemovalItems();
        break;
      // Returning here skips the redraw for ids that change nothing.
      default:
        return;
    }
  }
  refresh();
}

LRESULT WizardWindow::onNotify(const NMHDR& header) {
  if (tabs_.is(header.hwndFrom)) {
    // Pages change only through the buttons below them.
    return header.code == TCN_SELCHANGING ? TRUE : 0;
  }
  if (removalList_.is(header.hwndFrom) && header.code == NM_CUSTOMDRAW) {
    return drawRemovalListRow(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
  }
  // While refreshRemovalList() fills the list, its own changes raise this notice too; the flag
  // keeps them from being written back as the user's choices.
  if (removalList_.is(header.hwndFrom) && header.code == LVN_ITEMCHANGED && !fillingRemovalList_) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // Only a change of the selected bit counts. Going from 0 to LVIS_SELECTED (2) gives 2 and
    // passes; gaining just LVIS_FOCUSED (1) gives 1, and 1 & 2 is 0, so it is ignored.
    if (!(change.uChanged & LVIF_STATE) || !((change.uOldState ^ change.uNewState) & LVIS_SELECTED)) {
      return 0;
    }
    const std::size_t count = state_.removal.items.size();
    if (change.iItem >= 0) {
      if (static_cast<std::size_t>(change.iItem) < count) {
        flow_.selectRemovalItem(static_cast<std::size_t>(change.iItem),
                                (change.uNewState & LVIS_SELECTED) != 0);
      }
    } else {
      // The change applies to every item.
      for (std::size_t index = 0; index < count; ++index) {
        flow_.selectRemovalItem(index, (change.uNewState & LVIS_SELECTED) != 0);
      }
    }
  }
  return 0;
}

// The list first asks about the whole drawing and is told to ask again for each row; only that
// second question sets colours. Selection wins over the row under the mouse, and other rows keep
// the default colours.
LRESULT WizardWindow::drawRemovalListRow(NMLVCUSTOMDRAW& draw) const {
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
  if (removalList_.isSelected(row)) {
    // Without the mark the list would draw the selection in its pale colours once it has lost
    // the focus, and "Выделить все" would seem to do nothing.
    draw.nmcd.uItemState &= ~CDIS_SELECTED;
    draw.clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    draw.clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
  } else if (row == hotRemovalRow_) {
    draw.clrText = kHotRowText;
    draw.clrTextBk = kHotRowBackground;
  }
  return CDRF_DODEFAULT;
}

// Takes the mouse position in the list, or nothing once the mouse has left it. Moving from row 3
// to row 4 redraws just those two; moving within a row redraws nothing.
void WizardWindow::trackHotRow(std::optional<POINT> mouse) {
  const std::optional<std::size_t> row = mouse ? removalList_.rowAt(*mouse) : std::nullopt;
  if (row == hotRemovalRow_) return;
  const std::optional<std::size_t> previous = hotRemovalRow_;
  hotRemovalRow_ = row;
  for (const std::optional<std::size_t>& changed : {previous, row}) {
    if (changed) removalList_.redrawRow(*changed);
  }
  // A leave request is used up when it fires, so it is made again whenever a new row becomes hot.
  // After a leave the hot row is empty, and the next entry therefore asks again.
  if (row) {
    TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, removalList_.handle(), 0};
    TrackMouseEvent(&leave);
  }
}

// Timer ids are the WizardTimer value plus one, as set in syncTimers(): id 1 is value 0, and an id
// equal to timerSet_.size() is the last one. Other ids are ignored.
void WizardWindow::onTimer(UINT_PTR id) {
  if (id == 0 || id > timerSet_.size()) return;
  flow_.timerFired(static_cast<WizardTimer>(id - 1));
  if (!endRequested_) refresh();
}

void WizardWindow::chooseFolder() {
  const std::optional<std::string> folder = win32ui::browseForFolder(
      handle(), {.title = std::string(kFolderBrowserTitle),
                 .label = std::string(kFolderBrowserLabel),
                 .initialFolder = state_.settings[package::Setting::DefaultInstallFolder]});
  // An empty result is passed on as it is, so the flow decides what a dialog without a chosen
  // folder means.
  flow_.folderChosen(folder);
}

// Only the state is changed here; the refresh() at the end of onCommand() puts the tick into the
// box. An id other than the two shortcut ones means the launch option, so callers must pass one of
// the three. A disabled option keeps its tick.
void WizardWindow::toggleFinishOption(int id) {
  InstallPageControls& controls = state_.installPages;
  FinishOption& option = id == control::kDesktopShortcuts ? controls.desktopShortcuts
                         : id == control::kMenuShortcuts  ? controls.menuShortcuts
                                                          : controls.launchProgram;
  if (option.enabled) option.ticked = !option.ticked;
}

}  // namespace qm::setup::win32
