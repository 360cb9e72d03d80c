#pragma once
// "Помощь" > "О программе": the splash window that fades in and out, then the about box with the
// maker's addresses and the link animation of its web label. This is everything of them that
// does not draw: the texts, the addresses, the steps of the one animation counter and the colours
// it selects, and what the clickable parts of the about box ask the shell for.
//
// The counter is one byte of the editor, shared by the splash window's fades and the web label's
// animation; only one of them runs at a time. "О программе" sets it to 0, shows the splash
// window fully transparent and starts the fade-in timer (10 ms):
//   fade-in tick:  opacity = counter, counter + 1; at 255 the fade-out timer takes over
//   fade-out tick: opacity = counter, counter - 1; at 0 the splash window closes
// so the opacities shown are 0 ... 254, then 255 ... 1. A click on the splash picture stops both
// timers and closes it at once; its closing shows the about box.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace qm::editor {

// --- Settings of the about box: who makes Quillmaker and where to reach them -------------------
inline constexpr std::string_view kMakerContactAddress = "support@quillmaker.example";
inline constexpr std::string_view kMakerWebAddress = "http://www.quillmaker.example/";

// --- Texts -------------------------------------------------------------------------------------
inline constexpr std::string_view kAboutBoxCaption = "О программе";
inline constexpr std::string_view kAboutProgramLine = "Quillmaker 1.2.2";
inline constexpr std::string_view kAboutRequestText =
    "Убедительная просьба о всех найденных ошибках, недочетах и т.д. писать на вышеуказанный "
    "e-mail или форум сайта!";
inline constexpr std::string_view kAboutMotto = "Just for fun!!! =)";
inline constexpr std::string_view kAboutNotice = "Quillmaker — конструктор установочных пакетов";
// The screen saver that a click on the picture starts on Windows Vista.
inline constexpr std::string_view kScreenSaverFile = "ribbons.scr";

// "E-mail: " and "Web: " followed by the addresses.
std::string contactLabelText();
std::string webLabelText();

// The colours of the about box's labels: the system's named colours.
enum class LabelColour { Red, Navy, Olive, Yellow, Green, Aqua, Blue, Fuchsia };

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb rgbOf(LabelColour colour);

// --- The animation counter ---------------------------------------------------------------------
using AnimationCounter = std::uint8_t;

struct FadeStep {
  std::uint8_t opacity = 0;  // to set on the splash window, 0 transparent ... 255 opaque
  bool finished = false;     // this fade is over: stop its timer
};

// A tick of the fade-in timer; when finished, the fade-out timer starts.
FadeStep fadeInTick(AnimationCounter& counter);
// A tick of the fade-out timer; when finished, the splash window closes.
FadeStep fadeOutTick(AnimationCounter& counter);

// The web label's animation, one tick every 100 ms after the click.
void startLinkAnimation(AnimationCounter& counter);

struct LinkAnimationStep {
  // The web label's new colour; none on the last tick, which keeps the colour.
  std::optional<LabelColour> colour;
  // The last tick: stop the timer and open the web address.
  bool finished = false;
};

LinkAnimationStep linkAnimationTick(AnimationCounter& counter);

// --- What the about box asks the shell for -----------------------------------------------------
// A failed request is not reported.

// The contact label: a new mail to the maker.
void openContactAddress(platform::System& system);
// The end of the web label's animation.
void openWebAddress(platform::System& system);
// The picture: starts the screen saver, only on Windows Vista (6.0); elsewhere nothing.
void pictureClick(platform::System& system);

}  // namespace qm::editor
