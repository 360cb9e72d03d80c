#pragma once
// A tab of the main window: its controls live on the main window and are shown only while the
// tab is. The page keeps the editor's copy of its fields (Editor::descriptionFields,
// propertiesFields, the registry tab's selection, the Files tab's selected rows) in step with
// what the user does, so any command may store or reload the tab at any time; after every command
// the main window asks each page to redraw from the model.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <vector>

#include "editor/editor.h"
#include "platform/system.h"

namespace qm::editor::win32 {

class WindowsEditorUi;

// What a page gets from the main window that holds it.
struct PageHost {
  HWND window = nullptr;       // the main window, parent of every control of the page
  HINSTANCE instance = nullptr;
  HFONT font = nullptr;        // the editor's font for all its controls
  Editor* editor = nullptr;
  WindowsEditorUi* ui = nullptr;
  qm::platform::System* system = nullptr;
  // Redraws the whole main window from the model (after a command that changed the project).
  std::function<void()> refreshAll;

  // Creates a child control of the main window in the editor's font; id 0 for none.
  HWND createControl(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                     int width, int height, int id = 0, DWORD extendedStyle = 0) const;
};

class TabPage {
 public:
  virtual ~TabPage() = default;

  // The tab this page belongs to.
  virtual Tab tab() const = 0;
  // Every control of the page, shown and hidden with its tab.
  virtual const std::vector<HWND>& controls() const = 0;
  // Redraws the controls from the model. Must not mark the project modified.
  virtual void refreshFromModel() = 0;
  // A WM_COMMAND from one of the page's controls or menus; true when the page handled it.
  virtual bool handleCommand(HWND control, unsigned id, unsigned notification) = 0;
  // A WM_NOTIFY from one of the page's controls; true when handled, with the message's result.
  virtual bool handleNotify(NMHDR* header, LRESULT& result) {
    (void)header;
    (void)result;
    return false;
  }
  // A WM_CONTEXTMENU over control (screen position where); true when the page showed a menu.
  virtual bool handleContextMenu(HWND control, POINT where) {
    (void)control;
    (void)where;
    return false;
  }
  // The colours of a label or read-only field of the page (WM_CTLCOLORSTATIC); nullptr lets the
  // main window paint it as every other label.
  virtual HBRUSH labelColours(HWND control, HDC context) {
    (void)control;
    (void)context;
    return nullptr;
  }
};

// Command and control identifiers of the pages, one range each, apart from the main window's (the
// Files tab's are in command_ids.h, with the main menu's).
inline constexpr unsigned kRegistryPageFirstId = 2000;
inline constexpr unsigned kDescriptionPageFirstId = 2200;
inline constexpr unsigned kPropertiesPageFirstId = 2400;

}  // namespace qm::editor::win32
