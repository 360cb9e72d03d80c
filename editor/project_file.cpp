#include "editor/project_file.h"

#include <functional>
#include <optional>
#include <unordered_map>

#include "base/text.h"

// The file is four sections in a fixed order, each line ended by CR LF:
//
//   [version]=Quillmaker 1.2.2
//   [installinfo]
//   [1]=...  to  [15]=...        settings; a multi-line setting continues on the next lines
//   [filesinfo]
//   [Name]=<placement path>      one pair per entry of the folder tree
//   [Path]=<entry>
//   [reginfo]
//   [Key]=<key path>             one pair per entry of the key tree
//   [Value]=<entry>
//
// The reader's rules are part of the format, so that files of every earlier version load as they
// always did: section keywords and tags are matched exactly, empty lines inside the settings
// are dropped (except inside the licence and the description, settings 5 and 6, where only the
// one empty line the writer adds after a text that ends with a line break goes, so a text keeps
// its paragraphs and the file its bytes across save and open), a folder or key met while
// reading becomes the first child of its parent (so siblings come back in reverse order), and
// the last part of a placement path is ignored.
//
// Damaged files. Beyond the header nothing is checked, and none of this may crash, hang or
// use memory out of proportion to the file. Decisions for what a well-formed file never holds:
//  - The end of the file ends whatever section is being read. (Reading on past the end would
//    give empty lines forever in the settings section.)
//  - A line before the first setting tag continues no setting and is skipped.
//  - After setting 15 no further tag is looked for: "[16]=" and the like continue setting 15,
//    as any extra line continues the setting read last.
//  - A name or key line at the end of the file, without its path or value line, adds no entry;
//    the folders or keys its path named stay (empty ones vanish at the next save anyway).
//  - A placement or key path without "\" names the root, which never holds entries: its entry
//    is dropped. (Nothing would show or save it.)
//  - A line too short for its tag leaves an empty rest; a line of the wrong kind where a path
//    or value line belongs is taken as that line, tag characters and all.
// Each line is looked at once and every node or entry made comes from text of the file, so time
// and memory grow in step with the file's size; trees of any depth are walked without recursion.

namespace qm::editor {
namespace {

constexpr std::string_view kCurrentHeader = "[version]=Quillmaker 1.2.2";
constexpr std::string_view kOlderHeader = "[version]=Quillmaker 1.2";
constexpr std::string_view kSettingsSection = "[installinfo]";
constexpr std::string_view kFilesSection = "[filesinfo]";
constexpr std::string_view kRegistrySection = "[reginfo]";
constexpr std::string_view kNameTag = "[Name]=";
constexpr std::string_view kPathTag = "[Path]=";
constexpr std::string_view kKeyTag = "[Key]=";
constexpr std::string_view kValueTag = "[Value]=";
constexpr std::string_view kLineEnd = "\r\n";

std::string settingTag(Setting setting) {
  std::string tag = "[";
  tag += std::to_string(package::settingNumber(setting));
  tag += "]=";
  return tag;
}

// --- Writing ---------------------------------------------------------------------------------

void writeLine(std::string& out, std::string_view first, std::string_view second = {}) {
  out += first;
  out += second;
  out += kLineEnd;
}

std::string fileNameOf(std::string_view fileEntry) {
  const std::size_t lastSeparator = fileEntry.rfind('\\');
  return std::string(lastSeparator == std::string_view::npos ? fileEntry
                                                             : fileEntry.substr(lastSeparator + 1));
}

// A shortcut is placed by its own folder field, which may name another folder than the one
// holding it; a file goes into the folder that holds it.
std::string placementPath(const std::string& folderPath, const std::string& entry) {
  if (!isShortcutEntry(entry)) return folderPath + fileNameOf(entry);
  ShortcutFields fields = shortcutFields(entry);
  std::string path = std::move(fields.folder);
  if (!path.ends_with('\\')) path += '\\';
  return path + fields.name;
}

void writeSettings(const InstallationSettings& settings, std::string& out) {
  for (const Setting setting : package::kAllSettings) {
    writeLine(out, settingTag(setting), settings[setting]);
  }
}

// The root holds no entries and is never written.
void forEachNodeWithEntries(const Tree& tree, const std::function<void(const Node&)>& write) {
  tree.walk([&write](const Node& node) {
    if (node.parent && !node.items.empty()) write(node);
    return true;
  });
}

void writeFiles(const Tree& folderTree, std::string& out) {
  forEachNodeWithEntries(folderTree, [&out](const Node& folder) {
    const std::string folderPath = projectPath(folder);
    for (const std::string& entry : folder.items) {
      writeLine(out, kNameTag, placementPath(folderPath, entry));
      writeLine(out, kPathTag, entry);
    }
  });
}

void writeRegistry(const Tree& keyTree, std::string& out) {
  forEachNodeWithEntries(keyTree, [&out](const Node& key) {
    const std::string keyPath = projectPath(key);
    for (const std::string& entry : key.items) {
      writeLine(out, kKeyTag, keyPath);
      writeLine(out, kValueTag, entry);
    }
  });
}

// --- Reading ---------------------------------------------------------------------------------

// Lines end at CR LF; a lone LF is taken as a line end too. A last line without an end counts.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest_(text) {}

