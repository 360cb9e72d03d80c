/*
 * Shows message boxes with widened texts, each over the window that windowInUse finds from the
 * given owner.
 */
#include "ui/win32/message_boxes.h"

#include "platform/win32/wide_text.h"
#include "ui/win32/tool_window.h"

namespace qm::win32ui {

using qm::win32::widen;

void showMessage(HWND owner, std::string_view text, std::string_view title, UINT icon) {
  MessageBoxW(windowInUse(owner), widen(text).c_str(), widen(title).c_str(), MB_OK | icon);
}

void showError(HWND owner, std::string_view text, std::string_view title) {
  showMessage(owner, text, title, MB_ICONERROR);
}

bool askYesNo(HWND owner, std::string_view text, std::string_view title) {
  // MessageBoxW returns 0 when it cannot show the box, so a failure counts as a "no".
  return MessageBoxW(windowInUse(owner), widen(text).c_str(), widen(title).c_str(), MB_YESNO) == IDYES;
}

}  // namespace qm::win32ui
