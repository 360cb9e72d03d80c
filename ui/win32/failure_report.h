#pragma once
// Code that the system calls (window procedures, subclass procedures) must not let an exception
// travel on into the system's message dispatch: a failure that escapes an event handler is shown
// to the user in an error box, and the program goes on. Nothing is swallowed silently.

#include <windows.h>

#include <functional>
#include <string_view>

namespace qm::win32ui {

// Shows the failure being handled; called from a catch block. A standard exception shows its own
// message (the operation, the path, the system's text); anything else is named an internal error.
// The box is owned by owner while that window still exists.
void reportCurrentFailure(HWND owner, std::string_view title);

// Runs action; a failure that escapes it is shown with this title over owner, and then recover
// runs (to show the model as the failed command left it), when given.
void runReportingFailures(HWND owner, std::string_view title, const std::function<void()>& action,
                          const std::function<void()>& recover = {});

}  // namespace qm::win32ui
