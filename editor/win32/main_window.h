#pragma once
// The editor's main window: caption, fixed size, the four tabs of a project.

#include <windows.h>

namespace qm::editor::win32 {

class MainWindow {
 public:
  static constexpr int kClientWidth = 637;
  static constexpr int kClientHeight = 468;

  // Registers the window class and creates the window, centred on the desktop, not yet shown.
  // Returns nullptr (after reporting) when creation fails.
  static MainWindow* create(HINSTANCE instance);

  HWND handle() const { return window_; }
  HWND tabs() const { return tabs_; }

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void createControls();

  HWND window_ = nullptr;
  HWND tabs_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace qm::editor::win32
