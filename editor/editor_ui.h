#pragma once
// What the editor's commands need from the user, without knowing about windows. The Windows
// layer answers with real message boxes and dialogs; tests answer from a script.

#include <optional>
#include <string>

namespace qm::editor {

class EditorUi {
 public:
  virtual ~EditorUi() = default;

  // A modal message box titled "Ошибка" with the error icon and an OK button.
  virtual void showError(const std::string& text) = 0;
  // A Yes/No question without icon; true for Yes.
  virtual bool askYesNo(const std::string& text, const std::string& title) = 0;
  // The save / open dialog with a filter such as "Проекты Quillmaker|*.qmp"; nothing when the
  // user cancels. The save dialog asks itself before a file is overwritten.
  virtual std::optional<std::string> saveDialog(const std::string& filter) = 0;
  virtual std::optional<std::string> openDialog(const std::string& filter) = 0;
};

}  // namespace qm::editor
