#pragma once
// The Description tab ("Описание"): the product's texts (settings 1 to 7) in five fields on the
// left and two memos on the right, the folder browser for the default installation folder, and
// each memo's "Из файла" and "Удалить пустые строки".

#include <memory>

#include "editor/win32/tab_page.h"

namespace qm::editor::win32 {

std::unique_ptr<TabPage> createDescriptionPage(const PageHost& host);

}  // namespace qm::editor::win32
