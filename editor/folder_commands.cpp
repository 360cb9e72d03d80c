#include "editor/folder_commands.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/text.h"
#include "editor/entered_text.h"

namespace qm::editor {
namespace {

constexpr std::string_view kConfirmationTitle = "Подтверждение";
constexpr std::string_view kTokensOnlyAtRootMessage =
    "Переменные среды создаются в корневом каталоге";
// The system's own text, misspelling included.
constexpr std::string_view kFolderExistsMessage = "Такая папка уже сущетсвует";
constexpr std::string_view kRootRenameMessage = "Переименование этого элемента невозможно!";
constexpr std::string_view kRootDeleteMessage = "Удаление этой папки невозможно!";
constexpr std::string_view kRefusedCharacterMessage = "В названии недопустимый символ ";
constexpr std::string_view kRenameTitle = "Переименование";
constexpr std::string_view kRenamePrompt = "Введите новое имя папки";
constexpr std::string_view kBrowseTitle = "Выберите папку";
constexpr std::string_view kBrowseLabel = "Текущая папка";
constexpr std::string_view kFolderUnavailableMessage = "Выбранная директория недоступна";
constexpr std::string_view kFolderUnavailableTitle = "Упаковка";
constexpr std::string_view kFolderUnreadableMessage = "Не удалось прочитать содержимое папки ";

// Characters Windows refuses in a file or folder name.
constexpr std::string_view kRefusedNameCharacters = "\"*/:<>?\\|";

std::string folderNameOf(const std::string& path) {
  const std::size_t lastSeparator = path.rfind('\\');
  return lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
}

// The names of the fields whose text the folder commands take, for the refusal of text that
// code page 1251 cannot hold: the input box of a rename, and the folder browser of an import
// (the path of the folder and of everything in it).
constexpr std::string_view kFolderNameField = "Имя папки";
constexpr std::string_view kImportedFolderField = "Добавляемая папка";

// The name for a new folder under parent: name itself, or for a new ordinary folder the first
// of "Новая папка", "Новая папка1", ... that is free. Every pass over the children moves the
// candidate on at each equal name, and passes repeat until one finds none equal. Nothing (after
// telling the user) when a token is there already.
std::optional<std::string> freeFolderName(Editor& editor, const Node& parent,
                                          std::string_view name) {
  const bool isToken =
      text::firstCharacters(name, text::characterCount(kNewFolderName)) != kNewFolderName;
  std::string candidate(name);
  unsigned long number = 0;
  bool matched = true;
  while (matched) {
    matched = false;
    for (const Node& child : parent.children) {
      if (!text::equalsIgnoreCase(child.name, candidate)) continue;
      if (isToken) {
        editor.ui().showError(std::string(kFolderExistsMessage));
        return std::nullopt;
      }
      candidate = std::string(kNewFolderName) + std::to_string(++number);
      matched = true;
    }
  }
  return candidate;
}

// One folder being imported: its path on disk, its node and the listing still to go through.
struct ImportLevel {
  std::string path;
  Node* node;
  std::vector<platform::FolderEntry> entries;
  std::size_t next = 0;
};

// A new node for the folder at path below parent, with its listing; nothing (after telling the
// user) when the name is taken or the folder cannot be listed.
std::optional<ImportLevel> importFolder(Editor& editor, platform::System& system,
                                        const std::string& path, Node& parent) {
  if (refuseUnencodableText(editor.ui(), kImportedFolderField, path)) return std::nullopt;
  const std::string name = folderNameOf(path);
  if (findChildIgnoringCase(parent, name)) {
    editor.ui().showError(std::string(kFolderExistsMessage));
    return std::nullopt;
  }
  Node& created = editor.project().folderTree.addLastChild(parent, name, kImageFolder,
                                                           kImageSelectedClosedFolder);
  editor.setModified();
  editor.emptyFileClipboard();
  auto listing = system.listFolder(path);
  if (!listing) {
    // An unreadable folder must not pass for an empty one: its files would be missing from the
    // package without a word.
    editor.ui().showError(std::string(kFolderUnreadableMessage) + path);
    return std::nullopt;
  }
  return ImportLevel{path, &created, std::move(*listing)};
}

// Files taken from a read-only folder tree are made writable on disk, with every other
// attribute cleared, before they are used.
void clearReadOnly(platform::System& system, const std::string& path) {
  const auto attributes = system.attributes(path);
  if (attributes && attributes->readOnly) system.setAttributes(path, platform::FileAttributes{});
}

// The path with the folder named by folderNames (the names from the root's child down, compared
// as the rename compares names) renamed to newName, or nothing when the path does not lie in
// that folder. Whole parts between "\" are compared. A path to a file ends with the file's
// name, which is never one of the folders; a folder path may end with or without "\".
std::optional<std::string> pathWithFolderRenamed(std::string_view path,
                                                 const std::vector<std::string>& folderNames,
                                                 std::string_view newName, bool pathIsFolder) {
  std::size_t partStart = 0;
  std::size_t renamedStart = 0;
  std::size_t renamedEnd = 0;
  for (const std::string& folderName : folderNames) {
    if (partStart > path.size()) return std::nullopt;
    std::size_t partEnd = path.find('\\', partStart);
    if (partEnd == std::string_view::npos) {
      if (!pathIsFolder) return std::nullopt;
      partEnd = path.size();
    }
    if (!text::equalsIgnoreCase(path.substr(partStart, partEnd - partStart), folderName)) {
      return std::nullopt;
    }
    renamedStart = partStart;
    renamedEnd = partEnd;
    partStart = partEnd + 1;
  }
  std::string renamed(path.substr(0, renamedStart));
  renamed += newName;
  renamed += path.substr(renamedEnd);
  return renamed;
}

// A shortcut names the file it opens and the folder it goes into by their project paths; when a
// folder on those paths is renamed they follow it, or the next save would place the shortcut in
// a re-created folder of the old name, pointing at a file that is no longer there.
void moveShortcutsWithRenamedFolder(Tree& folderTree, const Node& folder,
                                    std::string_view newName) {
  std::vector<std::string> folderNames;
  for (const Node* current = &folder; current->parent; current = current->parent) {
    folderNames.insert(folderNames.begin(), current->name);
  }
  folderTree.walk([&](Node& node) {
    for (std::string& entry : node.items) {
      if (!isShortcutEntry(entry)) continue;
      ShortcutFields fields = shortcutFields(entry);
      const auto target = pathWithFolderRenamed(fields.target, folderNames, newName, false);
      const auto placement = pathWithFolderRenamed(fields.folder, folderNames, newName, true);
      if (!target && !placement) continue;
      if (target) fields.target = *target;
      if (placement) fields.folder = *placement;
      entry = makeShortcutEntry(fields);
    }
    return true;
  });
}

}  // namespace

// --- New folder or token ---------------------------------------------------------------------

void newFolder(Editor& editor, std::string_view name) {
  Node* selected = editor.selectedFolder();
  if (!selected) return;
  if (selected->parent && !text::equalsIgnoreCase(name, kNewFolderName)) {
    editor.ui().showError(std::string(kTokensOnlyAtRootMessage));
    return;
  }
  const auto folderName = freeFolderName(editor, *selected, name);
  if (!folderName) return;
  Node& created =
      editor.project().folderTree.addLastChild(*selected, *folderName, kImageFolder, kImageFolder);
  editor.setModified();
  editor.emptyFileClipboard();
  editor.selectFolder(&created);
}

void addNewFolder(Editor& editor) { newFolder(editor, kNewFolderName); }

void folderTokenClick(Editor& editor, std::size_t item) {
  newFolder(editor, kFolderTokenItems.at(item).token);
}

// --- Rename and delete -----------------------------------------------------------------------

void renameSelectedFolder(Editor& editor) {
  Node* folder = editor.selectedFolder();
  if (!folder) return;
  if (!folder->parent) {
    editor.ui().showError(std::string(kRootRenameMessage));
    return;
  }
  const std::string answer =
      editor.ui().inputBox(std::string(kRenameTitle), std::string(kRenamePrompt), folder->name);
  if (answer.empty() || answer == folder->name) return;
  const std::size_t refused = answer.find_first_of(kRefusedNameCharacters);
  if (refused != std::string::npos) {
    editor.ui().showError(std::string(kRefusedCharacterMessage) + answer[refused]);
    return;
  }
  if (refuseUnencodableText(editor.ui(), kFolderNameField, answer)) return;
  // The folder itself takes part, so a change of letter case alone is refused as well.
  if (findChildIgnoringCase(*folder->parent, answer)) {
    editor.ui().showError(std::string(kFolderExistsMessage));
    return;
  }
  moveShortcutsWithRenamedFolder(editor.project().folderTree, *folder, answer);
  folder->name = answer;
  editor.setModified();
}

void deleteSelectedFolder(Editor& editor) {
  Node* folder = editor.selectedFolder();
  if (!folder) return;
  if (!folder->parent) {
    editor.ui().showError(std::string(kRootDeleteMessage));
    return;
  }
  if (!editor.ui().askYesNo("Удалить папку " + folder->name + "?",
                            std::string(kConfirmationTitle))) {
    return;
  }
  Tree& tree = editor.project().folderTree;
  tree.remove(*folder);
  editor.selectFolder(&tree.root());
  editor.setModified();
  editor.emptyFileClipboard();
}

// --- Import from disk ------------------------------------------------------------------------

void addFolderFromDisk(Editor& editor, platform::System& system) {
  const auto path =
      editor.ui().browseForFolder(std::string(kBrowseTitle), std::string(kBrowseLabel));
  if (!path || path->empty()) return;
  if (!system.folderExists(*path)) {
    editor.ui().showErrorTitled(std::string(kFolderUnavailableMessage),
                                std::string(kFolderUnavailableTitle));
    return;
  }
  Node* selected = editor.selectedFolder();
  if (!selected) return;
  addDiskFolder(editor, system, *path, *selected);
  editor.emptyFileClipboard();
}

bool addDiskFolder(Editor& editor, platform::System& system, const std::string& path, Node& node) {
  auto top = importFolder(editor, system, path, node);
  if (!top) return false;
  // The levels still open, deepest last: a loop instead of recursion, so however deep the
  // folders on disk go, the call stack does not.
  std::vector<ImportLevel> open;
  open.push_back(std::move(*top));
  while (!open.empty()) {
    ImportLevel& level = open.back();
    if (level.next == level.entries.size()) {
      open.pop_back();
      continue;
    }
    const platform::FolderEntry& entry = level.entries[level.next++];
    const std::string fullPath = level.path + "\\" + entry.name;
    if (refuseUnencodableText(editor.ui(), kImportedFolderField, fullPath)) return false;
    clearReadOnly(system, fullPath);
    if (!entry.isFolder) {
      editor.appendEntry(*level.node, fullPath);
      continue;
    }
    auto below = importFolder(editor, system, fullPath, *level.node);
    if (!below) return false;
    open.push_back(std::move(*below));  // level is not used past this point
  }
  return true;
}

// --- Expand and collapse ---------------------------------------------------------------------

void folderExpanded(Node& node) {
  node.expanded = true;
  if (!node.parent) return;
  node.image = kImageOpenFolder;
  node.selectedImage = kImageOpenFolder;
}

void folderCollapsed(Node& node) {
  node.expanded = false;
  if (!node.parent) return;
  node.image = kImageFolder;
  node.selectedImage = kImageFolder;
}

}  // namespace qm::editor
