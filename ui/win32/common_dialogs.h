#pragma once
// The system's common dialogs as both programs open them: the folder browser, the open and save
// dialogs and the font dialog. Paths come and go in UTF-8.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace qm::win32ui {

struct FolderBrowser {
  std::string title = {};  // the dialog's caption
  std::string label = {};  // the text above its tree
  // The folder it opens on, or the nearest folder above it that exists; empty for the system's
  // own choice.
  std::string initialFolder = {};
  bool showHiddenFolders = false;
};

// The chosen folder's path; nothing when cancelled or when the choice is no folder of the file
// system.
std::optional<std::string> browseForFolder(HWND owner, const FolderBrowser& browser);

struct FileDialog {
  std::string title = {};     // empty for the system's caption
  std::string filter = {};    // pairs such as "Текстовые файлы|*.txt"; empty for none
  std::string fileName = {};  // the name shown at first
  // Added (without its dot) by the dialog to a name typed without an extension, before it checks
  // the name; empty for none.
  std::string defaultExtension = {};
  // OFN_ flags besides those every dialog has: the explorer style, no read-only box, and the
  // program's current folder left as it was.
  DWORD flags = 0;
};

// The chosen path; nothing when cancelled.
std::optional<std::string> showSaveDialog(HWND owner, const FileDialog& dialog);
std::optional<std::string> showOpenDialog(HWND owner, const FileDialog& dialog);
// Several files chosen at once; empty when cancelled.
std::vector<std::string> showOpenFilesDialog(HWND owner, const FileDialog& dialog);

// The font chosen from the screen fonts, with effects, starting from initial; nothing when
// cancelled.
std::optional<LOGFONTW> chooseFont(HWND owner, const LOGFONTW& initial);

}  // namespace qm::win32ui
