#pragma once
// Text that enters the project from a field or a dialog ends up in the project file and in
// setup.info, both in code page 1251. Every field and dialog refuses text that code page 1251
// cannot hold where it enters, naming the field, and leaves the project as it was; saving checks
// once more, as a last guard.

#include <optional>
#include <string>
#include <string_view>

#include "editor/editor_ui.h"

namespace qm::editor {

// The message that refuses text for the field of this name: the field, the first character that
// code page 1251 cannot hold, and the text. Nothing when code page 1251 holds every character.
std::optional<std::string> unencodableTextRefusal(std::string_view field, std::string_view text);

// Shows the refusal in an error box when there is one; true when the text was refused.
bool refuseUnencodableText(EditorUi& ui, std::string_view field, std::string_view text);

}  // namespace qm::editor
