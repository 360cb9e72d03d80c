#pragma once
// The splash window of "О программе": a borderless 500 x 500 window centred on the desktop,
// filled by one picture, with layered transparency so that the main window's timers can fade it
// in and out. A click on the picture skips the fades. The main window is disabled while it is
// shown; the about sequence ends it.

#include <windows.h>

#include <cstdint>

#include "ui/win32/tool_window.h"

namespace qm::editor::win32 {

class AboutSequence;

class SplashWindow final : public win32ui::ToolWindow {
 public:
  static constexpr int kSize = 500;
  static constexpr wchar_t kClassName[] = L"QuillmakerSplash";

  // Creates the window fully transparent and shows it, owned by mainWindow, which it disables.
  // The sequence is told of a click and of the window's end. nullptr when creation fails.
  static SplashWindow* show(HWND mainWindow, AboutSequence& sequence);

  // 0 transparent ... 255 opaque.
  void setOpacity(std::uint8_t opacity);

 private:
  SplashWindow(HWND mainWindow, AboutSequence& sequence);
  ~SplashWindow() override;
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint();

  HBITMAP picture_ = nullptr;
  AboutSequence& sequence_;
};

}  // namespace qm::editor::win32
