// The wizard's pages and their controls. Every page is a child window below the row of tabs,
// covered by the wizard picture, with its heading at the top, the music icons in the top right
// corner (install pages) and its buttons in the bottom right corner.

#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/win32/wide_text.h"
#include "setup/win32/resource_ids.h"
#include "setup/win32/wizard_controls.h"
#include "setup/win32/wizard_window.h"
#include "ui/win32/subclass.h"
#include "ui/win32/window_class.h"

namespace qm::setup::win32 {
namespace {

using qm::win32::widen;

constexpr wchar_t kPageClass[] = L"QuillmakerWizardPage";

// The layout, in pixels within a page.
constexpr int kMargin = 20;
constexpr int kHeadingTop = 12;
constexpr int kHeadingHeight = 34;
constexpr int kMusicIconSize = 24;
constexpr int kButtonWidth = 100;
constexpr int kWideButtonWidth = 210;  // "Сохранить отчет об удалении"
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kButtonBottomMargin = 14;
constexpr int kLineHeight = 22;
constexpr int kReadyTextHeight = 44;
constexpr int kReadyLineGap = 8;  // below a value, above the next caption
constexpr int kContentTop = kHeadingTop + kHeadingHeight + 12;

// The height in pixels that text takes in font when it wraps as a label on the pages wraps it,
// within width pixels.
int wrappedTextHeight(HWND label, HFONT font, const std::wstring& text, int width) {
  HDC context = GetDC(label);
  HGDIOBJ previous = SelectObject(context, font);
  RECT area = {0, 0, width, 0};
  DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CALCRECT | DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  SelectObject(context, previous);
  ReleaseDC(label, context);
  return area.bottom - area.top;
}

// Moves a control only when its place changes, so that a redraw does not flicker.
void placeControl(HWND control, const RECT& place) {
  RECT current;
  GetWindowRect(control, &current);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&current), 2);
  if (EqualRect(&current, &place)) return;
  MoveWindow(control, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

RECT box(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

std::wstring wide(std::string_view text) { return widen(text); }

}  // namespace

void WizardWindow::createControls() {
  win32ui::registerWindowClass(instance_, kPageClass, nullptr);
  loadMusicIcons();
  createTabs();
  pageSize_ = {kClientWidth, kClientHeight - pageTop_};
  setWizardPicture(Picture::loadResource(instance_, IDR_WIZARD_PICTURE));
  for (std::size_t index = 0; index < kPageCount; ++index) createPage(static_cast<WizardPage>(index));
  buildInstallPages();
  buildRemovalPages();
}

void WizardWindow::createTabs() {
  // Flat tab buttons; a click on one is refused (TCN_SELCHANGING), so they only show where the
  // user is.
  tabs_ = win32ui::TabControl(win32ui::createControl(
      handle(), WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | TCS_BUTTONS | TCS_FLATBUTTONS | TCS_FOCUSNEVER,
      box(0, 0, kClientWidth, 40), 0, fonts_.controls()));
  // The strip is as high as one row of tab buttons and a small gap.
  tabs_.insert(0, "Приветствие");
  const RECT first = tabs_.tabArea(0);
  tabs_.clear();
  pageTop_ = dpi_.unscale(first.bottom) + 4;
  SetWindowPos(tabs_.handle(), nullptr, 0, 0, dpi_.scale(kClientWidth), dpi_.scale(pageTop_),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void WizardWindow::loadMusicIcons() {
  // Loaded at the size they are shown at, so that the system picks the icon's sharpest image.
  const int size = dpi_.scale(kMusicIconSize);
  for (HICON icon : {musicOnIcon_, musicOffIcon_}) {
    if (icon) DestroyIcon(icon);
  }
  musicOnIcon_ = static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(IDI_MUSIC_ON), IMAGE_ICON, size, size, 0));
  musicOffIcon_ = static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(IDI_MUSIC_OFF), IMAGE_ICON, size, size, 0));
}

