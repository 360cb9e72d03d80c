// The Description and Properties tabs of the main window, the program picker and the folder
// picker opened from them, created in this process and driven through their controls.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "editor/win32/main_window.h"
#include "platform/win32/wide_text.h"
#include "tests/win32/box_answerer.h"
#include "tests/win32/window_test_support.h"

namespace {

using qm::editor::Tab;
using qm::editor::win32::MainWindow;
using qm::tests::BoxAnswerer;
using qm::tests::drainMessages;
using qm::tests::itemText;
using qm::tests::itemAt;
using qm::tests::waitForWindow;
using qm::tests::windowText;
using qm::win32::narrow;
using qm::package::Flag;
using qm::package::Setting;

// Zero-based positions in the tab control, the indexes that TabCtrl_GetItemRect and
// TabCtrl_GetCurSel work with.
constexpr int kFilesTab = 0;
constexpr int kDescriptionTab = 2;
constexpr int kPropertiesTab = 3;

// Reads the rows of a list box in display order; an empty list gives an empty vector, since
// LB_GETCOUNT is then 0.
std::vector<std::wstring> listRows(HWND list) {
  std::vector<std::wstring> rows;
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, so the buffer is one
    // longer and cut back afterwards: "app.exe" needs 8 characters and ends as 7.
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.size() - 1);
    rows.push_back(text);
  }
  return rows;
}

bool isChecked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Gives each test a new main window and a temporary folder. The window lives on the test's own
// thread, so a sent message has been handled completely when SendMessageW returns, and a test can
// check the result on the next line without waiting. Controls are found by caption and by their
// order among the siblings, not by identifier.
class SettingsTabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drainMessages();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    mainWindow = MainWindow::create(GetModuleHandleW(nullptr));
    // A failure here skips the test body, but TearDown still runs; it then meets a null window and
    // an empty folder path, and both are harmless to IsWindow and remove_all.
    ASSERT_NE(mainWindow, nullptr);
    window = mainWindow->handle();
    ShowWindow(window, SW_SHOW);
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Tests within one process reuse the name, which is why TearDown empties it.
    folder = std::filesystem::temp_directory_path() / ("qm-settings-tabs-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    if (IsWindow(window)) DestroyWindow(window);
    drainMessages();
    // The overload with an error code does not throw, so a file that is still held open cannot
    // turn the cleanup into a test failure.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  qm::editor::Editor& editor() { return mainWindow->editor(); }
  // Returns a reference into the live project, so tests use it both to read what a tab stored and
  // to change a setting behind the tab's back.
  std::string& settingValue(Setting setting) { return editor().project().settings[setting]; }

  // Clicks the tab's caption, as the user does; the tab control tells the main window.
  void switchTo(int tabIndex) {
    // The click goes to the middle of the caption, in the tab control's own client coordinates,
    // which is what TabCtrl_GetItemRect returns and the mouse messages expect. The assertions
    // leave only this helper: after a failure the calling test is marked as failed but goes on.
    HWND tabs = mainWindow->tabs();
    RECT item;
    ASSERT_TRUE(TabCtrl_GetItemRect(tabs, tabIndex, &item));
    const LPARAM where = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(tabs, WM_LBUTTONUP, 0, where);
    ASSERT_EQ(TabCtrl_GetCurSel(tabs), tabIndex);
  }

  // The visible child of the main window with this caption (the n-th of several).
  HWND control(const std::wstring& caption, int occurrence = 0) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      // The count drops only for a visible child with the right caption, because the conditions
      // are tested left to right. With occurrence 1 the first match lowers it to 0 and the second
      // match is returned.
      if (IsWindowVisible(child) && windowText(child) == caption && occurrence-- == 0) return child;
    }
    // Records the failure without ending the test; the caller carries on with a null handle, on
    // which the later checks fail as well.
    ADD_FAILURE() << "no visible control " << narrow(caption);
    return nullptr;
  }
  // The control created `steps` after the one with this caption: a label's field, a field's
  // "Выбрать".
  HWND after(const std::wstring& caption, int steps = 1) {
    // Steps over siblings as they come, hidden ones included, and gives null when they run out.
    // Results depend on the order in which the window creates its controls: a new control between
    // a label and its field shifts every lookup that passes it.
    HWND found = control(caption);
    for (; found && steps > 0; --steps) found = GetWindow(found, GW_HWNDNEXT);
    return found;
  }

  // Types text into an edit control: the new text, then the change notification the control
  // sends to its parent.
  void type(HWND edit, const std::wstring& text) {
    // A multiline edit control sends no EN_CHANGE for WM_SETTEXT, so without the second message
    // the window would not learn of text put into the memos. WM_COMMAND carries the control's
    // identifier and the notification code in one parameter and its handle in the other.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_CHANGE), reinterpret_cast<LPARAM>(edit));
  }
  // Returns once the button's handler has returned. A handler that shows a modal box therefore
  // blocks here until the box is closed, which is why tests create their BoxAnswerer before
  // clicking.
  void click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

  std::filesystem::path writeFile(const std::wstring& name, const std::string& bytes) {
    const std::filesystem::path path = folder / name;
    // Binary mode keeps line breaks and code page 1251 bytes as given. The stream is a temporary,
    // closed at the end of the statement, so the file is complete before its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // TearDown destroys the window, and the fixture does not delete this object itself.
  MainWindow* mainWindow = nullptr;
  HWND window = nullptr;
  std::filesystem::path folder;
};

