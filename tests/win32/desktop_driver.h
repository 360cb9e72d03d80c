#pragma once
// Drives real programs from outside their process, through ordinary window messages: the same
// messages that a user's clicks and keys make. Every wait polls until its time-out; nothing here
// sleeps for a fixed time to let a program catch up.

#include <windows.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

namespace qm::testing {

using namespace std::chrono_literals;

// What a driver step throws when the program does not look as the step expects.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A started program; the process is ended, if still running, when this goes away.
class RunningProgram {
 public:
  // Starts program with the given current folder and, when given, the text that follows the
  // program's quoted path on its command line. Throws std::runtime_error on failure.
  RunningProgram(const std::wstring& program, const std::wstring& currentFolder,
                 const std::wstring& arguments = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  DWORD processId() const { return process_.dwProcessId; }
  HANDLE processHandle() const { return process_.hProcess; }
  // True when the process ended within the time-out.
  bool waitForExit(std::chrono::milliseconds timeout);
  // The exit code once the process has ended; nothing while it runs.
  std::optional<DWORD> exitCode() const;

 private:
  PROCESS_INFORMATION process_ = {};
};

// Polls condition until it holds or the time-out passes; returns whether it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A visible top-level window of the process with this title, polled for until the time-out.
HWND waitForWindow(DWORD processId, const std::wstring& title, std::chrono::milliseconds timeout);
// The same, but throws DriverError naming the title when it does not appear.
HWND requireWindow(DWORD processId, const std::wstring& title, std::chrono::milliseconds timeout = 30s);
// Whether a visible top-level window of the process has this title now.
bool hasWindow(DWORD processId, const std::wstring& title);

// The text of a message box (its static text control).
std::wstring messageBoxText(HWND box);

// Presses the button with the given id (IDOK, IDYES, IDNO) in a dialog or message box.
void pressButton(HWND dialog, int buttonId);

// Waits for a message box with this title, presses the button and returns the box's message.
std::wstring answerBox(DWORD processId, const std::wstring& title, int buttonId,
                       std::chrono::milliseconds timeout = 30s);

std::wstring windowText(HWND window);

// Controls. A control is found among the visible descendants of a window, by its caption (and
// class, when one is given), or by its place: the index-th visible control of a class, counted
// from the top and, on the same line, from the left.
HWND findControl(HWND window, const std::wstring& caption, const wchar_t* className = nullptr);
HWND requireControl(HWND window, const std::wstring& caption, const wchar_t* className = nullptr);
HWND controlAt(HWND window, const wchar_t* className, int index);
std::vector<HWND> visibleControls(HWND window, const wchar_t* className);

bool isEnabled(HWND control);
bool isChecked(HWND button);

// Clicks a button as a user does; throws when it is hidden or disabled (a user could not).
void click(HWND button);
void clickButton(HWND window, const std::wstring& caption);
// Runs a menu command as a click on its item does: the window receives WM_COMMAND with the
// item's identifier. (Under Wine the menus of another process cannot be read, so items are named
// by their identifiers.) Throws when the window is disabled, as it is under a modal window.
void menuCommand(HWND window, unsigned commandId);
// Replaces a field's text as selecting it all and pasting over it does, so that a multi-line
// field tells its owner too.
void setFieldText(HWND field, const std::wstring& text);

// List boxes and list views (first column).
std::vector<std::wstring> listItems(HWND list);
std::vector<std::wstring> selectedListItems(HWND list);
// Selects the row with this text, as a click on it does (adding to a multiple selection when
// extend is true, as a Ctrl+click does). Throws when there is no such row.
void selectListRow(HWND list, const std::wstring& text, bool extend = false);

// Tree views: the texts of a node's children, and selecting a node by its path of texts from a
// root, expanding every node on the way as a user does.
std::vector<std::wstring> treeChildren(HWND tree, const std::vector<std::wstring>& path);
void selectTreeNode(HWND tree, const std::vector<std::wstring>& path);
std::wstring selectedTreeNodeText(HWND tree);

// Tab controls: clicks the tab with this caption, as a user does, and waits until it is the
// current one.
void selectTab(HWND tabs, const std::wstring& caption);

// The text field (edit control) right under the label with this caption (a static text, a check
// box or any other control), as forms lay out their fields.
HWND fieldUnder(HWND window, const std::wstring& label);

// Combo boxes (a drop-down list): select the item with this text.
void selectComboItem(HWND combo, const std::wstring& text);

// The folder browser of the shell: walks its tree to folder (a full path such as C:\a\b, where
// the drive appears as a node whose text contains "(C:)"), then confirms it.
void chooseInFolderBrowser(HWND browser, const std::wstring& folder);

// The first visible top-level window of the process that matches, polled for until the
// time-out; nullptr when none appeared.
HWND waitForTopLevelWindow(DWORD processId, const std::function<bool(HWND)>& matches,
                           std::chrono::milliseconds timeout);
// Whether the window is of the dialog box class.
bool isDialogBox(HWND window);

// The common open and save dialogs: the visible dialog of the process that has a file name field
// (its title depends on the system's language), and typing the file name and confirming.
HWND waitForFileDialog(DWORD processId, std::chrono::milliseconds timeout = 30s);
void chooseInFileDialog(HWND dialog, const std::wstring& path);

// Real input: keys and mouse clicks made on the X display that Wine draws on, by the xdotool
// program that the environment variable QM_XDOTOOL names. They reach the program as a user's
// keyboard and mouse do, through the system's input to the window that has the focus or lies
// under the pointer, as system keys where Windows makes them so. The input program runs on its
// own: a step waits for what the input does. Throws DriverError when no input program is named.
void realInput(const std::vector<std::wstring>& arguments);
// The input program's arguments for a key typed with modifiers held ("ctrl", "alt"), as a hand
// types it: the modifiers pressed, the key pressed and released, then the modifiers released.
std::vector<std::wstring> keyWithModifiers(const std::vector<std::wstring>& modifiers, const std::wstring& key);
// The input program's arguments for a click of the left button on the centre of the window.
std::vector<std::wstring> mouseClickOn(HWND window);

// Saves what the screen shows of the window (its frame included) as a 24-bit BMP file; the
// whole screen when window is null.
void screenshot(HWND window, const std::wstring& bmpPath);

}  // namespace qm::testing