RECT WizardWindow::pageArea() const {
  return dpi_.scale(RECT{0, pageTop_, kClientWidth, kClientHeight});
}

void WizardWindow::createPage(WizardPage page) {
  PageView& pageView = view(page);
  pageView.page = page;
  const RECT area = pageArea();
  pageView.window = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"",
                                    WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, area.left, area.top,
                                    area.right - area.left, area.bottom - area.top, handle(), nullptr,
                                    instance_, nullptr);
  takeOver(pageView.window);
  pageView.heading = addLabel(page, wide(pageTitles(page).heading), LabelStyle::heading,
                              box(kMargin, kHeadingTop, pageSize_.cx - 2 * kMargin - kMusicIconSize - 8,
                                  kHeadingHeight),
                              control::kHeading);
  createButtonRow(pageView);
  if (isInstallPage(page)) createMusicIcons(pageView);
}

void WizardWindow::createButtonRow(PageView& page) {
  const int top = pageSize_.cy - kButtonBottomMargin - kButtonHeight;
  for (const ButtonView& button : flow_.buttons(page.page)) {
    const int width = button.button == WizardButton::saveReport ? kWideButtonWidth : kButtonWidth;
    const int right = pageSize_.cx - kMargin - button.place * (kButtonWidth + kButtonGap);
    const win32ui::Button control(addControl(page.page, WC_BUTTONW, wide(button.caption),
                                             WS_TABSTOP | BS_PUSHBUTTON,
                                             box(right - width, top, width, kButtonHeight),
                                             control::button(button.button)));
    page.buttons.emplace_back(button.button, control);
  }
}

