#pragma once
// The packing window "Упаковка файлов": a small tool window without system buttons over a
// background picture, with the bold heading "Пожалуйста, подождите...", a progress bar and a line
// of text that tells what is being done. It is disabled itself, so it takes no input; while it is
// shown the main window is disabled too.

#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/win32/controls.h"
#include "ui/win32/tool_window.h"

namespace qm::editor::win32 {

class PackingWindow final : public win32ui::ToolWindow {
 public:
  static constexpr int kClientWidth = 320;
  static constexpr int kClientHeight = 140;
  static constexpr int kTextId = 101;
  static constexpr int kProgressId = 102;

  // Creates the window hidden, owned by mainWindow, with the packing text below its bar; nullptr
  // when that fails.
  static PackingWindow* create(HWND mainWindow, HFONT font);

  // Centres the window on the main window, disables the main window and shows this one.
  void show();
  // Enables the main window again and destroys this window (and this object).
  using ToolWindow::close;
  void setText(const std::string& text);
  void setProgress(std::uint64_t position, std::uint64_t maximum);

 private:
  PackingWindow(HWND mainWindow, HFONT font);
  ~PackingWindow() override;
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void createControls();
  void paintBackground(HDC context);

  win32ui::Label text_;
  win32ui::ProgressBar progress_;
  HFONT headingFont_ = nullptr;
  HBITMAP picture_ = nullptr;
};

}  // namespace qm::editor::win32
