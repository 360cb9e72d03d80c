#pragma once
// The full-screen background: a borderless white window titled "Quillmaker Wizard" that holds one
// picture stretched over the whole screen, below the wizard window. It takes no input. Once a
// second it takes the screen's size again when that changed (a new display resolution, say).

#include <windows.h>

#include <memory>

#include "setup/win32/picture.h"
#include "ui/win32/message_handler.h"

namespace qm::setup::win32 {

class BackgroundWindow final : public win32ui::MessageHandler {
 public:
  // Creates and shows the window; nullptr when there is no picture or the window cannot be made.
  static std::unique_ptr<BackgroundWindow> create(HINSTANCE instance,
                                                  std::shared_ptr<const Picture> picture);
  ~BackgroundWindow() override;

 private:
  BackgroundWindow();
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Moves the window to the top left corner and gives it the screen's size, when it differs.
  void fitScreen();
  void paint(HDC dc);

  std::shared_ptr<const Picture> picture_;
  // The picture stretched to the window's size, made again when the size changes.
  HBITMAP stretched_ = nullptr;
  SIZE stretchedSize_{};
};

}  // namespace qm::setup::win32
