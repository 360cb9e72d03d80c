#include "editor/win32/about_sequence.h"

#include "editor/win32/about_box_window.h"
#include "editor/win32/splash_window.h"

namespace qm::editor::win32 {

void AboutSequence::showAboutBox(HWND mainWindow, HFONT font) {
  if (splash_ || aboutBox_) return;  // the sequence is already under way
  mainWindow_ = mainWindow;
  counter_ = 0;
  aboutBox_ = AboutBox::create(mainWindow, font, system_, counter_, *this);
  splash_ = SplashWindow::show(mainWindow, *this);
  if (!splash_) {
    // Without the splash window the about box follows at once.
    if (aboutBox_) aboutBox_->show();
    return;
  }
  fade_ = Fade::In;
  SetTimer(mainWindow_, kFadeInTimer, kFadeInterval, nullptr);
}

bool AboutSequence::onTimer(UINT_PTR timer) {
  if (timer != kFadeInTimer && timer != kFadeOutTimer) return false;
  if (!splash_) {
    stopFades();
    return true;
  }
  if (timer == kFadeInTimer && fade_ == Fade::In) {
    const FadeStep step = fadeInTick(counter_);
    splash_->setOpacity(step.opacity);
    if (step.finished) {
      KillTimer(mainWindow_, kFadeInTimer);
      fade_ = Fade::Out;
      SetTimer(mainWindow_, kFadeOutTimer, kFadeInterval, nullptr);
    }
  } else if (timer == kFadeOutTimer && fade_ == Fade::Out) {
    const FadeStep step = fadeOutTick(counter_);
    splash_->setOpacity(step.opacity);
    if (step.finished) closeSplash();
  }
  return true;
}

void AboutSequence::closeSplash() {
  stopFades();
  if (splash_) {
    RECT covered;
    GetWindowRect(splash_->handle(), &covered);
    DestroyWindow(splash_->handle());  // clears splash_ through splashGone
    // Wine does not count a layered window as covering the windows below it, so it does not
    // have them paint again where the splash window was; without this they keep its picture,
    // or older content, there.
    RedrawWindow(GetDesktopWindow(), &covered, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  if (aboutBox_) {
    aboutBox_->show();
  } else if (mainWindow_) {
    EnableWindow(mainWindow_, TRUE);
  }
}

void AboutSequence::stopFades() {
  fade_ = Fade::None;
  if (!mainWindow_) return;
  KillTimer(mainWindow_, kFadeInTimer);
  KillTimer(mainWindow_, kFadeOutTimer);
}

}  // namespace qm::editor::win32
