#pragma once
// The commands of the Description tab ("Описание") apart from its window: the folder browser for
// the default installation folder, the two memos' "Из файла" and "Удалить пустые строки". Each
// works on the editor's copy of the tab's fields (Editor::descriptionFields), which the window
// keeps in step with its controls.

#include <cstddef>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace qm::editor {

inline constexpr std::string_view kDefaultFolderBrowserTitle = "Выберите папку";
inline constexpr std::string_view kDefaultFolderBrowserLabel = "Текущая папка";
inline constexpr std::string_view kTextFileFilter = "Text Files|*.txt";

// The two memos, each with its "Из файла" and "Удалить пустые строки" below it.
enum class DescriptionMemo {
  Licence,      // "Лицензионное соглашение", setting 5
  Description,  // "Описание программы", setting 6
};

std::string& memoField(DescriptionFields& fields, DescriptionMemo memo);

// The tab's text fields: the five single-line fields of the left column, then the two memos.
enum class DescriptionField {
  Vendor,
  ProgramName,
  Version,
  WebSite,
  DefaultInstallFolder,
  Licence,
  Description,
};
inline constexpr std::size_t kDescriptionFieldCount = 7;

// The field's label, which names it to the author.
std::string_view descriptionFieldLabel(DescriptionField field);
// The field of the editor's copy.
std::string& descriptionField(DescriptionFields& fields, DescriptionField field);

// The author changed a field's text (typed, pasted or deleted; a memo's text as its lines, each
// followed by CR LF): the editor's copy takes it and the project is marked modified. Text that
// code page 1251 cannot hold is refused, naming the field, and the copy keeps what it had, for
// the window to show again; false then.
bool changeDescriptionField(Editor& editor, DescriptionField field, std::string text);

// A memo's text (each line followed by CR LF) without its empty lines; a line of blanks is not
// empty and stays. Lines end at CR LF, a lone CR or a lone LF, as the memo splits them.
std::string withoutEmptyLines(std::string_view memo);

// A text file's bytes (code page 1251) as the memo shows them: its lines, each followed by
// CR LF. A memo cannot hold a NUL character, so the text ends before the first one.
std::string memoTextFromFile(std::string_view bytes);

// "Выбрать" beside "Папка для установки по-умолчанию": the folder browser; on OK
// the field takes the chosen folder's full path and the project is marked modified, unless code
// page 1251 cannot hold the path, which is refused as the field refuses it.
void chooseDefaultInstallFolder(Editor& editor);

// "Из файла" under either memo: the text-file open dialog; on OK the memo's whole text is
// replaced by the file's lines and the project is marked modified. A file that cannot be read is
// reported and leaves the memo as it was.
void loadMemoFromFile(Editor& editor, DescriptionMemo memo);

// "Удалить пустые строки" under either memo: removes the memo's empty lines; the project is
// marked modified when a line went.
void removeEmptyMemoLines(Editor& editor, DescriptionMemo memo);

}  // namespace qm::editor
