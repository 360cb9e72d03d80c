#include "editor/file_list_commands.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "editor/entered_text.h"

namespace qm::editor {
namespace {

constexpr std::string_view kConfirmationTitle = "Подтверждение";
constexpr std::string_view kChooseFolderMessage = "Выберите папку";
constexpr std::string_view kChooseItemMessage = "Выберите элемент";
constexpr std::string_view kNoFilesInRootMessage = "В корневую папку добавление файлов запрещено";
constexpr std::string_view kNothingToPasteMessage = "Нет файлов для вставки";
constexpr std::string_view kDeleteSelectedQuestion = "Удалить выбранные элементы?";

std::string fileNameOf(std::string_view path) {
  const std::size_t lastSeparator = path.rfind('\\');
  return std::string(lastSeparator == std::string_view::npos ? path
                                                             : path.substr(lastSeparator + 1));
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The selected folder when files may go into it; nothing (after telling the user) otherwise.
Node* folderTakingFiles(Editor& editor) {
  Node* folder = editor.selectedFolder();
  if (!folder) {
    editor.ui().showError(std::string(kChooseFolderMessage));
    return nullptr;
  }
  if (!folder->parent) {
    editor.ui().showError(std::string(kNoFilesInRootMessage));
    return nullptr;
  }
  return folder;
}

// A path the dialog gave that code page 1251 cannot hold could never be saved or packed: the
// whole choice is refused before anything is added.
bool refuseUnencodable(Editor& editor, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (refuseUnencodableText(editor.ui(), "Добавляемый файл", path)) return true;
  }
  return false;
}

// The first position of each entry of a folder, kept up to date as the command appends, so that
// a command adding thousands of entries to a folder of thousands looks each up at once instead of
// walking the folder for every one.
class FirstPositions {
 public:
  explicit FirstPositions(const std::vector<std::string>& entries) {
    positions_.reserve(entries.size());
    for (std::size_t position = 0; position < entries.size(); ++position) appended(entries[position], position);
  }
  std::optional<std::size_t> of(const std::string& entry) const {
    const auto found = positions_.find(entry);
    if (found == positions_.end()) return std::nullopt;
    return found->second;
  }
  void appended(const std::string& entry, std::size_t position) { positions_.try_emplace(entry, position); }

 private:
  std::unordered_map<std::string, std::size_t> positions_;
};

// The entry as it goes into destination: a shortcut is placed in that folder.
std::string pastedEntry(const std::string& entry, const Node& destination) {
  if (!isShortcutEntry(entry)) return entry;
  ShortcutFields fields = shortcutFields(entry);
  fields.folder = projectPath(destination);
  return makeShortcutEntry(fields);
}

// The question for an entry the destination already holds, or nothing when it holds none. The
// first equal entry decides which question: an equal placed shortcut asks about the shortcut,
// anything else about a file named by the text after the source entry's last "\".
std::optional<std::string> duplicateQuestion(const FirstPositions& destination, const std::string& source,
                                             const std::string& pasted) {
  const std::optional<std::size_t> pastedAt = destination.of(pasted);
  const std::optional<std::size_t> sourceAt = destination.of(source);
  if (!pastedAt && !sourceAt) return std::nullopt;
  if (isShortcutEntry(source) && pastedAt && (!sourceAt || *pastedAt <= *sourceAt)) {
    return "Ярлык " + quoted(shortcutFields(pasted).name) +
           " уже существует в этой папке. Пропустить этот ярлык и продолжить копирование?";
  }
  return "Файл " + quoted(fileNameOf(source)) +
         " уже существует в этой папке. Пропустить этот файл и продолжить копирование?";
}

}  // namespace

bool requireSelectedRows(Editor& editor) {
  if (!editor.selectedFolder()) {
    editor.ui().showError(std::string(kChooseFolderMessage));
    return false;
  }
  if (editor.selectedRows().empty()) {
    editor.ui().showError(std::string(kChooseItemMessage));
    return false;
  }
  return true;
}

void addChosenFiles(Editor& editor) {
  Node* folder = folderTakingFiles(editor);
  if (!folder) return;
  const std::vector<std::string> chosen = editor.ui().openFilesDialog();
  if (chosen.empty() || refuseUnencodable(editor, chosen)) return;
  editor.setModified();
  FirstPositions entries(folder->items);
  for (const std::string& path : chosen) {
    if (!entries.of(path)) {
      editor.appendEntry(*folder, path);
      entries.appended(path, folder->items.size() - 1);
      continue;
    }
    const std::string question = "Файл " + quoted(fileNameOf(path)) +
                                 " уже существует в этой папке. Пропустить этот файл и "
                                 "продолжить добавление?";
    if (!editor.ui().askYesNo(question, std::string(kConfirmationTitle))) break;
  }
  editor.rebuildFileList();
}

void deleteEntries(Editor& editor) {
  if (!requireSelectedRows(editor)) return;
  Node& folder = *editor.selectedFolder();
  const std::vector<std::size_t> selected = editor.selectedRows();
  std::string question(kDeleteSelectedQuestion);
  if (selected.size() == 1) {
    // The current row names the entry, as the list shows it; a list without a current row
    // names the one selected row.
    const std::size_t named = editor.currentRow().value_or(selected.front());
    question = "Удалить элемент " + displayText(folder.items.at(named)) + "?";
  }
  if (!editor.ui().askYesNo(question, std::string(kConfirmationTitle))) return;
  editor.removeEntries(folder, selected);
  editor.setModified();
  editor.emptyFileClipboard();
}

void copyEntries(Editor& editor) {
  if (!requireSelectedRows(editor)) return;
  FileClipboard& clipboard = editor.fileClipboard();
  clipboard.sourceFolder =
      std::to_string(editor.project().folderTree.absoluteIndex(*editor.selectedFolder()));
  clipboard.rows = clipboardRows(editor.selectedRows());
}

void pasteEntries(Editor& editor) {
  Node* destination = folderTakingFiles(editor);
  if (!destination) return;
  const FileClipboard& clipboard = editor.fileClipboard();
  if (clipboard.sourceFolder.empty() || clipboard.rows == ".") {
    editor.ui().showError(std::string(kNothingToPasteMessage));
    return;
  }
  // Every command that shifts folders or entries empties the clipboard, so what it names is
  // still there; search and at() fail loudly should that ever break.
  const Node& source = editor.project().folderAt(std::stoul(clipboard.sourceFolder));
  editor.setModified();
  FirstPositions destinationEntries(destination->items);
  for (const std::size_t position : clipboardPositions(clipboard.rows)) {
    // A copy: appending to the destination may move the source's entries when both are one.
    const std::string entry = source.items.at(position);
    std::string pasted = pastedEntry(entry, *destination);
    if (const auto question = duplicateQuestion(destinationEntries, entry, pasted)) {
      if (editor.ui().askYesNo(*question, std::string(kConfirmationTitle))) continue;
      break;
    }
    destinationEntries.appended(pasted, destination->items.size());
    editor.appendEntry(*destination, std::move(pasted));
  }
  editor.rebuildFileList();
}

void selectAllEntries(Editor& editor) { editor.selectAllRows(); }

}  // namespace qm::editor
