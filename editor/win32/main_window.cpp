/*
 * Builds the editor's main window and routes its messages. create() makes the window, then the
 * menu, then the font, page host and tab control, and last the tab pages, which need that font and
 * host. Commands, notifications and context menus are offered to the pages first, and the first
 * page that claims one ends the search. What is left goes to the editor model or the window's own
 * handlers, and refreshFromModel() then brings caption, pages, selected tab and save item in line
 * with the model.
 */
#include "editor/win32/main_window.h"

#include <windowsx.h>

#include <string>

#include "editor/help_command.h"
#include "editor/packager/pack_command.h"
#include "editor/packager/sign_command_setting.h"
#include "editor/recent_projects.h"
#include "editor/win32/command_ids.h"
#include "editor/win32/description_page.h"
#include "editor/win32/files_page.h"
#include "editor/win32/properties_page.h"
#include "editor/win32/recent_projects_window.h"
#include "editor/win32/registry_page.h"
#include "editor/win32/resource_ids.h"
#include "editor/win32/windows_pack_ui.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/controls.h"
#include "ui/win32/graphics.h"
#include "ui/win32/placement.h"
#include "ui/win32/program_file.h"
#include "ui/win32/window_class.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::widen;

constexpr wchar_t kWindowClass[] = L"QuillmakerMainWindow";
constexpr UINT_PTR kSaveTimer = 1;  // keeps "Сохранить" in step with the modified flag

// A fixed border with the system menu and the minimise button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// The position in this table is also the position in kTabCaptions and the image number in the tab
// strip: tab 2 is Tab::Description with the caption "Описание" and image 2. A tab added or moved
// here must be added or moved there too.
constexpr Tab kTabs[] = {Tab::Files, Tab::Registry, Tab::Description, Tab::Properties};
constexpr const char* kTabCaptions[] = {"Файлы", "Реестр", "Описание", "Свойства"};

// Finds the tab's position by searching kTabs, so Tab::Properties gives 3. A tab that is not in
// the table gives 0, the files tab.
std::size_t tabIndex(Tab tab) {
  for (std::size_t index = 0; index < std::size(kTabs); ++index) {
    if (kTabs[index] == tab) return index;
  }
  return 0;
}

// The negative height asks for the size of the characters themselves, without internal leading: 8
// points give -11 pixels at 96 DPI and -16 at 144. The caller owns the font and must delete it.
HFONT createWindowFont(win32ui::Dpi dpi) {
  // Times New Roman at 8 points, the editor's font for all its controls.
  return CreateFontW(-MulDiv(8, dpi.dotsPerInch(), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_ROMAN, L"Times New Roman");
}

}  // namespace

// ui_ is declared before editor_, so it is constructed when the editor receives it and is
// destroyed after the editor.
MainWindow::MainWindow()
    : MessageHandler(kProgramCaption), editor_(std::make_unique<Editor>(ui_)) {
  editor_->projectOpened = [this](const std::string& path) { updateRecentProjects(system_, path); };
}

MainWindow::~MainWindow() {
  // The pages go first: their controls are gone already, and their menus and images with them.
  tabPages_.clear();
  if (font_) DeleteObject(font_);
  for (HFONT font : earlierFonts_) DeleteObject(font);
  if (tabImages_) ImageList_Destroy(tabImages_);
}

