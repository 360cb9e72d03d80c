#pragma once
// What the editor's commands need from the user, without knowing about windows. The Windows
// layer answers with real message boxes and dialogs; tests answer from a script.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::editor {

class ShortcutEditor;

class EditorUi {
 public:
  virtual ~EditorUi() = default;

  // A modal message box titled "Ошибка" with the error icon and an OK button.
  virtual void showError(const std::string& text) = 0;
  // The same box under another title (the folder import reports a missing folder under
  // "Упаковка").
  virtual void showErrorTitled(const std::string& text, const std::string& title) = 0;
  // A Yes/No question without icon; true for Yes.
  virtual bool askYesNo(const std::string& text, const std::string& title) = 0;
  // The save / open dialog with a filter such as "Проекты Quillmaker|*.qmp"; nothing when the
  // user cancels. The save dialog adds defaultExtension (without its dot) to a name typed
  // without an extension and asks itself before the file of that final name is overwritten;
  // the open dialog accepts only an existing path and file.
  virtual std::optional<std::string> saveDialog(const std::string& filter,
                                                const std::string& defaultExtension) = 0;
  virtual std::optional<std::string> openDialog(const std::string& filter) = 0;

  // The open dialog for files to add: no filter, several files may be chosen, path and files
  // must exist. The full paths of the chosen files in the order the dialog gives them; empty
  // when the user cancels.
  virtual std::vector<std::string> openFilesDialog() = 0;
  // An input box: the title, the prompt above one text field that starts with defaultText, and
  // OK / Cancel. Cancel answers defaultText, so a cancelled rename looks like an unchanged name.
  virtual std::string inputBox(const std::string& title, const std::string& prompt,
                               const std::string& defaultText) = 0;
  // The folder browser (hidden folders shown): title and the label above the tree. The chosen
  // folder's full path; nothing when the user cancels.
  virtual std::optional<std::string> browseForFolder(const std::string& title,
                                                     const std::string& label) = 0;
  // The open dialog for one existing file, under its own title and filter; it starts on
  // fileName (the dialog's remembered choice) unless that is empty. Nothing when the user
  // cancels.
  virtual std::optional<std::string> openFileDialog(const std::string& title,
                                                    const std::string& filter,
                                                    const std::string& fileName) = 0;
  // A help or advice box: titled "Справка", the question icon and an OK button.
  virtual void showHelp(const std::string& text) = 0;
  // Shows the shortcut editor window "Ярлык" for this state and returns at once: the window
  // takes the state, disables the main window while it is open, calls the state's save /
  // requestClose for "Сохранить" / "Закрыть", closes when they answer true and then enables the
  // main window again and redraws the Files tab.
  virtual void showShortcutEditor(std::unique_ptr<ShortcutEditor> shortcutEditor) = 0;
};

}  // namespace qm::editor
