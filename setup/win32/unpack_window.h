#pragma once
// The unpack window "Распаковка файлов": a small disabled tool window centred on the desktop that
// shows the decompression of the data file at start, over the disabled wizard window. Its title
// shows each step's text in place of its own.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "setup/win32/picture.h"
#include "setup/win32/picture_surface.h"
#include "ui/win32/controls.h"
#include "ui/win32/message_handler.h"

namespace qm::setup::win32 {

class UnpackWindow final : public win32ui::MessageHandler {
 public:
  static constexpr int kClientWidth = 320;
  static constexpr int kClientHeight = 140;

  // Creates and shows the window over the picture (the wizard's); nullptr when it cannot be made.
  static std::unique_ptr<UnpackWindow> create(HINSTANCE instance,
                                              std::shared_ptr<const Picture> picture);
  ~UnpackWindow() override;

  void showStep(const std::wstring& stepText);
  void showProgress(std::uint64_t position, std::uint64_t maximum);

 private:
  UnpackWindow();
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  win32ui::ProgressBar progress_;
  WizardFonts fonts_;
  PictureSurface surface_;
};

}  // namespace qm::setup::win32
