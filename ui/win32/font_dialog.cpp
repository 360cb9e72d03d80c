/*
 * Runs the system's font dialog on a copy of the caller's font and returns the edited copy, or
 * nothing when ChooseFontW reports no choice.
 */
#include "ui/win32/common_dialogs.h"

#include <commdlg.h>

namespace qm::win32ui {

std::optional<LOGFONTW> chooseFont(HWND owner, const LOGFONTW& initial) {
  LOGFONTW chosen = initial;
  CHOOSEFONTW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpLogFont = &chosen;
  dialog.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  if (!ChooseFontW(&dialog)) return std::nullopt;
  return chosen;
}

}  // namespace qm::win32ui