void WizardWindow::createMusicIcons(PageView& page) {
  const RECT spot = box(pageSize_.cx - kMargin - kMusicIconSize, kHeadingTop + 4, kMusicIconSize,
                        kMusicIconSize);
  page.musicOn = win32ui::Label(addControl(page.page, L"STATIC", L"", SS_ICON | SS_NOTIFY, spot, control::kMusicOn));
  page.musicOff = win32ui::Label(addControl(page.page, L"STATIC", L"", SS_ICON | SS_NOTIFY, spot, control::kMusicOff));
  page.musicOn.setIcon(musicOnIcon_);
  page.musicOff.setIcon(musicOffIcon_);
  // The "off" icon lies above the "on" one and takes the click while it is shown.
  SetWindowPos(page.musicOff.handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  page.musicOn.show(false);
  page.musicOff.show(false);
}

void WizardWindow::buildInstallPages() {
  const int width = pageSize_.cx - 2 * kMargin;
  const int contentTop = kContentTop;
  const int buttonTop = pageSize_.cy - kButtonBottomMargin - kButtonHeight;

  // 0 Welcome: the text stays hidden until start-up has put the program's name into it.
  view(WizardPage::installWelcome).text =
      addLabel(WizardPage::installWelcome, wide(kWelcomeText), LabelStyle::text,
               box(kMargin, contentTop + 8, width, 120), control::kPageText);
  view(WizardPage::installWelcome).text.show(false);

  // 1 Licence: the text with the two choices below it.
  const int choicesTop = buttonTop - 12 - 2 * (kLineHeight + 4);
  licenceMemo_ = addMemo(WizardPage::licence, box(kMargin, contentTop, width, choicesTop - contentTop - 10),
                         control::kLicenceMemo, true);
  acceptLicence_ = win32ui::CheckBox(addControl(WizardPage::licence, WC_BUTTONW, wide(kAcceptLicence),
                                                WS_TABSTOP | BS_RADIOBUTTON,
                                                box(kMargin, choicesTop, 420, kLineHeight),
                                                control::kAcceptLicence));
  refuseLicence_ = win32ui::CheckBox(addControl(WizardPage::licence, WC_BUTTONW, wide(kRefuseLicence),
                                                WS_TABSTOP | BS_RADIOBUTTON,
                                                box(kMargin, choicesTop + kLineHeight + 4, 420, kLineHeight),
                                                control::kRefuseLicence));

  // 2 Description.
  descriptionMemo_ = addMemo(WizardPage::description,
                             box(kMargin, contentTop, width, buttonTop - 12 - contentTop),
                             control::kDescriptionMemo, true);

  // 3 Folder choice.
  addLabel(WizardPage::folderChoice, wide(kFolderCaption), LabelStyle::caption,
           box(kMargin, contentTop + 20, width, kLineHeight), control::kFolderCaption);
  pathLabel_ = addLabel(WizardPage::folderChoice, L"", LabelStyle::value,
                        box(kMargin, contentTop + 20 + kLineHeight + 4, width, kLineHeight),
                        control::kPathLabel);
  addControl(WizardPage::folderChoice, WC_BUTTONW, wide(kChooseFolderCaption), WS_TABSTOP | BS_PUSHBUTTON,
             box(kMargin, contentTop + 20 + 2 * (kLineHeight + 4) + 8, kButtonWidth, kButtonHeight),
             control::kChooseFolder);

  // 4 Ready: four captions, each with its value below it, then the text.
  struct ReadyLine {
    std::string_view caption;
    int captionId;
    win32ui::Label* value;
  };
  const ReadyLine readyLines[] = {
      {kReadyProgramCaption, control::kReadyProgramCaption, &readyProgram_},
      {kReadyVendorCaption, control::kReadyVendorCaption, &readyVendor_},
      {kReadyPathCaption, control::kReadyPathCaption, &readyPath_},
      {kReadySizeCaption, control::kReadySizeCaption, &readySize_}};
  // Placed here for empty values; layoutReadyPage moves them once the values are known.
  int top = contentTop + 4;
  std::size_t index = 0;
  for (const ReadyLine& line : readyLines) {
    readyCaptions_[index++] = addLabel(WizardPage::ready, wide(line.caption), LabelStyle::caption,
                                       box(kMargin, top, width, kLineHeight - 2), line.captionId);
    *line.value = addLabel(WizardPage::ready, L"", LabelStyle::value,
                           box(kMargin + 16, top + kLineHeight - 2, width - 16, kLineHeight),
                           line.captionId + 1);
    top += 2 * kLineHeight + 6;
  }
  view(WizardPage::ready).text = addLabel(WizardPage::ready, wide(kReadyText), LabelStyle::text,
                                          box(kMargin, top + 8, width, kReadyTextHeight), control::kPageText);

  // 5 Install: the text, the bar and the log below it, hidden until "Подробнее".
  view(WizardPage::install).text = addLabel(WizardPage::install, wide(kInstallText), LabelStyle::text,
                                            box(kMargin, contentTop, width, 44), control::kPageText);
  addLabel(WizardPage::install, wide(kInstallProgressCaption), LabelStyle::caption,
           box(kMargin, contentTop + 54, width, kLineHeight), control::kInstallProgressCaption);
  installProgress_ = win32ui::ProgressBar(addControl(WizardPage::install, PROGRESS_CLASSW, L"", PBS_SMOOTH,
                                                     box(kMargin, contentTop + 54 + kLineHeight + 2, width, 22),
                                                     control::kInstallProgress));
  // Releasing any mouse button over the install bar is the same as pressing "Отмена".
  win32ui::watchMessages(installProgress_.handle(), [this](UINT message, WPARAM, LPARAM) {
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP) {
      onInstallProgressBarClicked();
    }
  });
  const int logTop = contentTop + 54 + kLineHeight + 2 + 22 + 10;
  installLog_ = addMemo(WizardPage::install, box(kMargin, logTop, width, buttonTop - 10 - logTop),
                        control::kInstallLog, false);
  installLog_.show(false);

  // 6 Finish: the text, the site with its caption (hidden), the three options.
  view(WizardPage::installFinish).text =
      addLabel(WizardPage::installFinish, wide(kFinishText), LabelStyle::text,
               box(kMargin, contentTop, width, 44), control::kPageText);
  siteCaption_ = addLabel(WizardPage::installFinish, wide(kSiteCaption), LabelStyle::caption,
                          box(kMargin, contentTop + 54, width, kLineHeight), control::kSiteCaption);
  siteLabel_ = addLabel(WizardPage::installFinish, wide(kSitePlaceholder), LabelStyle::link,
                        box(kMargin, contentTop + 54 + kLineHeight, width, kLineHeight),
                        control::kSiteLabel);
  siteCaption_.show(false);
  siteLabel_.show(false);
  const int optionsTop = contentTop + 54 + 2 * kLineHeight + 16;
  desktopShortcuts_ = win32ui::CheckBox(addControl(WizardPage::installFinish, WC_BUTTONW,
                                                   wide(kDesktopShortcutsOption), WS_TABSTOP | BS_CHECKBOX,
                                                   box(kMargin, optionsTop, 420, kLineHeight),
                                                   control::kDesktopShortcuts));
  menuShortcuts_ = win32ui::CheckBox(addControl(WizardPage::installFinish, WC_BUTTONW,
                                                wide(kMenuShortcutsOption), WS_TABSTOP | BS_CHECKBOX,
                                                box(kMargin, optionsTop + kLineHeight + 4, 420, kLineHeight),
                                                control::kMenuShortcuts));
  launchProgram_ = win32ui::CheckBox(addControl(WizardPage::installFinish, WC_BUTTONW,
                                                wide(kLaunchProgramOption), WS_TABSTOP | BS_CHECKBOX,
                                                box(kMargin, optionsTop + 2 * (kLineHeight + 4), 420, kLineHeight),
                                                control::kLaunchProgram));
  // The options and the licence choices read as the page's running text.
  for (const win32ui::CheckBox& option :
       {desktopShortcuts_, menuShortcuts_, launchProgram_, acceptLicence_, refuseLicence_}) {
    option.setFont(fonts_.label(LabelStyle::text));
  }
}

