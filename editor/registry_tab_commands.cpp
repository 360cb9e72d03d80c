#include "editor/registry_tab_commands.h"

#include "editor/registry_commands.h"

namespace qm::editor {
namespace {

std::optional<RegistryTabCommand> keyTreeCommand(const KeyRelease& key) {
  switch (key.key) {
    case Key::Insert: return RegistryTabCommand::NewKey;
    case Key::Delete: return RegistryTabCommand::DeleteKey;
    case Key::R:
      if (key.ctrl) return RegistryTabCommand::RenameKey;
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<RegistryTabCommand> valueListCommand(const KeyRelease& key) {
  if (key.key == Key::Delete) return RegistryTabCommand::DeleteValues;
  if (!key.ctrl) return std::nullopt;
  switch (key.key) {
    case Key::S: return RegistryTabCommand::NewStringValue;
    case Key::D: return RegistryTabCommand::NewDwordValue;
    case Key::R: return RegistryTabCommand::RenameValue;
    case Key::C: return RegistryTabCommand::CopyValues;
    case Key::V: return RegistryTabCommand::PasteValues;
    case Key::A: return RegistryTabCommand::SelectAllValues;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<RegistryTabCommand> registryCommandForKey(RegistryTabFocus focus,
                                                        const KeyRelease& key) {
  switch (focus) {
    case RegistryTabFocus::KeyTree: return keyTreeCommand(key);
    case RegistryTabFocus::ValueList: return valueListCommand(key);
    case RegistryTabFocus::Elsewhere: return std::nullopt;
  }
  return std::nullopt;
}

void runRegistryTabCommand(Editor& editor, RegistryTabCommand command) {
  switch (command) {
    case RegistryTabCommand::NewKey: return MenuItem9Click(editor);
    case RegistryTabCommand::RenameKey: return MenuItem10Click(editor);
    case RegistryTabCommand::DeleteKey: return MenuItem11Click(editor);
    case RegistryTabCommand::NewStringValue: return MenuItem5Click(editor);
    case RegistryTabCommand::NewDwordValue: return DWORD1Click(editor);
    case RegistryTabCommand::EditData: return MenuItem3Click(editor);
    case RegistryTabCommand::RenameValue: return MenuItem6Click(editor);
    case RegistryTabCommand::DeleteValues: return MenuItem7Click(editor);
    case RegistryTabCommand::CopyValues: return N64Click(editor);
    case RegistryTabCommand::PasteValues: return N66Click(editor);
    case RegistryTabCommand::SelectAllValues: return N13Click(editor);
  }
}

bool changesKeyTree(RegistryTabCommand command) {
  switch (command) {
    case RegistryTabCommand::NewKey:
    case RegistryTabCommand::RenameKey:
    case RegistryTabCommand::DeleteKey: return true;
    default: return false;
  }
}

}  // namespace qm::editor