// Follows the fields both ways: leaving the tab copies them into the project's settings, and
// showing it again fills them from there.
TEST_F(SettingsTabsTest, DescriptionFieldsAreStoredWhenTheTabIsLeftAndReloadedWhenShown) {
  switchTo(kDescriptionTab);
  // Showing the tab fills its controls without marking anything.
  EXPECT_EQ(windowText(after(L"Папка для установки по-умолчанию")), L"%Windows Disk%\\Program Files");
  // Filling the fields must not count as an edit, or merely looking at the tab would mark a
  // project as changed.
  EXPECT_FALSE(editor().modified());

  type(after(L"Производитель"), L"Рога и копыта");
  // One changed field marks the project at once, before the tab is left and anything is stored.
  EXPECT_TRUE(editor().modified());
  type(after(L"Название программы"), L"Программа");
  type(after(L"Версия"), L"1.0");
  type(after(L"Сайт производителя"), L"http://example.org");
  type(after(L"Папка для установки по-умолчанию"), L"C:\\Apps");
  // The memo's text has an empty line in the middle and no break at its end. It is stored line by
  // line, each with its own break, so the empty line survives and a final \r\n is added.
  type(after(L"Лицензионное соглашение"), L"Строка 1\r\n\r\nСтрока 3");
  type(after(L"Описание программы"), L"Описание");

  switchTo(kFilesTab);
  EXPECT_EQ(editor().activeTab(), Tab::Files);
  EXPECT_EQ(settingValue(Setting::Vendor), "Рога и копыта");
  EXPECT_EQ(settingValue(Setting::ProgramName), "Программа");
  EXPECT_EQ(settingValue(Setting::ProgramVersion), "1.0");
  EXPECT_EQ(settingValue(Setting::WebSite), "http://example.org");
  EXPECT_EQ(settingValue(Setting::DefaultInstallFolder), "C:\\Apps");
  EXPECT_EQ(settingValue(Setting::Licence), "Строка 1\r\n\r\nСтрока 3\r\n");
  EXPECT_EQ(settingValue(Setting::Description), "Описание\r\n");

  // Settings changed elsewhere (a project loaded) show when the tab is shown again.
  settingValue(Setting::Vendor) = "Другой";
  // Already ends in a line break, so the memo must show it exactly as stored, without a second
  // one.
  settingValue(Setting::Licence) = "Первая\r\nВторая\r\n";
  switchTo(kDescriptionTab);
  EXPECT_EQ(windowText(after(L"Производитель")), L"Другой");
  EXPECT_EQ(windowText(after(L"Лицензионное соглашение")), L"Первая\r\nВторая\r\n");
  // The version was not changed in the settings, so the value typed earlier comes back from there.
  EXPECT_EQ(windowText(after(L"Версия")), L"1.0");
}

