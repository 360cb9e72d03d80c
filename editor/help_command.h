#pragma once
// "Помощь" > "Справка": the shell opens the help file "Help.chm" that ships beside the editor.
// When the shell cannot, its result code selects what the user is told.

#include <optional>
#include <string>
#include <string_view>

#include "editor/editor_ui.h"
#include "platform/system.h"

namespace qm::editor {

inline constexpr std::string_view kHelpFileName = "Help.chm";

// The message for the shell's result when it tried to open the help file in editorFolder (which
// ends with "\"); nothing when the result needs none (the file opened, or a failure the shell has
// no message for here).
std::optional<std::string> helpFailureMessage(int shellResult, const std::string& editorFolder);

// Opens the help file. editorFolder is the folder of the running editor; a missing final "\" is
// added. A failure is shown as an error box.
void openHelp(platform::System& system, EditorUi& ui, const std::string& editorFolder);

}  // namespace qm::editor
