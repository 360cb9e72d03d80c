#include "ui/win32/subclass.h"

#include <commctrl.h>

namespace qm::win32ui {
namespace {

constexpr UINT_PTR kWatcherId = 1;

LRESULT CALLBACK watchingProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR data) {
  auto* watcher = reinterpret_cast<MessageWatcher*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(control, &watchingProcedure, id);
    delete watcher;
    return DefSubclassProc(control, message, wParam, lParam);
  }
  (*watcher)(message, wParam, lParam);
  return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

void watchMessages(HWND control, MessageWatcher watcher) {
  auto* watching = new MessageWatcher(std::move(watcher));
  if (!SetWindowSubclass(control, &watchingProcedure, kWatcherId, reinterpret_cast<DWORD_PTR>(watching))) {
    delete watching;
  }
}

}  // namespace qm::win32ui
