#pragma once
// The Properties tab ("Свойства"): the compression list, the option boxes with the path
// fields and buttons each one enables, the picture and music dialogs, the help and advice boxes,
// and the program and folder pickers that fill the fields picked from the project.

#include <memory>

#include "editor/win32/tab_page.h"

namespace qm::editor::win32 {

std::unique_ptr<TabPage> createPropertiesPage(const PageHost& host);

}  // namespace qm::editor::win32
