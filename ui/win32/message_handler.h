#pragma once
// A window whose messages are handled by a C++ object. The object takes the window over right
// after creating it (the class's own procedure is the system's default one until then) and
// receives every later message in handleMessage. Nothing escapes into the system's message
// dispatch: a failure that escapes handleMessage is shown in an error box over the window, with
// the title the object chose, and then afterFailure lets the window show its model again.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm::win32ui {

// What CreateWindowExW needs for a top-level window of one of the programs' own classes.
struct WindowOptions {
  HINSTANCE instance = nullptr;
  const wchar_t* className = nullptr;  // registered with registerWindowClass
  std::wstring title;
  DWORD style = 0;
  DWORD extendedStyle = 0;
  RECT frame = {};  // in screen coordinates
  HWND owner = nullptr;
};

class MessageHandler {
 public:
  MessageHandler(const MessageHandler&) = delete;
  MessageHandler& operator=(const MessageHandler&) = delete;

  // The window createWindow made; nullptr before that and once the window is gone.
  HWND handle() const { return window_; }

 protected:
  // failureTitle names the box that shows a failure; it must outlive the object (a constant).
  explicit MessageHandler(std::string_view failureTitle) : failureTitle_(failureTitle) {}
  // Destroys the window if it is still there, without a message of its end reaching this object.
  virtual ~MessageHandler();

  // Creates the window and takes it over; nullptr when the system refuses.
  HWND createWindow(const WindowOptions& options);
  // Takes over one more window made elsewhere (a page of this window, say): its messages come
  // to handleMessage too.
  void takeOver(HWND window);
  // Lets go of every window taken over and destroys the one createWindow made. The destructor
  // does it too; a class whose own members must outlive its window calls it first.
  void destroyWindow();

  // A message of one of the windows; what DefWindowProcW returns for the messages it leaves alone.
  virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // A failure from handleMessage has been shown: the window shows its model again.
  virtual void afterFailure() {}
  // The window has had its last message (WM_NCDESTROY) and sends no more. An object that lives
  // as long as its window deletes itself here; nothing of it may be touched afterwards.
  virtual void windowGone(HWND window) { (void)window; }

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void letGo(HWND window);

  std::string_view failureTitle_;
  HWND window_ = nullptr;
  std::vector<HWND> windows_;  // every window taken over, the one createWindow made included
};

}  // namespace qm::win32ui