void WizardWindow::buildRemovalPages() {
  const int width = pageSize_.cx - 2 * kMargin;
  const int contentTop = kContentTop;
  const int buttonTop = pageSize_.cy - kButtonBottomMargin - kButtonHeight;

  view(WizardPage::removalWelcome).text =
      addLabel(WizardPage::removalWelcome, wide(kRemovalWelcomeText), LabelStyle::text,
               box(kMargin, contentTop + 8, width, 120), control::kPageText);

  // The selection list: one column as wide as the list, no header, several rows selectable,
  // whole rows highlighted, the selection shown also without the focus.
  view(WizardPage::removalSelection).text =
      addLabel(WizardPage::removalSelection, wide(kRemovalSelectionText), LabelStyle::text,
               box(kMargin, contentTop, width, 40), control::kPageText);
  const int listTop = contentTop + 44;
  const int selectionButtonsTop = buttonTop - 10 - kButtonHeight;
  removalList_ = win32ui::ListView(addControl(WizardPage::removalSelection, WC_LISTVIEWW, L"",
                                              WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER |
                                                  LVS_SHOWSELALWAYS,
                                              box(kMargin, listTop, width, selectionButtonsTop - 8 - listTop),
                                              control::kRemovalList, WS_EX_CLIENTEDGE));
  removalList_.setExtendedStyle(LVS_EX_FULLROWSELECT);
  // The row under the mouse is drawn in the hot-tracking colours.
  win32ui::watchMessages(removalList_.handle(), [this](UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) trackHotRow(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (message == WM_MOUSELEAVE) trackHotRow(std::nullopt);
  });
  removalList_.addColumn(0, "", removalList_.clientArea().right - GetSystemMetrics(SM_CXVSCROLL));
  addControl(WizardPage::removalSelection, WC_BUTTONW, wide(kClearSelectionCaption),
             WS_TABSTOP | BS_PUSHBUTTON, box(kMargin, selectionButtonsTop, 150, kButtonHeight),
             control::kClearSelection);
  addControl(WizardPage::removalSelection, WC_BUTTONW, wide(kSelectAllCaption),
             WS_TABSTOP | BS_PUSHBUTTON, box(kMargin + 158, selectionButtonsTop, 150, kButtonHeight),
             control::kSelectAll);

  view(WizardPage::removal).text = addLabel(WizardPage::removal, wide(kRemovalText), LabelStyle::text,
                                            box(kMargin, contentTop, width, 44), control::kPageText);
  removalProgress_ = win32ui::ProgressBar(addControl(WizardPage::removal, PROGRESS_CLASSW, L"", PBS_SMOOTH,
                                                     box(kMargin, contentTop + 54, width, 22),
                                                     control::kRemovalProgress));

  view(WizardPage::removalFinish).text =
      addLabel(WizardPage::removalFinish, wide(kRemovalFinishText), LabelStyle::text,
               box(kMargin, contentTop, width, 40), control::kPageText);
  const int reportTop = contentTop + 44;
  removalReport_ = addMemo(WizardPage::removalFinish,
                           box(kMargin, reportTop, width, buttonTop - 10 - reportTop),
                           control::kRemovalReport, false);
}

