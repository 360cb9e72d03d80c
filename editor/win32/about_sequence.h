#pragma once
// "Помощь" > "О программе" and what follows: the splash window fades in and out under
// the main window's two 10 ms timers, then the about box is shown. The main window is disabled
// from the splash window's showing until the about box closes. The sequence owns the animation
// counter that the fades and the about box's link animation share.

#include <windows.h>

#include "editor/about_box.h"
#include "platform/system.h"

namespace qm::editor::win32 {

class AboutBox;
class SplashWindow;

class AboutSequence {
 public:
  // The main window's timers of the fades.
  static constexpr UINT_PTR kFadeInTimer = 2;
  static constexpr UINT_PTR kFadeOutTimer = 3;
  static constexpr UINT kFadeInterval = 10;     // milliseconds

  explicit AboutSequence(platform::System& system) : system_(system) {}

  // Creates the about box hidden, shows the splash window transparent and starts the
  // fade-in.
  void showAboutBox(HWND mainWindow, HFONT font);
  // A tick of one of the main window's timers; false when the timer is not one of the fades.
  bool onTimer(UINT_PTR timer);

  // The splash picture was clicked: both fades stop and the splash window closes at once.
  void splashClicked() { closeSplash(); }
  // Stops the fades, discards the splash window and shows the about box.
  void closeSplash();
  // The windows tell when they are gone.
  void splashGone() { splash_ = nullptr; }
  void aboutBoxGone() { aboutBox_ = nullptr; }

  SplashWindow* splash() const { return splash_; }
  AboutBox* aboutBox() const { return aboutBox_; }

 private:
  void stopFades();

  // The fade whose timer runs. A tick of the other timer can still be waiting in the queue after
  // its timer was stopped; it is ignored.
  enum class Fade { None, In, Out };

  platform::System& system_;
  Fade fade_ = Fade::None;
  AnimationCounter counter_ = 0;
  HWND mainWindow_ = nullptr;
  SplashWindow* splash_ = nullptr;
  AboutBox* aboutBox_ = nullptr;
};

}  // namespace qm::editor::win32
