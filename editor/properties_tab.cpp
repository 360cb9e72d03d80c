/*
 * Carries out the Properties tab's commands on the editor's copy of the fields, marking the
 * project modified after each write. The picture and music dialogs run from start to finish within
 * one call, through a shared helper. The pickers take two steps: one function builds the picker
 * and hands its ownership to the caller, and a later call brings back the confirmed choice. The
 * help and advice functions change nothing.
 */
#include "editor/properties_tab.h"

#include "editor/entered_text.h"

namespace qm::editor {
namespace {

// The picture or music dialog: starts on what it remembers, and on OK remembers the choice and
// puts it into the field.
// A path that code page 1251 cannot hold is refused, naming the field by its option's caption,
// and the dialog remembers nothing of it.
void chooseFile(Editor& editor, std::string_view fieldName, std::string_view title, std::string_view filter,
                std::string& rememberedFileName, std::string& field) {
  const auto path =
      editor.ui().openFileDialog(std::string(title), std::string(filter), rememberedFileName);
  // Without a chosen path the field, the remembered name and the modified state all stay as they
  // were.
  if (!path) return;
  // Must come before the assignments, or a refused path would already be in the field.
  if (refuseUnencodableText(editor.ui(), fieldName, *path)) return;
  rememberedFileName = *path;
  field = *path;
  editor.setModified();
}

}  // namespace

bool dependentsEnabled(const PropertiesFields& fields, Flag flag) { return fields.box(flag); }

void checkBoxClick(Editor& editor, Flag flag, bool ticked) {
  PropertiesFields& fields = editor.propertiesFields();
  fields.box(flag) = ticked;
  // The confirmation box is disabled while RunProgram is unticked, so a tick left there would be
  // out of the user's reach. Ticking RunProgram again does not bring it back.
  if (flag == Flag::RunProgram && !ticked) fields.box(Flag::ConfirmRunProgram) = false;
  editor.setModified();
}

void selectCompression(Editor& editor, int item) {
  // The list position doubles as the CompressionLevel value, as showCompressionAdvice compares the
  // two, so the list must keep the enum's order.
  editor.propertiesFields().compressionIndex = item;
  editor.setModified();
}

void chooseFullScreenPicture(Editor& editor) {
  chooseFile(editor, "Задний полноэкранный фон", kPictureDialogTitle, kPictureDialogFilter,
             editor.pictureDialogFileName(), editor.propertiesFields().fullScreenPicture);
}

void chooseSetupWindowPicture(Editor& editor) {
  // Shares its remembered file name with chooseFullScreenPicture: a picture chosen for one field
  // is where the other's dialog starts.
  chooseFile(editor, "Фон программы установки", kPictureDialogTitle, kPictureDialogFilter,
             editor.pictureDialogFileName(), editor.propertiesFields().setupWindowPicture);
}

void chooseMusic(Editor& editor) {
  chooseFile(editor, "Фоновая музыка", kMusicDialogTitle, kMusicDialogFilter, editor.musicDialogFileName(),
             editor.propertiesFields().music);
}

void showUninstallFolderHelp(Editor& editor) { editor.ui().showHelp(std::string(kUninstallFolderHelp)); }

void showUninstallShortcutFolderHelp(Editor& editor) {
  editor.ui().showHelp(std::string(kUninstallShortcutFolderHelp));
}

void showCompressionAdvice(Editor& editor) {
  const bool ultra = editor.propertiesFields().compressionIndex == static_cast<int>(CompressionLevel::Ultra);
  editor.ui().showHelp(std::string(ultra ? kUltraCompressionAdvice : kCompressionAdvice));
}

std::unique_ptr<ProgramPicker> programPickerFor(Editor& editor) {
  return std::make_unique<ProgramPicker>(editor.project().folderTree);
}

void programPicked(Editor& editor, const std::string& program) {
  editor.propertiesFields().programToStart = program;
  editor.setModified();
}

namespace {

std::unique_ptr<FolderPicker> folderPickerIn(Editor& editor, FolderPickerMode mode) {
  auto picker = std::make_unique<FolderPicker>(editor.project().folderTree);
  picker->setMode(mode);
  return picker;
}

}  // namespace

std::unique_ptr<FolderPicker> uninstallFolderPicker(Editor& editor) {
  return folderPickerIn(editor, FolderPickerMode::UninstallFolder);
}

std::unique_ptr<FolderPicker> uninstallShortcutFolderPicker(Editor& editor) {
  return folderPickerIn(editor, FolderPickerMode::UninstallShortcutFolder);
}

void uninstallFolderPicked(Editor& editor, FolderPickerMode mode, const FolderChoice& choice) {
  PropertiesFields& fields = editor.propertiesFields();
  if (mode == FolderPickerMode::UninstallFolder) {
    fields.uninstallFolder = choice.projectPath;
  } else if (mode == FolderPickerMode::UninstallShortcutFolder) {
    fields.uninstallShortcutFolder = choice.projectPath;
  } else {
    // Leaves before setModified, so a mode that writes no field does not mark the project modified
    // either.
    return;
  }
  editor.setModified();
}

}  // namespace qm::editor
