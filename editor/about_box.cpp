/*
 * Moves a one-byte counter, held by the caller, one timer tick at a time and returns what to show
 * and whether to stop. The fade-out starts from the value the fade-in leaves; the link animation
 * needs its own start call first. The rest builds label texts and passes shell requests on.
 */
#include "editor/about_box.h"

namespace qm::editor {

std::string contactLabelText() { return "E-mail: " + std::string(kMakerContactAddress); }

std::string webLabelText() { return "Web: " + std::string(kMakerWebAddress); }

Rgb rgbOf(LabelColour colour) {
  switch (colour) {
    case LabelColour::Red: return {255, 0, 0};
    case LabelColour::Navy: return {0, 0, 128};
    case LabelColour::Olive: return {128, 128, 0};
    case LabelColour::Yellow: return {255, 255, 0};
    case LabelColour::Green: return {0, 128, 0};
    case LabelColour::Aqua: return {0, 255, 255};
    case LabelColour::Blue: return {0, 0, 255};
    case LabelColour::Fuchsia: return {255, 0, 255};
  }
  // Reached only by a value outside the enumerators; gives black.
  return {};
}

FadeStep fadeInTick(AnimationCounter& counter) {
  FadeStep step;
  step.opacity = counter;
  // Raised after the read: the finishing tick shows 254 and leaves 255 for the fade-out.
  ++counter;
  step.finished = counter == 255;
  return step;
}

FadeStep fadeOutTick(AnimationCounter& counter) {
  FadeStep step;
  step.opacity = counter;
  // From 1, this shows 1 and finishes at 0; one more tick would wrap to 255.
  --counter;
  step.finished = counter == 0;
  return step;
}

// Not 0, because the tick increments before choosing: the first one lands on 2, olive.
void startLinkAnimation(AnimationCounter& counter) { counter = 1; }

LinkAnimationStep linkAnimationTick(AnimationCounter& counter) {
  ++counter;
  LinkAnimationStep step;
  switch (counter) {
    case 2: step.colour = LabelColour::Olive; break;
    case 3: step.colour = LabelColour::Yellow; break;
    case 4: step.colour = LabelColour::Green; break;
    case 5: step.colour = LabelColour::Aqua; break;
    case 6: step.colour = LabelColour::Blue; break;
    case 7: step.colour = LabelColour::Fuchsia; break;
    case 8: step.colour = LabelColour::Red; break;
    default: break;
  }
  // The eighth tick reaches 9, matches no case and finishes without a colour.
  step.finished = counter > 8;
  return step;
}

void openContactAddress(platform::System& system) {
  system.shellOpen("mailto:" + std::string(kMakerContactAddress), platform::OwnerWindow::None);
}

void openWebAddress(platform::System& system) {
  system.shellOpen(std::string(kMakerWebAddress), platform::OwnerWindow::None);
}

void pictureClick(platform::System& system) {
  const platform::OsVersion version = system.osVersion();
  if (version.major == 6 && version.minor == 0) {
    system.shellOpen(std::string(kScreenSaverFile), platform::OwnerWindow::None);
  }
}

}  // namespace qm::editor
