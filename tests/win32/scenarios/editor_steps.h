#pragma once
// Steps of the editor's scenarios: what an author does in the real Quillmaker.exe, one step a
// function, each waiting for the windows it opens and for them to go again.

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/win32/desktop_driver.h"

namespace qm::scenarios {

// Quillmaker.exe started in a folder, with its main window shown.
class EditorSession {
 public:
  // Starts the editor under test, or program when one is given (a copy of it elsewhere).
  explicit EditorSession(const std::filesystem::path& currentFolder, const std::filesystem::path& program = {});
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  DWORD processId() const { return program_.processId(); }
  HWND mainWindow() const { return main_; }

  // Clicks a tab of the main window: "Файлы", "Реестр", "Описание", "Свойства".
  void showTab(const std::wstring& caption);
  // The Files tab's folder tree and file list (the tab is shown first).
  HWND folderTree();
  HWND fileList();
  // Waits until the main window takes input again (no modal window of the editor over it).
  void waitUntilIdle();
  // Whether the editor's process is still running.
  bool isRunning() const;
  // "Выход", answering Yes to "Завершение программы", and the program ends; returns the question.
  std::wstring exit();

 private:
  testing::RunningProgram program_;
  HWND main_ = nullptr;
};

// A path of folder names from the root "Папка для установки", the root itself included.
using TreePath = std::vector<std::wstring>;

// --- Files tab -------------------------------------------------------------------------------
void selectFolder(EditorSession& editor, const TreePath& folder);
// "Добавить" under the file list, choosing file in the real open dialog.
void addFileThroughDialog(EditorSession& editor, const TreePath& folder, const std::filesystem::path& file);
// The context menu item of a folder token (such as "%Desktop%"), with the root selected.
void addTokenFolder(EditorSession& editor, const std::wstring& token);
// "Ярлык для файла" on the file's row, the folder of the shortcut picked with "Изменить" in the
// folder picker "Выбор папки", then "Сохранить".
void makeShortcutForFile(EditorSession& editor, const TreePath& folder, const std::wstring& fileName,
                         const TreePath& shortcutFolder);

// --- Registry tab -----------------------------------------------------------------------------
// Creates the keys below the root key (each "Создать" then "Переименовать") and a string value
// in the last one ("Новое строковое", "Переименовать", "Изменить").
void addStringValue(EditorSession& editor, const std::wstring& rootKey, const std::vector<std::wstring>& keys,
                    const std::wstring& name, const std::wstring& data);
// The names shown in the value list of a key.
std::vector<std::wstring> valueNames(EditorSession& editor, const std::vector<std::wstring>& keyPath);

// --- Description and Properties tabs ---------------------------------------------------------
struct DescriptionTexts {
  std::wstring vendor = L"Моя компания";
  std::wstring programName = L"Мой продукт";
  std::wstring version = L"1.0";
  std::wstring webSite = L"http://example.com";
  std::wstring defaultFolder = L"C:\\Program Files\\App";
  std::wstring licence = L"Лицензионное соглашение\r\nВторая строка";
  std::wstring description = L"Описание программы";
};
void fillDescription(EditorSession& editor, const DescriptionTexts& texts);
std::wstring descriptionField(EditorSession& editor, const std::wstring& label);

// Ticks or unticks a check box of the Properties tab (no change when it already is so).
void setPropertiesBox(EditorSession& editor, const std::wstring& caption, bool ticked);
void chooseCompression(EditorSession& editor, const std::wstring& level);
// "Запуск программы" ticked, and the program chosen in "Программа для запуска": the folder in
// its tree, the entry in its list, "OK". Returns what the program field then shows.
std::wstring pickProgram(EditorSession& editor, const TreePath& folder, const std::wstring& entry);
// What the program field of "Запуск программы" shows.
std::wstring programField(EditorSession& editor);
// "Удалять программу" with the folder of the uninstaller picked in "Выбор папки".
void enableRemoval(EditorSession& editor, const TreePath& uninstallFolder);

// --- Project files -----------------------------------------------------------------------------
// "Новый", answering Yes when it asks about unsaved changes.
void newProject(EditorSession& editor);
// "Сохранить как..." through the real save dialog.
void saveProjectAs(EditorSession& editor, const std::filesystem::path& file);
// "Открыть" through the real open dialog (the project is unmodified, so nothing is asked first).
void openProject(EditorSession& editor, const std::filesystem::path& file);

// --- Packing -----------------------------------------------------------------------------------
struct PackOutcome {
  std::vector<std::wstring> questions;  // the questions asked, in turn
  std::wstring error;                   // the error that ended the packing, if one did
};
// "Упаковать" into folder through the real folder browser. answers are given in turn to the
// questions titled "Подтверждение" that the packing asks. An error box that ends the packing is
// answered and its message returned.
PackOutcome pack(EditorSession& editor, const std::filesystem::path& folder, const std::vector<int>& answers = {});
// Waits for a message box, takes its picture, presses the button and returns its message.
std::wstring answerBoxSeen(DWORD processId, const std::wstring& title, int buttonId, const std::wstring& pictureName);

// --- One package from end to end -------------------------------------------------------------

// What packOnePackage puts into the package, for the checks of either side.
struct OnePackage {
  std::wstring folder = L"Моя компания\\Мой продукт";
  std::wstring fileName = L"app.exe";
  std::string fileBytes;
  std::wstring shortcutName = L"app.lnk";
  std::wstring shortcutFolder = L"%Desktop%";
  std::wstring registryKey = L"HKEY_CURRENT_USER\\Software\\Vendor";
  std::wstring valueName = L"Greeting";
  std::wstring valueData = L"Привет";
  DescriptionTexts texts;
  // With removal support the uninstaller goes into folder (setting 11).
  bool removalSupport = false;
};

struct OnePackageOptions {
  bool removalSupport = false;
};

// The editor half: a new project with app.exe (written into workFolder) in "Моя компания\Мой
// продукт", its shortcut on %Desktop%, a string value under HKEY_CURRENT_USER\Software\Vendor,
// "Windows XP", the desktop shortcut question and "Среднее", the description texts, packed into
// packageFolder. Starts and ends the editor itself.
OnePackage packOnePackage(const std::filesystem::path& workFolder, const std::filesystem::path& packageFolder,
                          const OnePackageOptions& options = {});
// The same on an editor already running (its project is replaced by "Новый").
OnePackage packOnePackage(EditorSession& editor, const std::filesystem::path& workFolder,
                          const std::filesystem::path& packageFolder, const OnePackageOptions& options = {});

// "setup.info" as text lines (code page 1251 read as such).
std::vector<std::wstring> setupInfoLines(const std::filesystem::path& packageFolder);
// "setup.pak" inflated as one zlib stream; throws std::runtime_error when it is not one.
std::string inflatedDataFile(const std::filesystem::path& packageFolder);

}  // namespace qm::scenarios
