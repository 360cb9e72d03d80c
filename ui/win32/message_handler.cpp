#include "ui/win32/message_handler.h"

#include <algorithm>

#include "ui/win32/failure_report.h"

namespace qm::win32ui {
namespace {

MessageHandler* handlerOf(HWND window) {
  return reinterpret_cast<MessageHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

MessageHandler::~MessageHandler() { destroyWindow(); }

HWND MessageHandler::createWindow(const WindowOptions& options) {
  HWND window = CreateWindowExW(options.extendedStyle, options.className, options.title.c_str(), options.style,
                                options.frame.left, options.frame.top, options.frame.right - options.frame.left,
                                options.frame.bottom - options.frame.top, options.owner, nullptr,
                                options.instance, nullptr);
  if (!window) return nullptr;
  window_ = window;
  takeOver(window);
  return window;
}

void MessageHandler::takeOver(HWND window) {
  windows_.push_back(window);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageHandler::windowProcedure));
}

void MessageHandler::destroyWindow() {
  // Let go first: the windows' last messages arrive while this object is being taken down.
  for (HWND window : windows_) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  windows_.clear();
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

void MessageHandler::letGo(HWND window) {
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  if (window == window_) window_ = nullptr;
}

LRESULT CALLBACK MessageHandler::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  MessageHandler* handler = handlerOf(window);
  if (!handler) return DefWindowProcW(window, message, wParam, lParam);
  // A handler may end its own window, and with it this object: only what is copied here is used
  // after the call, and the object again only if the window still names it.
  const std::string_view title = handler->failureTitle_;
  LRESULT result = 0;
  try {
    result = handler->handleMessage(window, message, wParam, lParam);
  } catch (...) {
    reportCurrentFailure(window, title);
    if (MessageHandler* alive = handlerOf(window)) {
      runReportingFailures(window, title, [alive] { alive->afterFailure(); });
    }
    result = 0;
  }
  if (message == WM_NCDESTROY) {
    if (MessageHandler* alive = handlerOf(window)) {
      alive->letGo(window);
      // The window is on its way out: a failure in what follows its end is shown over its owner.
      runReportingFailures(GetWindow(window, GW_OWNER), title,
                           [alive, window] { alive->windowGone(window); });
    }
  }
  return result;
}

}  // namespace qm::win32ui