// The refusal has three parts: a message that names the field and the character, the old text put
// back, and the caret returned to where it stood.
TEST_F(SettingsTabsTest, AFieldRefusesPastedTextCodePage1251CannotHoldNamingItselfAndKeepsItsText) {
  switchTo(kDescriptionTab);
  HWND vendor = after(L"Производитель");
  type(vendor, L"Фирма");
  // Pasted at the end, as Ctrl+V does: the field itself tells the window of the change.
  BoxAnswerer answerer({{L"Ошибка", std::nullopt, IDOK}});
  // "Фирма" has five characters, so an empty selection from 5 to 5 is a caret at the end.
  // EM_REPLACESEL makes the control send its own EN_CHANGE, so the type helper's manual
  // notification is not needed here.
  SendMessageW(vendor, EM_SETSEL, 5, 5);
  SendMessageW(vendor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L" 中"));
  const auto boxes = answerer.finish();
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_TRUE(boxes[0].found);
  // The message quotes the whole text as it would have become, with the pasted part, after a line
  // break.
  EXPECT_EQ(boxes[0].text,
            L"Поле «Производитель» не может принять этот текст. Символ «中» (U+4E2D) нельзя сохранить в "
            L"кодировке Windows-1251. Используйте только русские и латинские буквы.\nФирма 中");
  EXPECT_EQ(windowText(vendor), L"Фирма");
  // Position 5 at both ends shows that restoring the text did not throw the caret back to the
  // start.
  DWORD selectionStart = 0, selectionEnd = 0;
  SendMessageW(vendor, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart), reinterpret_cast<LPARAM>(&selectionEnd));
  EXPECT_EQ(selectionStart, 5u);
  EXPECT_EQ(selectionEnd, 5u);
  switchTo(kFilesTab);
  EXPECT_EQ(settingValue(Setting::Vendor), "Фирма");
}

// It is storing the fields on the way out that marks the project, even when none was edited;
// showing the tab alone does not.
TEST_F(SettingsTabsTest, LeavingTheDescriptionTabUntouchedStillMarksTheProjectModified) {
  switchTo(kDescriptionTab);
  switchTo(kPropertiesTab);
  EXPECT_TRUE(editor().modified());
}

// Both memos have a button with the same caption; occurrence 0 belongs to the licence and 1 to the
// description.
TEST_F(SettingsTabsTest, RemoveEmptyLinesWorksOnItsOwnMemoOnly) {
  switchTo(kDescriptionTab);
  HWND licence = after(L"Лицензионное соглашение");
  HWND description = after(L"Описание программы");
  // Of the four lines here the two empty ones go, and each line left is written with its own
  // break, hence the break after the last one in the expected text.
  type(licence, L"первая\r\n\r\n\r\nпоследняя");
  type(description, L"a\r\n \r\n\r\nb");
  click(control(L"Удалить пустые строки", 0));
  // The description still has its empty line at this point, which proves that the first button
  // left the other memo alone.
  EXPECT_EQ(windowText(licence), L"первая\r\nпоследняя\r\n");
  EXPECT_EQ(windowText(description), L"a\r\n \r\n\r\nb");
  click(control(L"Удалить пустые строки", 1));
  EXPECT_EQ(windowText(description), L"a\r\n \r\nb\r\n");  // a blank line is not empty

  switchTo(kFilesTab);
  EXPECT_EQ(settingValue(Setting::Licence), "первая\r\nпоследняя\r\n");
  EXPECT_EQ(settingValue(Setting::Description), "a\r\n \r\nb\r\n");
}

