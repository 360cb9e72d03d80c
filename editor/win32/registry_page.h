#pragma once
// The Registry tab "Реестр": the key tree on the left, the value list of the selected key on the
// right, three buttons under the tree and five under the list, a pop-up menu for each, and the
// keys that the tree and the list act upon when released. The commands themselves are the
// portable ones of registry_commands.h, run through the table of registry_tab_commands.h.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "editor/registry_tab_commands.h"
#include "editor/win32/tab_page.h"

namespace qm::editor::win32 {

// Menu items and buttons that run the same command share one identifier.
enum RegistryPageId : unsigned {
  kRegistryNewKey = kRegistryPageFirstId,  // "Создать (Ins)", button "Создать"
  kRegistryRenameKey,       // "Переименовать (Ctrl+R)" of the tree, its button
  kRegistryDeleteKey,       // "Удалить (Del)" of the tree, its button
  kRegistryNewStringValue,  // "Строковое (Ctrl+S)", button "Новое строковое"
  kRegistryNewDwordValue,   // "DWORD (Ctrl+D)", button "Новое DWORD"
  kRegistryEditData,        // "Изменить", button "Изменить"
  kRegistryRenameValue,     // "Переименовать (Ctrl+R)" of the list, its button
  kRegistryDeleteValues,    // "Удалить (Del)" of the list, its button
  kRegistryCopyValues,      // "Копировать (Ctrl+C)"
  kRegistryPasteValues,     // "Вставить (Ctrl+V)"
  kRegistrySelectAllValues,  // "Выделить все (Ctrl+A)"
  // The two views, found by their control identifiers.
  kRegistryKeyTree = kRegistryPageFirstId + 100,
  kRegistryValueList,
};

// The Registry tab's page on the main window that host describes.
std::unique_ptr<TabPage> createRegistryPage(const PageHost& host);

}  // namespace qm::editor::win32