MainWindow* MainWindow::create(HINSTANCE instance) {
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN));
  if (!win32ui::registerWindowClass(instance, kWindowClass, win32ui::dialogBackground(), icon)) {
    return nullptr;
  }
  auto* mainWindow = new MainWindow();
  win32ui::WindowOptions options;
  options.instance = instance;
  options.className = kWindowClass;
  options.title = widen(mainWindow->editor_->caption());
  options.style = kWindowStyle;
  options.frame = win32ui::centredFrame(nullptr, kClientWidth, kClientHeight, kWindowStyle, 0, true);
  HWND window = mainWindow->createWindow(options);
  if (!window) {
    delete mainWindow;
    return nullptr;
  }
  mainWindow->createMenu();
  // The menu bar takes room from the client area; put the size back to exactly 637 x 468 (at
  // 96 DPI, scaled at others).
  mainWindow->dpi_ = win32ui::Dpi::ofWindow(window);
  const win32ui::Dpi& dpi = mainWindow->dpi_;
  // Only the width and height of this rectangle are used, since SWP_NOMOVE keeps the window where
  // it was centred. At 192 DPI the client area asked for is 1274 x 936.
  const RECT client = win32ui::frameForClient(dpi.scale(kClientWidth), dpi.scale(kClientHeight),
                                              kWindowStyle, 0, true, dpi);
  SetWindowPos(window, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER);
  mainWindow->createControls();
  mainWindow->createTabPages();
  // This has to follow createControls(), which makes font_. The callback holds a plain pointer to
  // the object that ui_ is a member of.
  mainWindow->ui_.setOwner(window, mainWindow->font_, [mainWindow] { mainWindow->refreshFromModel(); });
  mainWindow->refreshFromModel();
  // The modified flag is polled once a second, so a change that does not pass through
  // refreshFromModel() still reaches the save item at the next tick.
  SetTimer(window, kSaveTimer, 1000, nullptr);
  return mainWindow;
}

// Valid only after createTabPages(); until then filesPage_ is null.
HWND MainWindow::folderTree() const { return filesPage_->folderTree(); }

HWND MainWindow::fileList() const { return filesPage_->fileList(); }

// Each pop-up menu belongs to the bar once appended, and the bar belongs to the window once
// SetMenu() has attached it. Windows destroys them together with the window, so the destructor
// does not touch menu_.
void MainWindow::createMenu() {
  HMENU project = CreatePopupMenu();
  AppendMenuW(project, MF_STRING, kCommandNewProject, L"Новый");
  AppendMenuW(project, MF_STRING, kCommandOpenProject, L"Открыть");
  AppendMenuW(project, MF_STRING, kCommandRecentProjects, L"Последние открытые...");
  AppendMenuW(project, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(project, MF_STRING, kCommandSave, L"Сохранить");
  AppendMenuW(project, MF_STRING, kCommandSaveAs, L"Сохранить как...");
  AppendMenuW(project, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(project, MF_STRING, kCommandPack, L"Упаковать");
  AppendMenuW(project, MF_STRING, kCommandSigning, L"Подпись пакета...");

  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kCommandHelp, L"Справка");
  AppendMenuW(help, MF_STRING, kCommandAbout, L"О программе");

  menu_ = CreateMenu();
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(project), L"Проект");
  AppendMenuW(menu_, MF_STRING, kCommandExit, L"Выход");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"Помощь");
  SetMenu(handle(), menu_);
}

void MainWindow::createControls() {
  font_ = createWindowFont(dpi_);
  pageHost_.window = handle();
  pageHost_.instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle(), GWLP_HINSTANCE));
  pageHost_.font = font_;
  pageHost_.editor = editor_.get();
  pageHost_.ui = &ui_;
  pageHost_.system = &system_;
  // Lets a page have the caption, the other pages and the save item redrawn after a change it made
  // itself.
  pageHost_.refreshAll = [this] { refreshFromModel(); };

  // The tab control does not take ownership of its image list, so the window keeps the handle and
  // destroys the list itself.
  tabImages_ = win32ui::loadImageStrip(pageHost_.instance, IDB_TAB_IMAGES, dpi_);
  tabs_ = win32ui::TabControl(pageHost_.createControl(WC_TABCONTROLW, L"", WS_VISIBLE | WS_CLIPSIBLINGS,
                                                      0, 0, kClientWidth, kClientHeight));
  tabs_.setImageList(tabImages_);
  for (std::size_t index = 0; index < std::size(kTabCaptions); ++index) {
    tabs_.insert(index, kTabCaptions[index], static_cast<int>(index));
  }
}