// The file's bytes are converted from code page 1251 to the window's text. The sample includes "ё"
// and a long dash, which lie outside the code page's unbroken run of Russian letters, and its last
// line has no break, so the memo adds one.
TEST_F(SettingsTabsTest, FromFileReplacesTheMemoWithTheCyrillicLinesOfACodePage1251File) {
  switchTo(kDescriptionTab);
  HWND licence = after(L"Лицензионное соглашение");
  type(licence, L"старый текст");
  const std::filesystem::path file =
      writeFile(L"лицензия.txt", qm::text::toCp1251("Лицензионное соглашение\r\nПункт второй — ёж"));
  {
    BoxAnswerer answerer({{L"", file.wstring(), IDOK}});
    click(control(L"Из файла", 0));
    ASSERT_TRUE(answerer.finish().at(0).found);
  }
  EXPECT_EQ(windowText(licence), L"Лицензионное соглашение\r\nПункт второй — ёж\r\n");
  // The other memo has a button with the same caption, so it is checked to have stayed empty.
  EXPECT_EQ(windowText(after(L"Описание программы")), L"");

  // A file that cannot be read (another program holds it open exclusively) is reported and the
  // memo keeps its text.
  const std::filesystem::path locked = writeFile(L"locked.txt", "x");
  // Share mode 0 makes every further attempt to open the file fail for as long as this handle is
  // open.
  HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  {
    // Two boxes are expected in this order: the file dialog, answered with the locked file, then
    // the error about it.
    BoxAnswerer answerer({{L"", locked.wstring(), IDOK}, {L"Ошибка", std::nullopt, IDOK}});
    click(control(L"Из файла", 0));
    const auto boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].found);
    EXPECT_NE(boxes[1].text.find(L"locked.txt"), std::wstring::npos) << narrow(boxes[1].text);
  }
  // Closed before the test ends, because TearDown could not delete the file while it is held open.
  CloseHandle(holder);
  EXPECT_EQ(windowText(licence), L"Лицензионное соглашение\r\nПункт второй — ёж\r\n");

  switchTo(kFilesTab);
  EXPECT_EQ(settingValue(Setting::Licence), "Лицензионное соглашение\r\nПункт второй — ёж\r\n");
}

// The button is two steps after the label, with the field between them. Cancelling must leave both
// the field and the project's modified mark untouched.
TEST_F(SettingsTabsTest, TheDefaultFolderBrowserShowsItsTitleAndLabelAndCancelKeepsTheField) {
  switchTo(kDescriptionTab);
  BoxAnswerer answerer({{L"Выберите папку", std::nullopt, IDCANCEL}});
  click(after(L"Папка для установки по-умолчанию", 2));
  const auto boxes = answerer.finish();
  ASSERT_TRUE(boxes.at(0).found);
  EXPECT_NE(boxes[0].text.find(L"Текущая папка"), std::wstring::npos) << narrow(boxes[0].text);
  EXPECT_EQ(windowText(after(L"Папка для установки по-умолчанию")), L"%Windows Disk%\\Program Files");
  EXPECT_FALSE(editor().modified());
}

