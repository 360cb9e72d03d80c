#pragma once
// The about box "О программе": a tool window with a close button, centred on the main window,
// with a picture, the program's name and version, the maker's contact and web addresses as red
// links with the hand cursor, the request to report faults, the motto and a notice line. A click
// on the web label runs its colour animation (the about box's 100 ms timer) and then opens the
// web address. Closing it enables the main window and discards it.

#include <windows.h>

#include "editor/about_box.h"
#include "platform/system.h"
#include "ui/win32/controls.h"
#include "ui/win32/tool_window.h"

namespace qm::editor::win32 {

class AboutSequence;

class AboutBox final : public win32ui::ToolWindow {
 public:
  static constexpr int kClientWidth = 380;
  static constexpr int kClientHeight = 236;
  static constexpr wchar_t kClassName[] = L"QuillmakerAboutBox";
  static constexpr UINT_PTR kLinkTimer = 1;
  static constexpr UINT kLinkInterval = 100;  // milliseconds
  // The controls.
  static constexpr int kPictureId = 101;
  static constexpr int kTitleId = 102;
  static constexpr int kContactId = 103;
  static constexpr int kWebId = 104;
  static constexpr int kRequestId = 105;
  static constexpr int kMottoId = 106;
  static constexpr int kNoticeId = 107;

  // Creates the about box hidden, owned by mainWindow. counter is the animation counter that the
  // link animation shares with the splash fades.
  static AboutBox* create(HWND mainWindow, HFONT font, platform::System& system,
                          AnimationCounter& counter, AboutSequence& sequence);

  // Centres the box on the main window and shows it; the main window stays disabled.
  void show();
  // The colour the web label is drawn in now.
  COLORREF webLabelColour() const { return webColour_; }

 private:
  AboutBox(HWND mainWindow, HFONT font, platform::System& system, AnimationCounter& counter,
           AboutSequence& sequence);
  ~AboutBox() override;
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void createControls();
  void onClick(int control);
  void linkTimerTick();
  LRESULT labelColours(HWND control, HDC context);
  void closeBox();

  win32ui::Label web_;
  HFONT titleFont_ = nullptr;
  HBITMAP picture_ = nullptr;
  COLORREF webColour_;
  platform::System& system_;
  AnimationCounter& counter_;
  AboutSequence& sequence_;
};

}  // namespace qm::editor::win32
