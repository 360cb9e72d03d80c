#include "ui/win32/subclass.h"

#include <commctrl.h>

namespace qm::win32ui {
namespace {

LRESULT CALLBACK filteringProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR data) {
  auto* filter = reinterpret_cast<MessageFilter*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(control, &filteringProcedure, id);
    delete filter;
    return DefSubclassProc(control, message, wParam, lParam);
  }
  if ((*filter)(message, wParam, lParam)) return 0;
  return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

void filterMessages(HWND control, MessageFilter filter) {
  auto* filtering = new MessageFilter(std::move(filter));
  // Each filter is its own subclass, named by its address, so that a control may have several
  // (a tree that acts on keys and fills itself as it is read).
  if (!SetWindowSubclass(control, &filteringProcedure, reinterpret_cast<UINT_PTR>(filtering),
                         reinterpret_cast<DWORD_PTR>(filtering))) {
    delete filtering;
  }
}

void watchMessages(HWND control, MessageWatcher watcher) {
  filterMessages(control, [watcher = std::move(watcher)](UINT message, WPARAM wParam, LPARAM lParam) {
    watcher(message, wParam, lParam);
    return false;
  });
}

}  // namespace qm::win32ui