// Ticks the options one after another. Each group is checked to be disabled just before its own
// box is clicked, so a box that also enabled a later group would be caught.
TEST_F(SettingsTabsTest, EachOptionEnablesItsControlsExactlyWhileTicked) {
  switchTo(kPropertiesTab);
  HWND runProgram = control(L"Запуск программы");
  HWND confirmRun = control(L"Подтверждение запуска программы после установки");
  // A check box, by caption, and the controls that may be used only while it is ticked.
  struct Option {
    std::wstring box;
    std::vector<HWND> dependents;
  };
  // The dependents are looked up once, before any click. The uninstall option governs two rows, a
  // field and a button each, and these are found from the rows' own labels because they do not
  // follow the check box directly.
  const std::vector<Option> options = {
      {L"Запуск программы", {after(L"Запуск программы"), after(L"Запуск программы", 2), confirmRun}},
      {L"Задний полноэкранный фон", {after(L"Задний полноэкранный фон"), after(L"Задний полноэкранный фон", 2)}},
      {L"Фон программы установки", {after(L"Фон программы установки"), after(L"Фон программы установки", 2)}},
      {L"Фоновая музыка", {after(L"Фоновая музыка"), after(L"Фоновая музыка", 2)}},
      {L"Удалять программу",
       {after(L"Папка для программы удаления"), after(L"Папка для программы удаления", 2),
        after(L"Ярлык для программы удаления"), after(L"Ярлык для программы удаления", 2)}},
  };
  for (const Option& option : options) {
    SCOPED_TRACE(narrow(option.box));
    for (HWND dependent : option.dependents) EXPECT_FALSE(IsWindowEnabled(dependent)) << narrow(windowText(dependent));
    click(control(option.box));
    for (HWND dependent : option.dependents) EXPECT_TRUE(IsWindowEnabled(dependent)) << narrow(windowText(dependent));
  }
  EXPECT_TRUE(editor().modified());
  // The help buttons stay usable whatever the boxes say.
  EXPECT_TRUE(IsWindowEnabled(control(L"?", 0)));

  // Unticking "Запуск программы" unticks and disables its confirmation.
  click(confirmRun);
  // The confirmation was enabled by the loop above, so this click can tick it; the next one
  // unticks the option it depends on.
  EXPECT_TRUE(isChecked(confirmRun));
  click(runProgram);
  EXPECT_FALSE(isChecked(confirmRun));
  EXPECT_FALSE(IsWindowEnabled(confirmRun));
  EXPECT_FALSE(IsWindowEnabled(after(L"Запуск программы")));

  // Unticking a picture option disables its field but keeps the path it shows.
  SendMessageW(after(L"Фоновая музыка"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\a.wav"));
  click(control(L"Фоновая музыка"));
  EXPECT_FALSE(IsWindowEnabled(after(L"Фоновая музыка")));
}

// Sets the controls, leaves the tab, checks the stored settings, then returns and checks that the
// controls show the same state.
TEST_F(SettingsTabsTest, PropertiesAreStoredWhenLeftAndTheBoxesAndFieldsComeBack) {
  const std::filesystem::path music = writeFile(L"музыка.wav", "RIFF");
  switchTo(kPropertiesTab);
  // A drop-down list's window text is its selected item, so the compression list is found by the
  // choice it shows at the start.
  HWND compression = control(L"Нет");
  ASSERT_NE(compression, nullptr);
  // CB_SETCURSEL does not send CBN_SELCHANGE, unlike a choice made by the user, so the
  // notification is sent by hand. Index 3 is "Максимум", as the stored setting shows further down.
  SendMessageW(compression, CB_SETCURSEL, 3, 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(compression), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(compression));
  click(control(L"Windows XP"));
  click(control(L"Windows Vista"));
  click(control(L"Windows 8.1"));
  click(control(L"Windows 11"));
  click(control(L"Фоновая музыка"));
  {
    BoxAnswerer answerer({{L"Выберите музыкальный файл", music.wstring(), IDOK}});
    click(after(L"Фоновая музыка", 2));
    ASSERT_TRUE(answerer.finish().at(0).found);
  }
  EXPECT_EQ(windowText(after(L"Фоновая музыка")), music.wstring());
  // Ticked without a picture: neither the flag nor a path is stored.
  click(control(L"Задний полноэкранный фон"));

  switchTo(kDescriptionTab);
  EXPECT_EQ(settingValue(Setting::Compression), "Максимум");
  // Each flag is written as its number between two dots. The five numbers are the four systems and
  // the music; the full-screen background was ticked too but adds none, because no picture was
  // chosen.
  EXPECT_EQ(settingValue(Setting::Flags), ".1..4..10..14..16.");
  EXPECT_EQ(settingValue(Setting::Music), narrow(music.wstring()));
  EXPECT_EQ(settingValue(Setting::FullScreenPicture), "");

  switchTo(kPropertiesTab);
  EXPECT_TRUE(isChecked(control(L"Windows XP")));
  // The boxes that were not clicked are checked as well, so a flag that came back on a
  // neighbouring system would show.
  EXPECT_FALSE(isChecked(control(L"Windows Server 2003")));
  EXPECT_TRUE(isChecked(control(L"Windows 8.1")));
  EXPECT_TRUE(isChecked(control(L"Windows 11")));
  EXPECT_FALSE(isChecked(control(L"Windows 8")));
  EXPECT_FALSE(isChecked(control(L"Windows 10")));
  EXPECT_TRUE(isChecked(control(L"Фоновая музыка")));
  EXPECT_TRUE(IsWindowEnabled(after(L"Фоновая музыка")));
  // Nothing was stored for this option, so its box comes back unticked and its field disabled,
  // although it was ticked when the tab was left.
  EXPECT_FALSE(isChecked(control(L"Задний полноэкранный фон")));
  EXPECT_FALSE(IsWindowEnabled(after(L"Задний полноэкранный фон")));
  // The handle from before the switch is still valid: the tab's controls are hidden and shown
  // again, not created anew.
  EXPECT_EQ(SendMessageW(compression, CB_GETCURSEL, 0, 0), 3);
}

// The settings are written straight into the project while another tab is showing, as a loaded
// project would bring them, and reach the controls when the tab is shown.
TEST_F(SettingsTabsTest, ALoadedRunProgramFlagTicksTheBoxAndEnablesItsControlsWhenShown) {
  settingValue(Setting::Flags) = qm::package::flagsText({Flag::RunProgram});
  settingValue(Setting::ProgramToStart) = "Моя компания\\app.exe";
  settingValue(Setting::Compression) = "Среднее";
  switchTo(kPropertiesTab);
  EXPECT_TRUE(isChecked(control(L"Запуск программы")));
  EXPECT_EQ(windowText(after(L"Запуск программы")), L"Моя компания\\app.exe");
  EXPECT_TRUE(IsWindowEnabled(after(L"Запуск программы")));
  EXPECT_TRUE(IsWindowEnabled(after(L"Запуск программы", 2)));
  EXPECT_TRUE(IsWindowEnabled(control(L"Подтверждение запуска программы после установки")));
  // The lookup by caption is the real check: it finds the list only if "Среднее" is the choice it
  // shows.
  EXPECT_EQ(windowText(control(L"Среднее")), L"Среднее");
  // The box changed its state, as a click would have.
  EXPECT_TRUE(editor().modified());
}

// The help button is three steps after its label, behind the field and the selection button.
TEST_F(SettingsTabsTest, HelpAndAdviceBoxesShowTheirTextsUnderSpravka) {
  switchTo(kPropertiesTab);
  struct Case {
    HWND button;
    std::wstring text;
  };
  const Case cases[] = {
      {after(L"Папка для программы удаления", 3),
       L"В выбранную папку будет автоматически скопирован лог-файл установки и программа для удаления "
       L"установленной программы. Обычно этой папкой является папка установленной программы (Например: "
       L"Моя компания\\Мой продукт)."},
      {after(L"Ярлык для программы удаления", 3),
       L"В выбранную папку будет помещен ярлык программы удаления, для того чтобы пользователь мог легко "
       L"удалить установленную программу. Обычно эта папка находится в меню \"Пуск\" (Например: %Start "
       L"Menu%\\Моя компания\\Мой продукт)."},
      {control(L"!"),
       L"Не комендуется включать сжатие для проектов более 100 Мб, т.к. извлечение займет значительное "
       L"время. Если Ваш проект более 100 Мб, то выберите сжатие \"Нет\"."},
  };
  // Each box gets its own answerer, created before the click, since the click returns only when
  // the box has been closed.
  for (const Case& test : cases) {
    BoxAnswerer answerer({{L"Справка", std::nullopt, IDOK}});
    click(test.button);
    const auto boxes = answerer.finish();
    ASSERT_TRUE(boxes.at(0).found);
    EXPECT_EQ(boxes[0].text, test.text);
  }
  // Neither showing this tab with its default settings nor opening help counts as a change.
  EXPECT_FALSE(editor().modified());
}

// Runs the picker from end to end: a file and a shortcut are put into the product folder, the
// picker is refused without a choice, then used to choose the program.
TEST_F(SettingsTabsTest, TheProgramPickerChoosesAppExeInTheProductFolder) {
  qm::editor::Node& product = editor().project().folderAt(2);
  // The entry's source path lies outside the project's tree. The path the picker returns is built
  // from the folders in the tree and the file name, so C:\\Work does not appear in it.
  qm::editor::addEntry(product, "C:\\Work\\app.exe");
  qm::editor::addEntry(product, qm::editor::makeShortcutEntry(
                                    {"Моя компания\\Мой продукт\\app.exe", "app.lnk", "Моя компания\\Мой продукт\\", "", ""}));
  switchTo(kPropertiesTab);
  click(control(L"Запуск программы"));
  click(after(L"Запуск программы", 2));
  // A zero wait is enough because the picker already exists when the click returns. It runs no
  // message loop of its own inside the click, but keeps the main window disabled while it is open.
  HWND picker = waitForWindow(L"Программа для запуска", std::chrono::milliseconds(0));
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(IsWindowEnabled(window));
  // The picker can be closed from its caption but not minimised, maximised or resized.
  EXPECT_TRUE(GetWindowLongPtrW(picker, GWL_STYLE) & WS_SYSMENU);
  EXPECT_FALSE(GetWindowLongPtrW(picker, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  HWND tree = FindWindowExW(picker, nullptr, WC_TREEVIEWW, nullptr);
  HWND list = FindWindowExW(picker, nullptr, WC_LISTBOXW, nullptr);
  HWND ok = FindWindowExW(picker, nullptr, L"Button", L"OK");
  ASSERT_TRUE(tree && list && ok);
  EXPECT_NE(FindWindowExW(picker, nullptr, L"Button", L"Отмена"), nullptr);
  // The copy of the folder tree opens collapsed.
  EXPECT_FALSE(TreeView_GetItemState(tree, TreeView_GetRoot(tree), TVIS_EXPANDED) & TVIS_EXPANDED);

  // The root lists nothing, so "OK" asks for a file.
  TreeView_SelectItem(tree, TreeView_GetRoot(tree));
  EXPECT_TRUE(listRows(list).empty());
  {
    BoxAnswerer answerer({{L"Ошибка", std::nullopt, IDOK}});
    click(ok);
    EXPECT_EQ(answerer.finish().at(0).text, L"Выберите файл");
  }
  // The refusal must not close the picker, as the steps below go on using the same handles.
  ASSERT_TRUE(IsWindow(picker));

  HTREEITEM productItem = itemAt(tree, {L"Моя компания", L"Мой продукт"});
  ASSERT_NE(productItem, nullptr);
  TreeView_SelectItem(tree, productItem);
  EXPECT_EQ(listRows(list), (std::vector<std::wstring>{L"app.exe", L"app.lnk"}));
  // Moving back to the root empties the list again: rows never belong to another folder.
  TreeView_SelectItem(tree, TreeView_GetRoot(tree));
  EXPECT_TRUE(listRows(list).empty());
  TreeView_SelectItem(tree, productItem);
  // Row 0 is app.exe, as the list checked above shows. The picker is gone as soon as the click on
  // "OK" returns.
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  click(ok);
  EXPECT_FALSE(IsWindow(picker));
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(windowText(after(L"Запуск программы")), L"Моя компания\\Мой продукт\\app.exe");

  switchTo(kFilesTab);
  // Choosing a program needs only the one flag, 7, set by ticking the box; the path is stored as a
  // setting of its own.
  EXPECT_EQ(settingValue(Setting::Flags), ".7.");
  EXPECT_EQ(settingValue(Setting::ProgramToStart), "Моя компания\\Мой продукт\\app.exe");
}

// After cancelling, the field is still empty and the main window, disabled while the picker was
// open, can be used again.
TEST_F(SettingsTabsTest, CancelInTheProgramPickerChangesNothing) {
  switchTo(kPropertiesTab);
  click(control(L"Запуск программы"));
  click(after(L"Запуск программы", 2));
  HWND picker = waitForWindow(L"Программа для запуска", std::chrono::milliseconds(0));
  ASSERT_NE(picker, nullptr);
  click(FindWindowExW(picker, nullptr, L"Button", L"Отмена"));
  EXPECT_FALSE(IsWindow(picker));
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(windowText(after(L"Запуск программы")), L"");
}

TEST_F(SettingsTabsTest, TheFolderPickerFillsTheUninstallFoldersInModesTwoAndThree) {
  qm::editor::Tree& folders = editor().project().folderTree;
  // The folder is added directly to the model, which the window does not notice by itself, so it
  // is refreshed before the picker is opened.
  folders.addLastChild(folders.root(), "%Start Menu%");
  mainWindow->refreshFromModel();
  switchTo(kPropertiesTab);
  click(control(L"Удалять программу"));

  // A row's label, the folder names to follow from the root of the tree, and the path expected in
  // the field.
  struct Case {
    std::wstring label;
    std::vector<std::wstring> picked;
    std::wstring path;
  };
  const Case cases[] = {
      {L"Папка для программы удаления", {L"Моя компания", L"Мой продукт"}, L"Моя компания\\Мой продукт\\"},
      {L"Ярлык для программы удаления", {L"%Start Menu%"}, L"%Start Menu%\\"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(narrow(test.label));
    click(after(test.label, 2));
    HWND picker = waitForWindow(L"Выбор папки", std::chrono::milliseconds(0));
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(IsWindowEnabled(window));
    HWND tree = FindWindowExW(picker, nullptr, WC_TREEVIEWW, nullptr);
    // This caption is written in Cyrillic letters, unlike the Latin "OK" of the program picker;
    // the two look alike, but FindWindowExW tells them apart.
    HWND ok = FindWindowExW(picker, nullptr, L"Button", L"ОК");
    ASSERT_TRUE(tree && ok);

    // The root is refused and the picker stays open.
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    {
      BoxAnswerer answerer({{L"Ошибка", std::nullopt, IDOK}});
      click(ok);
      EXPECT_EQ(answerer.finish().at(0).text, L"Эту папку нельзя выбрать");
    }
    ASSERT_TRUE(IsWindow(picker));
    // A refused choice must not reach the field, even as an empty folder name with a backslash.
    EXPECT_EQ(windowText(after(test.label)), L"");

    HTREEITEM item = itemAt(tree, test.picked);
    ASSERT_NE(item, nullptr);
    TreeView_SelectItem(tree, item);
    click(ok);
    EXPECT_FALSE(IsWindow(picker));
    EXPECT_TRUE(IsWindowEnabled(window));
    // The path joins the folder names below the root and ends in a backslash, so "%Start Menu%"
    // alone becomes "%Start Menu%\\".
    EXPECT_EQ(windowText(after(test.label)), test.path);
  }

  switchTo(kFilesTab);
  // The single check box stands for both folders, so one flag is stored, 3, beside two separate
  // paths.
  EXPECT_EQ(settingValue(Setting::Flags), ".3.");
  EXPECT_EQ(settingValue(Setting::UninstallFolder), "Моя компания\\Мой продукт\\");
  EXPECT_EQ(settingValue(Setting::UninstallShortcutFolder), "%Start Menu%\\");
}

}  // namespace
