/*
 * Turns a released key into a Registry tab command and runs commands on the editor. The focus
 * picks one of two key tables, which answers a command or nothing; running it is a separate call
 * that hands the editor to the matching routine. No state is kept between the calls. No key gives
 * EditData, so that command has to come from elsewhere.
 */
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
  // Del is tested ahead of the Ctrl check because that check drops every key released without
  // Ctrl; after it, a plain Del would answer nothing.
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
  // Reached only by a focus value outside the three enumerators.
  return std::nullopt;
}

void runRegistryTabCommand(Editor& editor, RegistryTabCommand command) {
  // With no default here, a compiler that checks enum switches can point out a command that has no
  // case.
  switch (command) {
    case RegistryTabCommand::NewKey: return newKey(editor);
    case RegistryTabCommand::RenameKey: return renameKey(editor);
    case RegistryTabCommand::DeleteKey: return deleteKey(editor);
    case RegistryTabCommand::NewStringValue: return newStringValue(editor);
    case RegistryTabCommand::NewDwordValue: return newDwordValue(editor);
    case RegistryTabCommand::EditData: return editValueData(editor);
    case RegistryTabCommand::RenameValue: return renameValue(editor);
    case RegistryTabCommand::DeleteValues: return deleteValues(editor);
    case RegistryTabCommand::CopyValues: return copyValues(editor);
    case RegistryTabCommand::PasteValues: return pasteValues(editor);
    case RegistryTabCommand::SelectAllValues: return selectAllValues(editor);
  }
}

bool changesKeyTree(RegistryTabCommand command) {
  // A command added to the enum falls into the default and counts as leaving the tree alone until
  // it gets a case here.
  switch (command) {
    case RegistryTabCommand::NewKey:
    case RegistryTabCommand::RenameKey:
    case RegistryTabCommand::DeleteKey: return true;
    default: return false;
  }
}

}  // namespace qm::editor
