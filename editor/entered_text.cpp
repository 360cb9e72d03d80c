/*
 * Words the refusal of text that code page 1251 cannot hold and shows it, with the wording kept
 * apart from the error box so the message can be had without any window.
 */
#include "editor/entered_text.h"

#include "base/text.h"

namespace qm::editor {

std::optional<std::string> unencodableTextRefusal(std::string_view field, std::string_view text) {
  const auto character = text::firstUnencodable(text);
  if (!character) return std::nullopt;
  std::string message = "Поле «";
  message += field;
  message += "» не может принять этот текст. ";
  message += text::unencodableMessage(*character);
  message += "\n";
  message += text;
  return message;
}

bool refuseUnencodableText(EditorUi& ui, std::string_view field, std::string_view text) {
  const auto refusal = unencodableTextRefusal(field, text);
  // False means no box appeared and the caller may go on.
  if (!refusal) return false;
  ui.showError(*refusal);
  return true;
}

}  // namespace qm::editor