  std::optional<std::string_view> next() {
    if (rest_.empty()) return std::nullopt;
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view rest_;
};

std::string_view withoutTag(std::string_view line, std::size_t tagLength) {
  return text::dropCharacters(line, tagLength);
}

// Finds a child by its exact name, or creates it as its parent's first child. A parent with
// many children gets an index of them by name, so a folder with thousands of subfolders still
// loads fast; short child lists are scanned. Either way the first child of a name in display
// order is the one found, and only this reader adds children while the index lives.
class ChildFinder {
 public:
  explicit ChildFinder(Tree& tree) : tree_(tree) {}

  Node& findOrCreate(Node& parent, std::string_view name) {
    if (Node* found = find(parent, name)) return *found;
    Node& created = tree_.addFirstChild(parent, name, kImageFolder, kImageSelectedClosedFolder);
    if (auto indexed = childrenByName_.find(&parent); indexed != childrenByName_.end()) {
      indexed->second.emplace(std::string(name), &created);
    }
    return created;
  }

  // Every part of the path before a "\" is a node; what follows the last "\" is ignored.
  Node& walk(std::string_view path) {
    Node* current = &tree_.root();
    for (std::size_t separator = path.find('\\'); separator != std::string_view::npos;
         separator = path.find('\\')) {
      current = &findOrCreate(*current, path.substr(0, separator));
      path.remove_prefix(separator + 1);
    }
    return *current;
  }

 private:
  static constexpr std::size_t kChildrenWorthAnIndex = 32;
  using NameIndex = std::unordered_map<std::string, Node*>;

  Node* find(Node& parent, std::string_view name) {
    auto indexed = childrenByName_.find(&parent);
    if (indexed == childrenByName_.end()) {
      if (parent.children.size() < kChildrenWorthAnIndex) return findChildExact(parent, name);
      indexed = childrenByName_.emplace(&parent, NameIndex()).first;
      for (Node& child : parent.children) indexed->second.try_emplace(child.name, &child);
    }
    const auto found = indexed->second.find(std::string(name));
    return found == indexed->second.end() ? nullptr : found->second;
  }

  Tree& tree_;
  std::unordered_map<const Node*, NameIndex> childrenByName_;
};

// The empty lines met inside the licence or the description. They belong to the text once
// another line of it follows; those before the next tag or the end of the settings are the
// writer's: it adds one empty line after a text that ends with a line break, and every other one
// is the text's own.
class HeldEmptyLines {
 public:
  void hold() { ++count_; }
  void releaseInto(std::string& text) {
    for (; count_ > 0; --count_) text += kLineEnd;
  }
  // The text has ended: the last empty line is the writer's.
  void releaseAllButTheLastInto(std::string& text) {
    if (count_ > 0) --count_;
    releaseInto(text);
  }

