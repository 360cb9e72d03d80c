#pragma once
// Answers the modal boxes and dialogs that a command opens while the test's own thread is
// blocked inside that command. A second thread polls for a window of this process with the
// expected title, reads its texts, types into its edit field when asked, presses a button and
// waits until the box is gone before it looks for the next one.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qm::tests {

struct BoxAnswer {
  // The box's caption; empty matches any dialog box (class "#32770") of this process, for the
  // common dialogs whose caption comes from the system's language.
  std::wstring title;
  // Set with WM_SETTEXT into the box's first edit control before the button is pressed.
  std::optional<std::wstring> typed;
  // The control id of the button to press: IDYES, IDNO, IDOK, IDCANCEL.
  int button = IDOK;
  // Runs on the answering thread before the button is pressed, with the box: to choose a folder
  // in a folder browser, say.
  std::function<void(HWND)> prepare{};
};

struct AnsweredBox {
  bool found = false;
  std::wstring title;
  // The texts of the box's static controls joined by "\n": a message box's message, an input
  // box's prompt.
  std::wstring text;
};

class BoxAnswerer {
 public:
  // Starts answering the boxes of the script in order; each must appear within timeout.
  explicit BoxAnswerer(std::vector<BoxAnswer> script,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  // Waits for the script to end and gives what each answered box showed, in order; a box that
  // did not appear in time is reported with found == false and ends the script.
  std::vector<AnsweredBox> finish();

 private:
  void run();

  std::vector<BoxAnswer> script_;
  std::chrono::milliseconds timeout_;
  std::vector<AnsweredBox> answered_;
  std::thread thread_;
};

// A visible top-level window of this process with this caption (any dialog box when the caption
// is empty), polled for until timeout; nullptr when none appeared.
HWND waitForWindow(const std::wstring& title,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

std::wstring windowText(HWND window);

}  // namespace qm::tests
