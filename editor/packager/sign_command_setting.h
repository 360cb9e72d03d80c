#pragma once
// The author's signing command as a setting of the editor: set through "Подпись пакета..." in
// the "Проект" menu, kept in the current user's registry beside the recent projects
// (HKEY_CURRENT_USER\Software\Quillmaker, string value "SignCommand"), and used by "Упаковать".
// Packing from the command line signs only with --sign, so that a script packs the same way on
// every machine.

#include <string>
#include <string_view>

#include "editor/editor_ui.h"
#include "platform/system.h"

namespace qm::editor::packager {

inline constexpr std::string_view kSignCommandValueName = "SignCommand";
inline constexpr std::string_view kSignCommandTitle = "Подпись пакета";

// The command kept; empty when there is none (nothing is signed).
std::string savedSignCommand(platform::System& system);

// Asks for the command in an input box that shows the one kept. An empty text keeps none; a
// command without "{file}" is refused with its message and the one kept stays; Cancel changes
// nothing.
void editSignCommand(platform::System& system, EditorUi& ui);

}  // namespace qm::editor::packager