void WizardWindow::layoutReadyPage() {
  // Each value takes as many lines as its text needs, at least one, and pushes what follows down.
  const win32ui::Label* values[] = {&readyProgram_, &readyVendor_, &readyPath_, &readySize_};
  const int width = pageSize_.cx - 2 * kMargin;
  int top = dpi_.scale(kContentTop + 4);
  for (std::size_t index = 0; index < readyCaptions_.size(); ++index) {
    placeControl(readyCaptions_[index].handle(),
                 {dpi_.scale(kMargin), top, dpi_.scale(kMargin + width), top + dpi_.scale(kLineHeight - 2)});
    const win32ui::Label& value = *values[index];
    const int valueTop = top + dpi_.scale(kLineHeight - 2);
    const int valueLeft = dpi_.scale(kMargin + 16);
    const int valueRight = dpi_.scale(kMargin + width);
    const int valueHeight =
        std::max(dpi_.scale(kLineHeight), wrappedTextHeight(value.handle(), fonts_.label(LabelStyle::value),
                                                            value.wideText(), valueRight - valueLeft));
    placeControl(value.handle(), {valueLeft, valueTop, valueRight, valueTop + valueHeight});
    top = valueTop + valueHeight + dpi_.scale(kReadyLineGap);
  }
  const int textTop = top + dpi_.scale(8);
  placeControl(view(WizardPage::ready).text.handle(),
               {dpi_.scale(kMargin), textTop, dpi_.scale(kMargin + width), textTop + dpi_.scale(kReadyTextHeight)});
}

HWND WizardWindow::addControl(WizardPage page, const wchar_t* className, const std::wstring& text,
                              DWORD style, RECT bounds, int id, DWORD extendedStyle) {
  return win32ui::createControl(view(page).window, className, text, WS_VISIBLE | style, bounds, id,
                                fonts_.controls(), extendedStyle);
}

win32ui::Label WizardWindow::addLabel(WizardPage page, const std::wstring& text, LabelStyle style,
                                      RECT bounds, int id) {
  return win32ui::Label(createLabel(view(page).window, text, style, bounds, id));
}

win32ui::Edit WizardWindow::addMemo(WizardPage page, RECT bounds, int id, bool wrapLines) {
  // Read-only text boxes; the log and the report keep each line on one row and scroll both ways.
  DWORD style = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
  if (!wrapLines) style |= WS_HSCROLL | ES_AUTOHSCROLL;
  const win32ui::Edit memo(addControl(page, WC_EDITW, L"", style, bounds, id, WS_EX_CLIENTEDGE));
  // No limit but the system's: a long log or report is never cut.
  memo.removeLengthLimit();
  return memo;
}

}  // namespace qm::setup::win32
