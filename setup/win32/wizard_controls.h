#pragma once
// The control ids of the wizard's pages. Each page is a child window of the wizard window and
// holds its own controls; an id names a control within its page.

#include "setup/wizard_flow.h"

namespace qm::setup::win32::control {

// On every page.
inline constexpr int kHeading = 100;
inline constexpr int kPageText = 101;  // the page's running text
inline constexpr int kMusicOn = 102;   // install pages: the "on" icon
inline constexpr int kMusicOff = 103;  // install pages: the "off" icon, above the "on" one
// The row of buttons: kFirstButton plus the WizardButton's number.
inline constexpr int kFirstButton = 110;
inline constexpr int button(WizardButton which) { return kFirstButton + static_cast<int>(which); }

// The licence and description pages.
inline constexpr int kLicenceMemo = 200;
inline constexpr int kAcceptLicence = 201;
inline constexpr int kRefuseLicence = 202;
inline constexpr int kDescriptionMemo = 203;
// The folder page.
inline constexpr int kFolderCaption = 210;
inline constexpr int kPathLabel = 211;
inline constexpr int kChooseFolder = 212;
// The ready page: four captions, each with its value (caption id + 1).
inline constexpr int kReadyProgramCaption = 220;
inline constexpr int kReadyProgram = 221;
inline constexpr int kReadyVendorCaption = 222;
inline constexpr int kReadyVendor = 223;
inline constexpr int kReadyPathCaption = 224;
inline constexpr int kReadyPath = 225;
inline constexpr int kReadySizeCaption = 226;
inline constexpr int kReadySize = 227;
// The install page.
inline constexpr int kInstallProgressCaption = 230;
inline constexpr int kInstallProgress = 231;
inline constexpr int kInstallLog = 232;
// The install finish page.
inline constexpr int kSiteCaption = 240;
inline constexpr int kSiteLabel = 241;
inline constexpr int kDesktopShortcuts = 242;
inline constexpr int kMenuShortcuts = 243;
inline constexpr int kLaunchProgram = 244;
// The removal pages.
inline constexpr int kRemovalList = 250;
inline constexpr int kClearSelection = 251;
inline constexpr int kSelectAll = 252;
inline constexpr int kRemovalProgress = 253;
inline constexpr int kRemovalReport = 254;

}  // namespace qm::setup::win32::control
