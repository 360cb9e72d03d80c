#pragma once
// Identifiers shared by the resource script and the code.

#define IDI_MAIN 1
#define IDB_FOLDER_IMAGES 101
#define IDB_TAB_IMAGES 102
// The recent projects window, the about sequence and the packing window.
#define IDB_RECENT_IMAGES 301
#define IDB_SPLASH_PICTURE 302
#define IDB_ABOUT_PICTURE 303
#define IDB_PACKING_PICTURE 304
