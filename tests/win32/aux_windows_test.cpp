// The editor's auxiliary windows, created in this process through the main window's menu
// commands and read through their controls: the recent projects window over Wine's registry,
// "Справка", the splash window and the about box, and "Упаковать" into a real folder whose
// package the setup engines then install.
//
// The program's folder is this test's folder, where the build puts a copy of setup.exe and no
// Help.chm. Wine is set to report Windows XP, so the package passes the setup program's check.

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "editor/about_box.h"
#include "editor/settings.h"
#include "editor/win32/about_box_window.h"
#include "editor/win32/command_ids.h"
#include "editor/win32/main_window.h"
#include "editor/win32/packing_window.h"
#include "editor/win32/recent_projects_window.h"
#include "editor/win32/splash_window.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "setup/install_engine.h"
#include "setup/startup.h"
#include "setup/work_folder.h"
#include "package/program_payload.h"
#include "base/sha256.h"
#include "tests/setup/scripted_setup_ui.h"
#include "tests/setup/welcome_step.h"
#include "tests/win32/box_answerer.h"
#include "tests/win32/window_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace ids = qm::editor::win32;
using qm::editor::win32::AboutBox;
using qm::editor::win32::MainWindow;
using qm::editor::win32::RecentProjectsWindow;
using qm::editor::win32::SplashWindow;
using qm::tests::BoxAnswer;
using qm::tests::BoxAnswerer;
using qm::tests::drainMessages;
using qm::tests::itemText;
using qm::tests::itemImage;
using qm::tests::waitForWindow;
using qm::tests::windowText;
using qm::win32::narrow;
using qm::win32::widen;

constexpr std::chrono::milliseconds kAtOnce(0);
constexpr wchar_t kRecentKey[] = L"Software\\Quillmaker";

std::wstring programFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::string fileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary);
  file << content;
}

std::optional<std::wstring> recentValue(int slot) {
  wchar_t data[1024] = {};
  DWORD size = sizeof data;
  const std::wstring name = L"lastproj_" + std::to_wstring(slot);
  if (RegGetValueW(HKEY_CURRENT_USER, kRecentKey, name.c_str(), RRF_RT_REG_SZ, nullptr, data,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(data);
}

// A frame centred on another within a pixel of rounding.
void expectCentredOn(HWND window, const RECT& around) {
  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_NEAR(frame.left - around.left, around.right - frame.right, 1);
  EXPECT_NEAR(frame.top - around.top, around.bottom - frame.bottom, 1);
}

RECT frameOf(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  return frame;
}

// The setup program looks for its package in the current folder; this enters a folder for as
// long as it lives.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~CurrentFolder() { fs::current_path(previous_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  fs::path previous_;
};

class AuxWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drainMessages();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    scratch = fs::temp_directory_path() / (L"qm-aux-windows-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    mainWindow = MainWindow::create(GetModuleHandleW(nullptr));
    ASSERT_NE(mainWindow, nullptr);
    window = mainWindow->handle();
    ShowWindow(window, SW_SHOW);
  }
  void TearDown() override {
    if (IsWindow(window)) DestroyWindow(window);
    drainMessages();
    fs::remove_all(scratch);
  }

  void command(unsigned id) { SendMessageW(window, WM_COMMAND, id, 0); }
  static void click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }
  std::string utf8(const fs::path& path) { return narrow(path.wstring()); }

  MainWindow* mainWindow = nullptr;
  HWND window = nullptr;
  fs::path scratch;
};

// --- Recent projects -----------------------------------------------------------------------------

struct Row {
  std::wstring text;
  int image;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << "{\"" << narrow(row.text) << "\", " << row.image << "}";
}

std::vector<Row> rowsOf(HWND tree) {
  std::vector<Row> rows;
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) {
    EXPECT_EQ(TreeView_GetChild(tree, item), nullptr) << "rows have no children";
    rows.push_back({itemText(tree, item), itemImage(tree, item)});
  }
  return rows;
}

HTREEITEM rowAt(HWND tree, int position) {
  HTREEITEM item = TreeView_GetRoot(tree);
  while (item && position-- > 0) item = TreeView_GetNextSibling(tree, item);
  return item;
}

