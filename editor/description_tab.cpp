/*
 * Applies the Description tab's edits to the editor's copy of its fields; the project settings
 * receive them when Editor::leaveDescriptionTab stores that copy. A command gets its new text,
 * writes it into the copy through a reference and then calls setModified. A cancelled dialog, a
 * refused text or a file that cannot be read returns before the write, so the copy and the
 * modified flag stay as they were.
 */
#include "editor/description_tab.h"

#include <stdexcept>

#include "base/files.h"
#include "base/text.h"
#include "editor/entered_text.h"

namespace qm::editor {

// The reference points into fields, so assigning through it changes the editor's copy itself.
std::string& memoField(DescriptionFields& fields, DescriptionMemo memo) {
  return memo == DescriptionMemo::Licence ? fields.licence : fields.description;
}

std::string_view descriptionFieldLabel(DescriptionField field) {
  switch (field) {
    case DescriptionField::Vendor: return "Производитель";
    case DescriptionField::ProgramName: return "Название программы";
    case DescriptionField::Version: return "Версия";
    case DescriptionField::WebSite: return "Сайт производителя";
    case DescriptionField::DefaultInstallFolder: return "Папка для установки по-умолчанию";
    case DescriptionField::Licence: return "Лицензионное соглашение";
    case DescriptionField::Description: return "Описание программы";
  }
  // Reached only by a value outside the enumerators: it gets an empty label here, while
  // descriptionField throws for it.
  return {};
}

std::string& descriptionField(DescriptionFields& fields, DescriptionField field) {
  switch (field) {
    case DescriptionField::Vendor: return fields.vendor;
    case DescriptionField::ProgramName: return fields.programName;
    case DescriptionField::Version: return fields.version;
    case DescriptionField::WebSite: return fields.webSite;
    case DescriptionField::DefaultInstallFolder: return fields.defaultInstallFolder;
    case DescriptionField::Licence: return fields.licence;
    case DescriptionField::Description: return fields.description;
  }
  throw std::invalid_argument("no such field of the Description tab");
}

bool changeDescriptionField(Editor& editor, DescriptionField field, std::string text) {
  if (refuseUnencodableText(editor.ui(), descriptionFieldLabel(field), text)) return false;
  descriptionField(editor.descriptionFields(), field) = std::move(text);
  editor.setModified();
  return true;
}

std::string withoutEmptyLines(std::string_view memo) {
  // Walk the lines from the first: an empty line goes, any other line is kept with its CR LF.
  std::string result;
  result.reserve(memo.size());
  std::size_t position = 0;
  while (position < memo.size()) {
    std::size_t end = position;
    while (end < memo.size() && memo[end] != '\r' && memo[end] != '\n') ++end;
    // Two line breaks in a row leave end at position, and nothing is appended: "a\r\n\r\nb" has
    // "a" at 0, an empty line at 3 and "b" at 5, which gives "a\r\nb\r\n". The last line gains a
    // CR LF even if it had none.
    if (end > position) {
      result.append(memo.substr(position, end - position));
      result += "\r\n";
    }
    if (end == memo.size()) break;
    const bool crLf = memo[end] == '\r' && end + 1 < memo.size() && memo[end + 1] == '\n';
    position = end + (crLf ? 2 : 1);
  }
  return result;
}

std::string memoTextFromFile(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  return memoText(text::fromCp1251(bytes));
}

void chooseDefaultInstallFolder(Editor& editor) {
  const auto folder = editor.ui().browseForFolder(std::string(kDefaultFolderBrowserTitle),
                                                  std::string(kDefaultFolderBrowserLabel));
  if (!folder) return;
  const DescriptionField field = DescriptionField::DefaultInstallFolder;
  if (refuseUnencodableText(editor.ui(), descriptionFieldLabel(field), *folder)) return;
  editor.descriptionFields().defaultInstallFolder = *folder;
  editor.setModified();
}

void loadMemoFromFile(Editor& editor, DescriptionMemo memo) {
  const auto path = editor.ui().openDialog(std::string(kTextFileFilter));
  if (!path) return;
  std::string text;
  try {
    // Only FileError is handled here; any other exception passes on to the caller, still before
    // the memo is written.
    text = memoTextFromFile(files::readFile(*path));
  } catch (const files::FileError& failure) {
    editor.ui().showError(failure.what());
    return;
  }
  memoField(editor.descriptionFields(), memo) = std::move(text);
  editor.setModified();
}

void removeEmptyMemoLines(Editor& editor, DescriptionMemo memo) {
  std::string& text = memoField(editor.descriptionFields(), memo);
  std::string kept = withoutEmptyLines(text);
  // The comparison covers line ends too: "a\nb" becomes "a\r\nb\r\n" and counts as a change.
  if (kept == text) return;
  text = std::move(kept);
  editor.setModified();
}

}  // namespace qm::editor
