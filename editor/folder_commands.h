#pragma once
// The commands of the Files tab's folder tree: a new folder or folder token, rename, delete,
// a folder imported from disk with everything in it, and the images of expanded and collapsed
// folders. Each keeps the file list and the file clipboard in step and marks the project
// modified when it changes it; a refused command changes nothing.
//
// After any of them the window redraws the folder tree from the model (names, images, the
// selected node) and the file list with its count. A change of selection by the user is
// Editor::selectFolder.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "platform/system.h"

namespace qm::editor {

inline constexpr std::string_view kNewFolderName = "Новая папка";

// The context menu "Переменные среды" offers the folder tokens in three submenus.
inline constexpr std::string_view kFolderTokenMenuCaption = "Переменные среды";

struct FolderTokenItem {
  std::string_view submenu;  // "Общие", "Пользовательские" or "Системные"
  std::string_view token;    // the folder created, also the item's caption
};

// Every token item in menu order. "%CommonPictures% " carries its trailing blank in the caption
// and in the folder name alike: projects made with it rely on that name.
inline constexpr std::array<FolderTokenItem, 37> kFolderTokenItems = {{
    {"Общие", "%Common Administrative Tools%"},
    {"Общие", "%Common AppData%"},
    {"Общие", "%Common Desktop%"},
    {"Общие", "%Common Documents%"},
    {"Общие", "%Common Favorites%"},
    {"Общие", "%Common Programs%"},
    {"Общие", "%Common Start Menu%"},
    {"Общие", "%Common Startup%"},
    {"Общие", "%Common Templates%"},
    {"Общие", "%CommonMusic%"},
    {"Общие", "%CommonPictures% "},
    {"Общие", "%CommonVideo%"},
    {"Пользовательские", "%AppData%"},
    {"Пользовательские", "%Cache%"},
    {"Пользовательские", "%CD Burning%"},
    {"Пользовательские", "%Cookies%"},
    {"Пользовательские", "%Desktop%"},
    {"Пользовательские", "%Favorites%"},
    {"Пользовательские", "%Fonts%"},
    {"Пользовательские", "%History%"},
    {"Пользовательские", "%Local AppData%"},
    {"Пользовательские", "%Local Settings%"},
    {"Пользовательские", "%My Music%"},
    {"Пользовательские", "%My Pictures%"},
    {"Пользовательские", "%My Video%"},
    {"Пользовательские", "%NetHood%"},
    {"Пользовательские", "%Personal%"},
    {"Пользовательские", "%PrintHood%"},
    {"Пользовательские", "%Programs%"},
    {"Пользовательские", "%Recent%"},
    {"Пользовательские", "%SendTo%"},
    {"Пользовательские", "%Start Menu%"},
    {"Пользовательские", "%Startup%"},
    {"Пользовательские", "%Templates%"},
    {"Системные", "%System%"},
    {"Системные", "%Windows%"},
    {"Системные", "%Windows Disk%"},
}};

// The routine behind "Новая папка (Ins)" and every token item: adds a folder named name (a
// token) or the first free "Новая папка", "Новая папка1", ... as the last child of the selected
// folder and selects it. Tokens go only under the root, once each.
void newFolder(Editor& editor, std::string_view name);
// "Новая папка (Ins)".
void addNewFolder(Editor& editor);
// The token item at position `item` of kFolderTokenItems.
void folderTokenClick(Editor& editor, std::size_t item);

// "Переименовать (Ctrl+R)": asks for a new name in an input box. The file list does not change;
// shortcuts whose target or folder lies in the renamed folder or below it follow the new name.
void renameSelectedFolder(Editor& editor);
// "Удалить (Del)" in the folder tree: removes the folder with everything below it after a
// question; the root becomes selected.
void deleteSelectedFolder(Editor& editor);

// "Добавить папку (Ctrl+Ins)": a folder chosen in the folder browser becomes the last child of
// the selected folder, with its files and subfolders. The selection stays where it was.
void addFolderFromDisk(Editor& editor, platform::System& system);
// Adds the folder at path (its name is the text after the last "\") as the last child of node,
// with every file and subfolder in the order the system lists them, and clears the read-only
// attribute of every read-only entry on disk. Returns whether it ran to its end: false when a
// folder of that name is there already (nothing is added) or when a level below could not be
// taken (what was added before stays).
bool addDiskFolder(Editor& editor, platform::System& system, const std::string& path, Node& node);

// The tree view expanded / collapsed node: an open or a closed folder from now on, also while
// selected. The root keeps its own image.
void folderExpanded(Node& node);
void folderCollapsed(Node& node);

}  // namespace qm::editor
