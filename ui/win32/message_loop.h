#pragma once
// The programs' message loops: the main one, and the pump that long work on the GUI thread calls
// between its items so that the windows stay alive (and a cancel button works).

#include <windows.h>

namespace qm::win32ui {

// Dispatches messages until the program is asked to end; the exit code it was asked to end with.
// Keys that move between the controls of dialogWindow (Tab, Enter, Esc) are handled as in a
// dialog box when it is given.
int runMessageLoop(HWND dialogWindow = nullptr);

// Dispatches every message that is waiting in this thread's queue, the same way. A request to end
// the program is put back for the main loop, and nothing after it is let in.
void processPendingMessages(HWND dialogWindow = nullptr);

}  // namespace qm::win32ui
