#pragma once
// Identifiers shared by the resource script and the code.

#define IDI_MAIN 1
#define IDB_FOLDER_IMAGES 101
#define IDB_TAB_IMAGES 102
