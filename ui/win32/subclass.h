#pragma once
// A control's messages seen, or handled, before the control handles them
// (https://learn.microsoft.com/windows/win32/controls/subclassing-overview): a window that acts
// on keys released over its tree, or on clicks on its progress bar, watches those controls.

#include <windows.h>

#include <functional>

namespace qm::win32ui {

// Called with each message of the control; the control then handles it as usual. Code the system
// calls: a watcher that may fail reports its failures itself (see failure_report.h).
using MessageWatcher = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

// Starts watching the control; the watcher goes with the control.
void watchMessages(HWND control, MessageWatcher watcher);

// Called with each message of the control before it; true when the filter has handled the
// message itself, which the control then never sees (its answer is 0): a key the window acts on
// that the control would otherwise pass on to the system, which beeps.
using MessageFilter = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

// Starts filtering the control's messages; the filter goes with the control.
void filterMessages(HWND control, MessageFilter filter);

}  // namespace qm::win32ui
