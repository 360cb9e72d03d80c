#pragma once
// The editor's project: the folder tree of the Files tab and the key tree of the Registry tab,
// each node carrying an ordered list of entries, plus the fifteen installation settings.
//
// Nodes are addressed by their absolute index, the position in a depth-first walk (parent before
// children, children in display order, root 0). Clipboards, pickers and file formats use it, so
// it is always computed from the tree itself and never cached.

#include <array>
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "editor/settings.h"

namespace qm::editor {

// Positions in the tree views' image list.
inline constexpr int kImageSelectedClosedFolder = 0;
inline constexpr int kImageFolder = 1;
inline constexpr int kImageOpenFolder = 2;
inline constexpr int kImageInstallRoot = 3;
inline constexpr int kImageComputer = 4;

inline constexpr std::string_view kInstallRootName = "Папка для установки";
inline constexpr std::string_view kDefaultCompanyFolder = "Моя компания";
inline constexpr std::string_view kDefaultProductFolder = "Мой продукт";
inline constexpr std::string_view kComputerName = "Компьютер";
inline constexpr std::array<std::string_view, 5> kRootKeyNames = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_CURRENT_CONFIG"};

struct Node {
  Node() = default;
  // Children point back at their parent, so a node never changes its address.
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;
  int image = kImageFolder;
  int selectedImage = kImageFolder;
  bool expanded = false;
  Node* parent = nullptr;
  // std::list keeps every node at a fixed address while siblings come and go, so parents,
  // selections and callers can hold plain pointers.
  std::list<Node> children;
  // The node's entries in display order; empty when the node has none.
  std::vector<std::string> items;
};

class Tree {
 public:
  Tree() = default;
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  // Moving hands the nodes over where they are; the selection stays valid.
  Tree(Tree&& other) noexcept;
  Tree& operator=(Tree&& other) noexcept;
  ~Tree();

  bool empty() const { return root_.empty(); }
  Node& root();
  const Node& root() const;

  // Empties the tree and gives it a new root. Nothing is selected afterwards.
  Node& resetToRoot(std::string_view name, int image);
  void clear();

  std::size_t nodeCount() const;
  // The node at an absolute index, or nullptr when the tree has fewer nodes.
  Node* nodeAt(std::size_t absoluteIndex);
  const Node* nodeAt(std::size_t absoluteIndex) const;
  std::size_t absoluteIndex(const Node& node) const;
  // The last node of the subtree below node (node itself when it has no children).
  const Node& lastDescendant(const Node& node) const;
  std::size_t descendantCount(const Node& node) const;

  // A new folder or key goes last among its siblings; a node created while reading a project
  // file goes first. The selected image defaults to the node's image.
  Node& addLastChild(Node& parent, std::string_view name, int image, int selectedImage);
  Node& addLastChild(Node& parent, std::string_view name, int image = kImageFolder);
  Node& addFirstChild(Node& parent, std::string_view name, int image, int selectedImage);

  // Removes node with everything below it, entries included. Removing the root empties the
  // tree. When the selection was inside the removed subtree, the root becomes selected.
  void remove(Node& node);

  Node* selected() { return selected_; }
  const Node* selected() const { return selected_; }
  void select(Node* node) { selected_ = node; }

  // Calls visit for every node in absolute-index order until it returns false. Iterative, so
  // a very deep tree (a hostile project file) cannot exhaust the stack.
  void walk(const std::function<bool(Node&)>& visit);
  void walk(const std::function<bool(const Node&)>& visit) const;

 private:
  // Zero or one element; a list so the root, like every other node, never moves.
  std::list<Node> root_;
  Node* selected_ = nullptr;
};

// Project path: the names from the root's child down to node, each followed by "\". The root's
// own path is empty.
std::string projectPath(const Node& node);

// The first child whose name is byte-equal to name / equal without regard to letter case.
Node* findChildExact(Node& parent, std::string_view name);
Node* findChildIgnoringCase(Node& parent, std::string_view name);

// --- Entries ---------------------------------------------------------------------------------

inline constexpr std::string_view kShortcutMarker = "?link?";
inline constexpr std::string_view kRegistryMarker = "?reg?";
inline constexpr std::string_view kStringType = "string";
inline constexpr std::string_view kDwordType = "dword";

// Appends an entry at the end of the node's item list.
void addEntry(Node& node, std::string_view entry);

bool isShortcutEntry(std::string_view entry);
bool isRegistryValueEntry(std::string_view entry);

struct ShortcutFields {
  std::string target;       // project path of the file the shortcut opens
  std::string name;         // file name of the shortcut, ends with ".lnk"
  std::string folder;       // project path of the folder the shortcut goes into
  std::string parameters;
  std::string description;
  bool operator==(const ShortcutFields&) const = default;
};

struct RegistryValueFields {
  std::string type;  // "string" or "dword"
  std::string name;
  std::string data;
  bool operator==(const RegistryValueFields&) const = default;
};

std::string makeShortcutEntry(const ShortcutFields& fields);
ShortcutFields shortcutFields(std::string_view entry);
std::string makeRegistryValueEntry(const RegistryValueFields& fields);
RegistryValueFields registryValueFields(std::string_view entry);

// What the file list shows for an entry: a file's name after the last "\", a shortcut's name.
std::string displayText(std::string_view entry);

// "Новый(N)" with the smallest N >= 0 that no existing name takes, without regard to case.
std::string newNumberedName(const std::vector<std::string>& existingNames);
std::vector<std::string> childNames(const Node& node);
// The names of the registry value entries of a key node.
std::vector<std::string> registryValueNames(const Node& keyNode);

// --- The project -----------------------------------------------------------------------------

class Project {
 public:
  Tree folderTree;
  Tree keyTree;
  InstallationSettings settings = InstallationSettings::defaults();

  // Builds a new project: the default folders, the five root keys, both roots selected and the
  // settings at their defaults. Whatever the trees held before is discarded.
  void resetToNew();

  // Folder node / key node at absolute index k. Throws std::out_of_range past the last node.
  Node& folderAt(std::size_t k);
  Node& keyAt(std::size_t k);
};

}  // namespace qm::editor
