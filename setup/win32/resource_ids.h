#pragma once
// Resources of the setup program, compiled from wizard_resources.rc.

#define IDR_WIZARD_PICTURE 100  // RCDATA: the built-in page background (JPEG)
#define IDI_MUSIC_ON 101
#define IDI_MUSIC_OFF 102