void MainWindow::createTabPages() {
  // One line per tab page, in tab order.
  auto filesPage = std::make_unique<FilesPage>(pageHost_);
  // The plain pointer is taken before the move. The page stays at the same address, and tabPages_
  // owns it from then on.
  filesPage_ = filesPage.get();
  tabPages_.push_back(std::move(filesPage));
  tabPages_.push_back(createRegistryPage(pageHost_));
  tabPages_.push_back(createDescriptionPage(pageHost_));
  tabPages_.push_back(createPropertiesPage(pageHost_));
  showPageControls(Tab::Files);
  // Child windows come below the ones created before them, so the tab control, created first,
  // would lie over every control of its pages and paint its pane over their borders and scroll
  // bars. It goes under all of them.
  SetWindowPos(tabs_.handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The page is refreshed while it is still hidden, so it does not appear with old values. Packing
// uses this too, through the callback given to WindowsPackUi.
void MainWindow::showPage(Tab tab) {
  for (const auto& page : tabPages_) {
    if (page->tab() == tab) page->refreshFromModel();
  }
  showPageControls(tab);
}

void MainWindow::showPageControls(Tab tab) {
  for (const auto& page : tabPages_) {
    const bool visible = page->tab() == tab;
    for (HWND control : page->controls()) ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
  }
  // After a click the strip already stands on this tab; after a refresh from the model this call
  // is what moves it there.
  tabs_.select(tabIndex(tab));
}

// Hidden pages are refreshed as well. The tab shown is the editor's active one, so a command that
// changes the active tab also moves the user there.
void MainWindow::refreshFromModel() {
  SetWindowTextW(handle(), widen(editor_->caption()).c_str());
  for (const auto& page : tabPages_) page->refreshFromModel();
  showPageControls(editor_->activeTab());
  updateSaveCommand();
}

void MainWindow::updateSaveCommand() {
  // MF_BYCOMMAND also searches the pop-up menus, so the item is found through the bar's handle.
  EnableMenuItem(menu_, kCommandSave, MF_BYCOMMAND | (editor_->modified() ? MF_ENABLED : MF_GRAYED));
}

// Cases that break end in a full refresh. Those that return do not need it here: the recent
// projects window refreshes through its callback, and the others are not given the editor.
void MainWindow::runCommand(unsigned id) {
  switch (id) {
    case kCommandNewProject:
      editor_->newProject();
      break;
    case kCommandOpenProject:
      editor_->openProject();
      break;
    case kCommandSave:
      editor_->saveProject();
      break;
    case kCommandSaveAs:
      editor_->saveProjectAs();
      break;
    case kCommandRecentProjects:
      RecentProjectsWindow::show(handle(), font_, *editor_, system_, [this] { refreshFromModel(); });
      return;
    case kCommandPack:
      runPackCommand();
      break;
    case kCommandSigning:
      packager::editSignCommand(system_, ui_);
      return;
    case kCommandExit:
      // Posting WM_CLOSE sends this command through the same packing and confirmation checks as
      // the caption's close button, after the current message has been handled.
      PostMessageW(handle(), WM_CLOSE, 0, 0);
      return;
    case kCommandHelp:
      openHelp(system_, ui_, win32ui::runningProgramFolder());
      return;
    case kCommandAbout:
      about_.showAboutBox(handle(), font_);
      return;
    default:
      return;
  }
  refreshFromModel();
}

// Packs the project into a folder that the author chooses, with the setup program
// found beside this one, signed with the author's command when one is set.
void MainWindow::runPackCommand() {
  // The destructor clears the flag on every way out, exceptions included; otherwise WM_CLOSE would
  // be ignored for good after a failed packing.
  struct PackingFlag {
    bool& flag;
    explicit PackingFlag(bool& packing) : flag(packing) { flag = true; }
    ~PackingFlag() { flag = false; }
  } packing(packing_);
  WindowsPackUi packUi(handle(), font_, ui_, [this](Tab tab) { showPage(tab); });
  packager::PackOptions options;
  // The command is read anew for each packing, so a change made under "Подпись пакета..." applies
  // to the next one.
  options.signCommand = packager::savedSignCommand(system_);
  packager::packProject(*editor_, packUi, system_, win32ui::runningProgramFolder(), "setup.exe", options);
}

LRESULT MainWindow::onNotify(NMHDR* header) {
  for (const auto& page : tabPages_) {
    LRESULT result = 0;
    if (page->handleNotify(header, result)) return result;
  }
  if (tabs_.is(header->hwndFrom) && header->code == TCN_SELCHANGE) {
    if (const auto index = tabs_.selected(); index && *index < std::size(kTabs)) {
      editor_->showTab(kTabs[*index]);
      // The page shown is the one the editor reports as active, not simply the one clicked, so
      // strip, page and model agree.
      showPage(editor_->activeTab());
    }
  }
  return 0;
}

void MainWindow::onDpiChanged(WPARAM wParam, LPARAM lParam) {
  // Moved to a monitor of another DPI: the same layout at the new scale, in a font made for it.
  dpi_ = win32ui::followDpiChange(handle(), dpi_, wParam, lParam);
  HFONT previous = font_;
  font_ = createWindowFont(dpi_);
  struct FontChange {
    HFONT from;
    HFONT to;
  } change{previous, font_};
  // Only controls that still carry the previous window font are switched; a control with a font of
  // its own keeps it. The lambda captures nothing, as a Windows callback requires, and gets both
  // fonts through the LPARAM. The local structure lives long enough because the enumeration ends
  // before the call returns.
  EnumChildWindows(
      handle(),
      [](HWND control, LPARAM data) -> BOOL {
        const auto* change = reinterpret_cast<const FontChange*>(data);
        if (reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)) == change->from) {
          win32ui::Control(control).setFont(change->to, true);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&change));
  // The pages and the secondary windows were handed the earlier font; it stays until the window
  // ends.
  earlierFonts_.push_back(previous);
  pageHost_.font = font_;
  ui_.setOwner(handle(), font_, [this] { refreshFromModel(); });
  HIMAGELIST previousImages = tabImages_;
  tabImages_ = win32ui::loadImageStrip(pageHost_.instance, IDB_TAB_IMAGES, dpi_);
  tabs_.setImageList(tabImages_);
  // The old list goes only after the tab control has been given the new one, so the control is not
  // left with a destroyed handle.
  if (previousImages) ImageList_Destroy(previousImages);
  InvalidateRect(handle(), nullptr, TRUE);
}

LRESULT MainWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // For a menu command lParam is zero, so the pages get a null control and must judge by the
      // id.
      for (const auto& page : tabPages_) {
        if (page->handleCommand(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam))) return 0;
      }
      runCommand(LOWORD(wParam));
      return 0;
    case WM_CONTEXTMENU:
      for (const auto& page : tabPages_) {
        // These macros keep the sign, which matters for monitors left of or above the primary one
        // and for the (-1, -1) that the keyboard sends.
        if (page->handleContextMenu(reinterpret_cast<HWND>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
          return 0;
        }
      }
      break;
    case WM_NOTIFY:
      return onNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC: {
      // Labels stand on the tab's page, which is drawn in the window colour.
      HDC context = reinterpret_cast<HDC>(wParam);
      // Read-only and disabled edit fields send this message too, so a page can colour them before
      // the label colours below apply.
      for (const auto& page : tabPages_) {
        if (HBRUSH brush = page->labelColours(reinterpret_cast<HWND>(lParam), context)) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      SetBkColor(context, GetSysColor(COLOR_WINDOW));
      // The system owns this brush; it must not be deleted.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_TIMER:
      if (wParam == kSaveTimer) updateSaveCommand();
      else about_.onTimer(wParam);
      return 0;
    case WM_DPICHANGED:
      onDpiChanged(wParam, lParam);
      return 0;
    case WM_CLOSE:
      // Packing runs inside runPackCommand() and processes messages, so a close can arrive in the
      // middle of it. Destroying the window would delete this object while that call still uses
      // its members.
      if (packing_) return 0;
      if (editor_->confirmClose()) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      KillTimer(window, kSaveTimer);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::editor::win32
