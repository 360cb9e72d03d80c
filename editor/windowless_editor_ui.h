#pragma once
// The editor's side of the user where there is no one to ask: a command line or a benchmark.
// Every question is answered No and every dialog is cancelled, an input box keeps its default
// text and a shortcut editor is dropped; what the editor would show in a box goes to report().

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_ui.h"

namespace qm::editor {

class WindowlessEditorUi : public EditorUi {
 public:
  // An error, or a help or advice text, that a window would show in a box.
  virtual void report(const std::string& text) = 0;

  void showError(const std::string& text) override { report(text); }
  void showErrorTitled(const std::string& text, const std::string&) override { report(text); }
  void showHelp(const std::string& text) override { report(text); }
  bool askYesNo(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> saveDialog(const std::string&, const std::string&) override { return std::nullopt; }
  std::optional<std::string> openDialog(const std::string&) override { return std::nullopt; }
  std::vector<std::string> openFilesDialog() override { return {}; }
  std::string inputBox(const std::string&, const std::string&, const std::string& defaultText) override {
    return defaultText;
  }
  std::optional<std::string> browseForFolder(const std::string&, const std::string&) override { return std::nullopt; }
  std::optional<std::string> openFileDialog(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void showShortcutEditor(std::unique_ptr<ShortcutEditor>) override {}
};

}  // namespace qm::editor