 private:
  std::size_t count_ = 0;
};

void readSettings(LineReader& lines, InstallationSettings& settings) {
  // Settings are looked for in their order, each tag anywhere in its line; the one read last,
  // none before the first, takes the lines that are no tag. Empty lines are dropped, except
  // inside the two multi-line texts, which keep the author's paragraphs.
  std::optional<Setting> lastRead;
  HeldEmptyLines heldEmptyLines;
  const auto endLastRead = [&] {
    if (lastRead) heldEmptyLines.releaseAllButTheLastInto(settings[*lastRead]);
  };
  int nextNumber = 1;
  while (const auto line = lines.next()) {
    if (*line == kFilesSection) break;
    if (line->empty()) {
      if (lastRead && package::isMultiLine(*lastRead)) heldEmptyLines.hold();
      continue;
    }
    const std::optional<Setting> next = package::settingNumbered(nextNumber);
    if (next && line->find(settingTag(*next)) != std::string_view::npos) {
      endLastRead();
      lastRead = next;
      ++nextNumber;
      settings[*lastRead] = std::string(line->substr(line->find('=') + 1));
      if (package::isMultiLine(*lastRead)) settings[*lastRead] += kLineEnd;
    } else if (lastRead) {
      heldEmptyLines.releaseInto(settings[*lastRead]);
      settings[*lastRead] += *line;
      settings[*lastRead] += kLineEnd;
    }
  }
  endLastRead();
}

void readFiles(LineReader& lines, Tree& folderTree) {
  ChildFinder folders(folderTree);
  while (const auto nameLine = lines.next()) {
    if (nameLine->empty() || *nameLine == kRegistrySection) return;
    Node& folder = folders.walk(withoutTag(*nameLine, kNameTag.size()));
    const auto pathLine = lines.next();
    if (!pathLine) return;
    if (folder.parent) addEntry(folder, withoutTag(*pathLine, kPathTag.size()));
  }
}

void readRegistry(LineReader& lines, Tree& keyTree) {
  ChildFinder keys(keyTree);
  while (const auto keyLine = lines.next()) {
    if (keyLine->empty()) return;
    Node& key = keys.walk(withoutTag(*keyLine, kKeyTag.size()));
    const auto valueLine = lines.next();
    if (!valueLine) return;
    if (key.parent) addEntry(key, withoutTag(*valueLine, kValueTag.size()));
  }
}

}  // namespace

std::string writeProjectFile(const Project& project) {
  std::string out;
  writeLine(out, kCurrentHeader);
  writeLine(out, kSettingsSection);
  writeSettings(project.settings, out);
  writeLine(out, kFilesSection);
  writeFiles(project.folderTree, out);
  writeLine(out, kRegistrySection);
  writeRegistry(project.keyTree, out);
  return text::toCp1251(out);
}

bool hasAcceptedHeader(std::string_view fileBytes) {
  const auto firstLine = LineReader(fileBytes).next();
  return firstLine && (*firstLine == kCurrentHeader || *firstLine == kOlderHeader);
}

std::string compressionSettingOf(std::string_view fileBytes) {
  const std::string text = text::fromCp1251(fileBytes);
  LineReader lines(text);
  lines.next();  // the header
  lines.next();  // "[installinfo]"
  InstallationSettings settings;
  readSettings(lines, settings);
  return settings[Setting::Compression];
}

void readProjectFile(std::string_view fileBytes, Project& project) {
  const std::string text = text::fromCp1251(fileBytes);
  LineReader lines(text);
  project.folderTree.resetToRoot(kInstallRootName, kImageInstallRoot);
  lines.next();  // the header, checked by the caller
  lines.next();  // "[installinfo]", whatever it holds
  readSettings(lines, project.settings);
  readFiles(lines, project.folderTree);
  readRegistry(lines, project.keyTree);
}

}  // namespace qm::editor