TEST_F(AuxWindowsTest, RecentProjectsListsTheLoadsWithTheirIconsAndOpensTheChosenOne) {
  SHDeleteKeyW(HKEY_CURRENT_USER, kRecentKey);
  const fs::path first = scratch / L"Первый.qmp";
  const fs::path second = scratch / L"Второй.qmp";
  const fs::path gone = scratch / L"Удалённый.qmp";
  mainWindow->editor().saveProjectFile(utf8(first));
  mainWindow->editor().saveProjectFile(utf8(second));
  EXPECT_EQ(recentValue(0), std::nullopt) << "saving does not touch the list";

  // Two loads through the editor, then a path whose file has gone, as an older load left it.
  ASSERT_TRUE(mainWindow->editor().loadProjectFile(utf8(first)));
  ASSERT_TRUE(mainWindow->editor().loadProjectFile(utf8(second)));
  const std::wstring gonePath = gone.wstring();
  RegSetKeyValueW(HKEY_CURRENT_USER, kRecentKey, L"lastproj_2", REG_SZ, gonePath.c_str(),
                  static_cast<DWORD>((gonePath.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(recentValue(0), second.wstring());
  EXPECT_EQ(recentValue(1), first.wstring());
  mainWindow->refreshFromModel();
  command(ids::kCommandNewProject);
  click(FindWindowExW(window, nullptr, L"Button", L"Создать"));  // a change, so "Открыть" asks
  ASSERT_TRUE(mainWindow->editor().modified());

  command(ids::kCommandRecentProjects);
  HWND recent = waitForWindow(L"Последние открытые проекты", kAtOnce);
  ASSERT_NE(recent, nullptr);
  EXPECT_FALSE(IsWindowEnabled(window));
  // A dialog frame without title-bar buttons, 450 x 300, centred on the main window.
  EXPECT_FALSE(GetWindowLongPtrW(recent, GWL_STYLE) & WS_SYSMENU);
  EXPECT_TRUE(GetWindowLongPtrW(recent, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  RECT client;
  GetClientRect(recent, &client);
  EXPECT_EQ(client.right, 450);
  EXPECT_EQ(client.bottom, 300);
  expectCentredOn(recent, frameOf(window));

  HWND list = FindWindowExW(recent, nullptr, WC_TREEVIEWW, nullptr);
  ASSERT_NE(list, nullptr);
  const LONG_PTR listStyle = GetWindowLongPtrW(list, GWL_STYLE);
  EXPECT_FALSE(listStyle & (TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS));
  EXPECT_TRUE(listStyle & TVS_FULLROWSELECT);
  EXPECT_TRUE(listStyle & TVS_SHOWSELALWAYS);
  EXPECT_EQ(rowsOf(list), (std::vector<Row>{{second.wstring(), RecentProjectsWindow::kFileThereImage},
                                           {first.wstring(), RecentProjectsWindow::kFileThereImage},
                                           {gonePath, RecentProjectsWindow::kFileGoneImage}}));
  EXPECT_EQ(ImageList_GetImageCount(TreeView_GetImageList(list, TVSIL_NORMAL)), 3);

  HWND open = FindWindowExW(recent, nullptr, L"Button", L"Открыть");
  ASSERT_NE(open, nullptr);
  ASSERT_NE(FindWindowExW(recent, nullptr, L"Button", L"Отмена"), nullptr);
  struct Refusal {
    int row;  // -1: none selected
    std::wstring message;
  };
  for (const Refusal& refusal : {Refusal{-1, L"Выберите проект для открытия!"},
                                 Refusal{2, L"Выбранный файл не существует!"}}) {
    if (refusal.row >= 0) TreeView_SelectItem(list, rowAt(list, refusal.row));
    BoxAnswerer answerer({{L"Ошибка", std::nullopt, IDOK}});
    click(open);
    EXPECT_EQ(answerer.finish().at(0).text, refusal.message);
    EXPECT_TRUE(IsWindow(recent));
  }

  // The project is modified: No to the question keeps the window and the project.
  TreeView_SelectItem(list, rowAt(list, 1));
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDNO}});
    click(open);
    EXPECT_EQ(answerer.finish().at(0).text, L"Изменения в проекте не сохранены. Открыть другой?");
  }
  ASSERT_TRUE(IsWindow(recent));
  EXPECT_TRUE(mainWindow->editor().modified());
  {
    BoxAnswerer answerer({{L"Подтверждение", std::nullopt, IDYES}});
    click(open);
    EXPECT_TRUE(answerer.finish().at(0).found);
  }
  EXPECT_FALSE(IsWindow(recent));
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_FALSE(mainWindow->editor().modified());
  EXPECT_EQ(windowText(window), L"Quillmaker (" + first.wstring() + L")");
  // The opened path moved to the front.
  EXPECT_EQ(recentValue(0), first.wstring());
  EXPECT_EQ(recentValue(1), second.wstring());
  EXPECT_EQ(recentValue(2), gonePath);

  // "Отмена" only closes.
  command(ids::kCommandRecentProjects);
  recent = waitForWindow(L"Последние открытые проекты", kAtOnce);
  ASSERT_NE(recent, nullptr);
  click(FindWindowExW(recent, nullptr, L"Button", L"Отмена"));
  EXPECT_FALSE(IsWindow(recent));
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(windowText(window), L"Quillmaker (" + first.wstring() + L")");
  SHDeleteKeyW(HKEY_CURRENT_USER, kRecentKey);
}

// --- Help ------------------------------------------------------------------------------------------

TEST_F(AuxWindowsTest, HelpWithoutHelpChmReportsTheFileNotFoundInTheEditorsFolder) {
  ASSERT_FALSE(fs::exists(fs::path(programFolder()) / L"Help.chm"));
  BoxAnswerer answerer({{L"Ошибка", std::nullopt, IDOK}});
  command(ids::kCommandHelp);
  const auto boxes = answerer.finish();
  ASSERT_TRUE(boxes.at(0).found);
  EXPECT_EQ(boxes[0].text, L"Файл не найден (" + programFolder() + L"Help.chm).");
  EXPECT_TRUE(IsWindowEnabled(window));
}

// --- About -----------------------------------------------------------------------------------------

BYTE opacityOf(HWND layered) {
  BYTE alpha = 0;
  DWORD flags = 0;
  EXPECT_TRUE(GetLayeredWindowAttributes(layered, nullptr, &alpha, &flags));
  EXPECT_TRUE(flags & LWA_ALPHA);
  return alpha;
}

// The text colour the box gives a label, asked the way the label asks when it paints.
COLORREF labelColour(HWND box, int id) {
  HDC context = CreateCompatibleDC(nullptr);
  SendMessageW(box, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
  const COLORREF colour = GetTextColor(context);
  DeleteDC(context);
  return colour;
}

void tick(HWND target, UINT_PTR timer, int times) {
  for (int count = 0; count < times; ++count) SendMessageW(target, WM_TIMER, timer, 0);
}

TEST_F(AuxWindowsTest, AClickOnTheSplashSkipsToTheAboutBoxAndTheMainWindowWaitsForItsClose) {
  command(ids::kCommandAbout);
  HWND splash = FindWindowW(SplashWindow::kClassName, nullptr);
  ASSERT_NE(splash, nullptr);
  HWND about = FindWindowW(AboutBox::kClassName, nullptr);
  ASSERT_NE(about, nullptr) << "the about box is created before the splash window shows";
  EXPECT_FALSE(IsWindowVisible(about));
  EXPECT_TRUE(IsWindowVisible(splash));
  EXPECT_FALSE(IsWindowEnabled(window));

  // Borderless, layered, 500 x 500, centred on the desktop, transparent at first.
  EXPECT_TRUE(GetWindowLongPtrW(splash, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_FALSE(GetWindowLongPtrW(splash, GWL_STYLE) & (WS_CAPTION | WS_BORDER | WS_THICKFRAME));
  const RECT splashFrame = frameOf(splash);
  EXPECT_EQ(splashFrame.right - splashFrame.left, 500);
  EXPECT_EQ(splashFrame.bottom - splashFrame.top, 500);
  RECT desktop;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  expectCentredOn(splash, desktop);
  EXPECT_EQ(opacityOf(splash), 0);

  // Ten ticks of the fade-in timer show the opacities 0 to 9.
  tick(window, 2, 10);
  EXPECT_EQ(opacityOf(splash), 9);

  SendMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 250));
  SendMessageW(splash, WM_LBUTTONUP, 0, MAKELPARAM(250, 250));
  EXPECT_FALSE(IsWindow(splash));
  ASSERT_TRUE(IsWindowVisible(about));
  EXPECT_FALSE(IsWindowEnabled(window));
  // Both fade timers were stopped: a late tick finds no splash window and changes nothing.
  tick(window, 2, 1);
  tick(window, 3, 1);
  EXPECT_TRUE(IsWindowVisible(about));

  // A tool window with its close button, centred on the main window.
  EXPECT_EQ(windowText(about), L"О программе");
  EXPECT_TRUE(GetWindowLongPtrW(about, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(GetWindowLongPtrW(about, GWL_STYLE) & WS_SYSMENU);
  expectCentredOn(about, frameOf(window));
  EXPECT_EQ(windowText(GetDlgItem(about, AboutBox::kTitleId)), L"Quillmaker 1.2.2");
  EXPECT_EQ(windowText(GetDlgItem(about, AboutBox::kContactId)),
            widen("E-mail: " + std::string(qm::editor::kMakerContactAddress)));
  EXPECT_EQ(windowText(GetDlgItem(about, AboutBox::kWebId)),
            widen("Web: " + std::string(qm::editor::kMakerWebAddress)));
  EXPECT_EQ(windowText(GetDlgItem(about, AboutBox::kRequestId)),
            L"Убедительная просьба о всех найденных ошибках, недочетах и т.д. писать на "
            L"вышеуказанный e-mail или форум сайта!");
  EXPECT_EQ(windowText(GetDlgItem(about, AboutBox::kMottoId)), L"Just for fun!!! =)");
  EXPECT_FALSE(windowText(GetDlgItem(about, AboutBox::kNoticeId)).empty());

  constexpr COLORREF red = RGB(255, 0, 0);
  EXPECT_EQ(labelColour(about, AboutBox::kContactId), red);
  EXPECT_EQ(labelColour(about, AboutBox::kWebId), red);
  EXPECT_EQ(labelColour(about, AboutBox::kMottoId), red);
  EXPECT_EQ(labelColour(about, AboutBox::kRequestId), RGB(0, 0, 128));

  // The two addresses show the hand cursor.
  for (int id : {AboutBox::kContactId, AboutBox::kWebId}) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(SendMessageW(about, WM_SETCURSOR, reinterpret_cast<WPARAM>(GetDlgItem(about, id)),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND)) << id;
  }

  // The web label's animation: seven colours, one a tick. The eighth tick would open the
  // address in a browser, so the test stops the timer before it.
  HWND web = GetDlgItem(about, AboutBox::kWebId);
  SendMessageW(about, WM_COMMAND, MAKEWPARAM(AboutBox::kWebId, STN_CLICKED),
               reinterpret_cast<LPARAM>(web));
  const COLORREF colours[] = {RGB(128, 128, 0), RGB(255, 255, 0), RGB(0, 128, 0), RGB(0, 255, 255),
                              RGB(0, 0, 255),   RGB(255, 0, 255), RGB(255, 0, 0)};
  for (COLORREF colour : colours) {
    tick(about, AboutBox::kLinkTimer, 1);
    EXPECT_EQ(labelColour(about, AboutBox::kWebId), colour);
  }
  KillTimer(about, AboutBox::kLinkTimer);

  SendMessageW(about, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(about));
  EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(AuxWindowsTest, TheFadesRunTheirCourseThenTheAboutBoxShows) {
  command(ids::kCommandAbout);
  HWND splash = FindWindowW(SplashWindow::kClassName, nullptr);
  HWND about = FindWindowW(AboutBox::kClassName, nullptr);
  ASSERT_NE(splash, nullptr);
  ASSERT_NE(about, nullptr);
  // Ticks of the fade-out timer before its time do nothing.
  tick(window, 3, 5);
  EXPECT_EQ(opacityOf(splash), 0);

  tick(window, 2, 255);
  EXPECT_EQ(opacityOf(splash), 254);
  tick(window, 2, 5);  // the fade-in has ended
  EXPECT_EQ(opacityOf(splash), 254);
  tick(window, 3, 1);
  EXPECT_EQ(opacityOf(splash), 255);
  tick(window, 3, 253);
  ASSERT_TRUE(IsWindow(splash));
  EXPECT_EQ(opacityOf(splash), 2);
  EXPECT_FALSE(IsWindowVisible(about));
  tick(window, 3, 1);  // opacity 1, then the counter reaches 0 and the splash window closes
  EXPECT_FALSE(IsWindow(splash));
  EXPECT_TRUE(IsWindowVisible(about));
  EXPECT_FALSE(IsWindowEnabled(window));
  SendMessageW(about, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindowEnabled(window));
}

// --- Pack ------------------------------------------------------------------------------------------

// What the answering thread saw while the question about a missing file held the command.
struct PackingMoment {
  bool packingWindowShown = false;
  bool packingWindowEnabled = true;
  bool mainWindowEnabled = true;
  std::wstring packingText;
  std::wstring mainTitle;
  int barPosition = -1;
  int barMaximum = -1;
  RECT packingClient = {};
  RECT packingFrame = {};
  LONG_PTR packingStyle = 0;
  LONG_PTR packingExtendedStyle = 0;
};

TEST_F(AuxWindowsTest, PackingFromTheMenuWritesAPackageThatTheSetupEnginesInstall) {
  using qm::package::Setting;
  const fs::path sources = scratch / L"Исходники";
  const fs::path package = scratch / L"Пакет";
  const fs::path installFolder = scratch / L"Установлено";
  fs::create_directories(sources);
  fs::create_directories(package);
  writeFile(sources / L"app.exe", std::string(70000, 'A') + "end");
  writeFile(sources / L"Справка.txt", "прочти меня");

  qm::editor::Editor& editor = mainWindow->editor();
  qm::editor::Project& project = editor.project();
  project.settings[Setting::DefaultInstallFolder] = utf8(installFolder);
  project.settings[Setting::Compression] = "Среднее";
  project.settings[Setting::Flags] = qm::package::flagsText({qm::package::Flag::WindowsXp});
  qm::editor::Node& product = project.folderAt(2);
  qm::editor::addEntry(product, utf8(sources / L"app.exe"));
  qm::editor::addEntry(product, utf8(sources / L"Пропал.dll"));
  qm::editor::addEntry(product, utf8(sources / L"Справка.txt"));
  mainWindow->refreshFromModel();
  const std::wstring savedTitle = windowText(window);

  const std::wstring packagePath = package.wstring();
  PackingMoment moment;
  bool browserSelected = false;
  std::vector<qm::tests::AnsweredBox> boxes;
  {
    BoxAnswer browser{L"Выберите папку", std::nullopt, IDOK};
    // The shell's folder browser takes no typing from another thread; it is told its selection
    // the way its own callback would tell it.
    browser.onShown = [&packagePath, &browserSelected](HWND dialog) {
      // Wine's dialog does not always find a deep folder on the first request; it is asked
      // again until its tree shows the folder selected.
      HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
      for (int attempt = 0; attempt < 50 && !browserSelected; ++attempt) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(packagePath.c_str()));
        browserSelected = itemText(tree, TreeView_GetSelection(tree)) == L"Пакет";
        if (!browserSelected) Sleep(100);
      }
      // Nothing else may be packed into: the command then stops and the test reports it.
      if (!browserSelected) SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    BoxAnswer missing{L"Подтверждение", std::nullopt, IDYES};
    missing.onShown = [&](HWND) {
      HWND packing = waitForWindow(L"Упаковка файлов", kAtOnce);
      moment.packingWindowShown = packing != nullptr;
      if (!packing) return;
      moment.packingWindowEnabled = IsWindowEnabled(packing);
      GetClientRect(packing, &moment.packingClient);
      GetWindowRect(packing, &moment.packingFrame);
      moment.packingStyle = GetWindowLongPtrW(packing, GWL_STYLE);
      moment.packingExtendedStyle = GetWindowLongPtrW(packing, GWL_EXSTYLE);
      moment.mainWindowEnabled = IsWindowEnabled(window);
      moment.packingText = windowText(GetDlgItem(packing, ids::PackingWindow::kTextId));
      moment.mainTitle = windowText(window);
      HWND bar = GetDlgItem(packing, ids::PackingWindow::kProgressId);
      moment.barPosition = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
      moment.barMaximum = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
    };
    BoxAnswerer answerer({browser, missing});
    command(ids::kCommandPack);
    boxes = answerer.finish();
  }
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_TRUE(boxes[0].found) << "folder browser";
  ASSERT_TRUE(browserSelected) << "the folder browser did not take the package folder";
  ASSERT_TRUE(boxes[1].found) << "question about the missing file";
  EXPECT_EQ(boxes[1].text, L"Файл " + (sources / L"Пропал.dll").wstring() + L" не найден! Продолжить?");

  // While the question held the command: the packing window over the disabled main window, the
  // title counting the entries done.
  EXPECT_TRUE(moment.packingWindowShown);
  EXPECT_FALSE(moment.packingWindowEnabled);
  EXPECT_FALSE(moment.mainWindowEnabled);
  EXPECT_EQ(moment.packingText, L"Производится упаковка, этот процесс займет некоторое время");
  EXPECT_EQ(moment.mainTitle, L"1 файлов из 3 - 33%");
  EXPECT_EQ(moment.barPosition, 1);
  EXPECT_EQ(moment.barMaximum, 3);
  // A tool window without system buttons, 320 x 140, centred on the main window.
  EXPECT_EQ(moment.packingClient.right, 320);
  EXPECT_EQ(moment.packingClient.bottom, 140);
  EXPECT_FALSE(moment.packingStyle & WS_SYSMENU);
  EXPECT_TRUE(moment.packingExtendedStyle & WS_EX_TOOLWINDOW);
  const RECT mainFrame = frameOf(window);
  EXPECT_NEAR(moment.packingFrame.left - mainFrame.left, mainFrame.right - moment.packingFrame.right, 1);
  EXPECT_NEAR(moment.packingFrame.top - mainFrame.top, mainFrame.bottom - moment.packingFrame.bottom, 1);

  // Afterwards: the packing window gone, the main window enabled with its title back.
  EXPECT_EQ(waitForWindow(L"Упаковка файлов", kAtOnce), nullptr);
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(windowText(window), savedTitle);

  // The package: the description, the compressed data and the setup program beside this one.
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(package)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"setup.exe", L"setup.info", L"setup.pak"}));
  const std::string description = fileBytes(package / L"setup.info");
  EXPECT_NE(description.find(qm::text::toCp1251("[Name]=Моя компания\\Мой продукт\\app.exe\r\n[Size]=70003\r\n")),
            std::string::npos);
  EXPECT_EQ(description.find(qm::text::toCp1251("Пропал")), std::string::npos);
  EXPECT_EQ(fileBytes(package / L"setup.pak").substr(0, 1), "\x78");  // a zlib stream
  // The setup program beside this one, with the package's digests behind it (the system's SHA-256);
  // its checksum, which the table would make wrong, is cleared.
  std::string program = fileBytes(fs::path(programFolder()) / L"setup.exe");
  const std::string packed = fileBytes(package / L"setup.exe");
  const std::size_t checksum = 0x80 + 24 + 64;
  ASSERT_EQ(program.substr(0x3C, 4), std::string("\x80\0\0\0", 4));
  program.replace(checksum, 4, std::string(4, '\0'));
  EXPECT_EQ(packed.substr(0, program.size()), program);
  qm::StringReader packedReader(packed);
  const std::optional<qm::package::ProgramPayload> payload = qm::package::readProgramPayload(packedReader);
  ASSERT_TRUE(payload);
  ASSERT_EQ(payload->files.size(), 2u);
  EXPECT_EQ(payload->find("setup.info")->digest, qm::sha256Of(description));
  EXPECT_EQ(payload->find("setup.pak")->digest, qm::sha256Of(fileBytes(package / L"setup.pak")));

  // The setup engines install it: start-up of the package's setup.exe, welcome page, install step.
  {
    qm::platform::WindowsSystem system;
    const qm::setup::WorkFolder workFolder(system);
    qm::setup::testing::ScriptedSetupUi setupUi;
    qm::setup::SetupState state;
    state.programFile = qm::win32::narrow((package / L"setup.exe").wstring());
    state.workFolder = workFolder.path();
    qm::setup::Startup startup(system, setupUi, state);
    ASSERT_NE(startup.windowCreated().mode, qm::setup::SetupMode::None);
    ASSERT_FALSE(startup.windowShown().programEnds)
        << (setupUi.messages.empty() ? "" : setupUi.messages.back().text);
    qm::setup::testing::leaveWelcomePage(system, state);
    qm::setup::InstallEngine(system, setupUi, state).runInstallStep();
    EXPECT_TRUE(setupUi.messages.empty()) << setupUi.messages.front().text;
  }
  const fs::path installed = installFolder / L"Моя компания" / L"Мой продукт";
  EXPECT_EQ(fileBytes(installed / L"app.exe"), std::string(70000, 'A') + "end");
  EXPECT_EQ(fileBytes(installed / L"Справка.txt"), "прочти меня");
  EXPECT_FALSE(fs::exists(installed / L"Пропал.dll"));
}

}  // namespace
