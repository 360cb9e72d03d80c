/*
 * Keeps a project in memory as trees of named nodes and converts the strings hung on those nodes
 * to and from separate fields. Each node owns its children in a std::list, so parent pointers and
 * the selection stay good while siblings are added, removed or handed to another tree. Counting
 * and index lookups go through one walk with its own stack, and destruction uses a pending list,
 * so depth costs heap memory and not call stack. A tree has no root until resetToRoot runs, which
 * Project::resetToNew does for both trees before adding the default nodes and selecting the roots.
 */
#include "editor/project_model.h"

#include <stdexcept>
#include <utility>

#include "base/text.h"

namespace qm::editor {
namespace {

// Destroys nodes without recursion: each node's children are moved to the end of the pending
// list before the node itself goes, so the depth of a tree never reaches the call stack.
void destroyIteratively(std::list<Node>& nodes) {
  std::list<Node> pending;
  // Takes the nodes over from the caller, whose list is therefore empty on return; clear() relies
  // on this.
  pending.splice(pending.end(), nodes);
  while (!pending.empty()) {
    Node& first = pending.front();
    pending.splice(pending.end(), first.children);
    pending.pop_front();
  }
}

// Visits parents before children, with one pair of iterators on the stack for each level still
// open. A root with children A and B, where A has a child A1, is visited as root, A, A1, B, which
// gives the indexes 0 to 3. NodeType lets the const and non-const walks share the code.
template <typename NodeType, typename Visit>
void walkFrom(NodeType& root, const Visit& visit) {
  using Iterator = decltype(root.children.begin());
  if (!visit(root)) return;
  std::vector<std::pair<Iterator, Iterator>> pending;
  pending.emplace_back(root.children.begin(), root.children.end());
  while (!pending.empty()) {
    auto& [next, end] = pending.back();
    if (next == end) {
      pending.pop_back();
      continue;
    }
    NodeType& node = *next;
    // Must come before the emplace_back below: growing the vector can move its elements and leave
    // the references next and end dangling.
    ++next;
    if (!visit(node)) return;
    // The children are read only after the visit, so visit must not remove the node it was given.
    if (!node.children.empty()) pending.emplace_back(node.children.begin(), node.children.end());
  }
}

// Sets what the caller chooses; expanded, children and items keep the defaults of a fresh Node.
Node& initialise(Node& node, Node* parent, std::string_view name, int image, int selectedImage) {
  node.name = name;
  node.image = image;
  node.selectedImage = selectedImage;
  node.parent = parent;
  return node;
}

// Climbs the parent chain, so the cost is the depth of the candidate. The top counts as inside its
// own subtree, and a null candidate, meaning no selection, is inside nothing.
bool isInside(const Node* candidate, const Node& subtreeTop) {
  for (const Node* node = candidate; node; node = node->parent) {
    if (node == &subtreeTop) return true;
  }
  return false;
}

// The text of field number `field` (1-based): what stands between the field-th marker and the
// next one, counted from the first marker. A field whose closing marker is missing runs to the
// end of the entry; a field past the end is empty. Such entries come only from edited files.
std::string entryField(std::string_view entry, std::string_view marker, int field) {
  // For "?link?a?link?b?link?" and field 2, the first marker is at 0 and the loop moves on to the
  // one at 7. The text then starts at 13, the next marker is at 14, and the result is "b".
  std::size_t start = entry.find(marker);
  for (int i = 1; i < field && start != std::string_view::npos; ++i) {
    start = entry.find(marker, start + marker.size());
  }
  if (start == std::string_view::npos) return {};
  start += marker.size();
  const std::size_t end = entry.find(marker, start);
  return std::string(entry.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace

// --- Tree ------------------------------------------------------------------------------------

Tree::Tree(Tree&& other) noexcept : selected_(other.selected_) {
  root_.splice(root_.end(), other.root_);
  other.selected_ = nullptr;
}

Tree& Tree::operator=(Tree&& other) noexcept {
  // Without this check, assigning a tree to itself would destroy its nodes in clear().
  if (this == &other) return *this;
  clear();
  root_.splice(root_.end(), other.root_);
  selected_ = other.selected_;
  other.selected_ = nullptr;
  return *this;
}

Tree::~Tree() { destroyIteratively(root_); }

Node& Tree::root() {
  if (root_.empty()) throw std::logic_error("the tree has no root");
  return root_.front();
}

// The cast changes nothing, since the non-const version only reads the list.
const Node& Tree::root() const { return const_cast<Tree*>(this)->root(); }

void Tree::clear() {
  selected_ = nullptr;
  destroyIteratively(root_);
}

Node& Tree::resetToRoot(std::string_view name, int image) {
  clear();
  // clear() has just emptied the list, so it holds exactly one node after this.
  return initialise(root_.emplace_back(), nullptr, name, image, image);
}

void Tree::walk(const std::function<bool(Node&)>& visit) {
  if (!root_.empty()) walkFrom(root_.front(), visit);
}

void Tree::walk(const std::function<bool(const Node&)>& visit) const {
  if (!root_.empty()) walkFrom(root_.front(), visit);
}

std::size_t Tree::nodeCount() const {
  std::size_t count = 0;
  walk([&count](const Node&) {
    ++count;
    return true;
  });
  return count;
}

Node* Tree::nodeAt(std::size_t absoluteIndex) {
  Node* found = nullptr;
  std::size_t index = 0;
  walk([&](Node& node) {
    // Compares the old value and then counts on, so index 0 is the root and the walk stops as soon
    // as the node is found.
    if (index++ != absoluteIndex) return true;
    found = &node;
    return false;
  });
  return found;
}

const Node* Tree::nodeAt(std::size_t absoluteIndex) const {
  return const_cast<Tree*>(this)->nodeAt(absoluteIndex);
}

std::size_t Tree::absoluteIndex(const Node& target) const {
  std::size_t index = 0;
  bool found = false;
  walk([&](const Node& node) {
    // Nodes are told apart by address, since names may repeat.
    if (&node == &target) {
      found = true;
      return false;
    }
    ++index;
    return true;
  });
  if (!found) throw std::logic_error("the node does not belong to this tree");
  return index;
}

const Node& Tree::lastDescendant(const Node& node) const {
  const Node* last = &node;
  while (!last->children.empty()) last = &last->children.back();
  return *last;
}

std::size_t Tree::descendantCount(const Node& node) const {
  // A subtree takes up consecutive indexes in the walk, so the distance to its last node is the
  // count: a node at 3 whose last descendant is at 7 has 4 descendants.
  return absoluteIndex(lastDescendant(node)) - absoluteIndex(node);
}

Node& Tree::addLastChild(Node& parent, std::string_view name, int image, int selectedImage) {
  return initialise(parent.children.emplace_back(), &parent, name, image, selectedImage);
}

Node& Tree::addLastChild(Node& parent, std::string_view name, int image) {
  return addLastChild(parent, name, image, image);
}

Node& Tree::addFirstChild(Node& parent, std::string_view name, int image, int selectedImage) {
  return initialise(parent.children.emplace_front(), &parent, name, image, selectedImage);
}

void Tree::remove(Node& node) {
  if (!node.parent) {
    clear();
    return;
  }
  // Has to happen before the nodes are destroyed, because isInside follows parent pointers upwards
  // from the selected node.
  if (isInside(selected_, node)) selected_ = &root();
  std::list<Node>& siblings = node.parent->children;
  for (auto position = siblings.begin(); position != siblings.end(); ++position) {
    if (&*position != &node) continue;
    std::list<Node> removed;
    // Moves just this node into a list of its own, so that its subtree can be destroyed without
    // recursion.
    removed.splice(removed.end(), siblings, position);
    destroyIteratively(removed);
    return;
  }
}

// --- Paths and names -------------------------------------------------------------------------

std::string projectPath(const Node& node) {
  std::vector<const Node*> chain;
  // Stops at the node without a parent, which keeps the root's name out of the path. The names are
  // gathered from the bottom up and therefore joined in reverse.
  for (const Node* current = &node; current->parent; current = current->parent) {
    chain.push_back(current);
  }
  std::string path;
  for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
    path += (*step)->name;
    path += '\\';
  }
  return path;
}

Node* findChildExact(Node& parent, std::string_view name) {
  for (Node& child : parent.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

Node* findChildIgnoringCase(Node& parent, std::string_view name) {
  for (Node& child : parent.children) {
    if (text::equalsIgnoreCase(child.name, name)) return &child;
  }
  return nullptr;
}

std::vector<std::string> childNames(const Node& node) {
  std::vector<std::string> names;
  names.reserve(node.children.size());
  for (const Node& child : node.children) names.push_back(child.name);
  return names;
}

std::vector<std::string> registryValueNames(const Node& keyNode) {
  std::vector<std::string> names;
  for (const std::string& entry : keyNode.items) {
    if (isRegistryValueEntry(entry)) names.push_back(registryValueFields(entry).name);
  }
  return names;
}

std::string newNumberedName(const std::vector<std::string>& existingNames) {
  // Scan after scan, as long as a scan finds the current candidate taken: the result is the
  // smallest number that no name takes, whatever order the names come in.
  unsigned long number = 0;
  // Captures number by reference, so each call builds the name for the current number. With
  // "Новый(1)" and "Новый(0)" taken, the first scan ends at 1, the second at 2, and the third
  // finds no match.
  auto candidate = [&number] { return "Новый(" + std::to_string(number) + ")"; };
  bool matched = true;
  while (matched) {
    matched = false;
    for (const std::string& name : existingNames) {
      if (text::equalsIgnoreCase(name, candidate())) {
        ++number;
        matched = true;
      }
    }
  }
  return candidate();
}

// --- Entries ---------------------------------------------------------------------------------

void addEntry(Node& node, std::string_view entry) { node.items.emplace_back(entry); }

bool isShortcutEntry(std::string_view entry) { return entry.starts_with(kShortcutMarker); }

bool isRegistryValueEntry(std::string_view entry) { return entry.starts_with(kRegistryMarker); }

std::string makeShortcutEntry(const ShortcutFields& fields) {
  std::string entry(kShortcutMarker);
  // The order here must match the field numbers in shortcutFields. A marker stands before the
  // first field and after each one, so an empty field shows as two markers in a row and reads back
  // as empty.
  for (const std::string* field : {&fields.target, &fields.name, &fields.folder,
                                   &fields.parameters, &fields.description}) {
    entry += *field;
    entry += kShortcutMarker;
  }
  return entry;
}

ShortcutFields shortcutFields(std::string_view entry) {
  return {entryField(entry, kShortcutMarker, 1), entryField(entry, kShortcutMarker, 2),
          entryField(entry, kShortcutMarker, 3), entryField(entry, kShortcutMarker, 4),
          entryField(entry, kShortcutMarker, 5)};
}

std::string makeRegistryValueEntry(const RegistryValueFields& fields) {
  std::string entry(kRegistryMarker);
  // Same layout as a shortcut entry, with its own marker; registryValueFields reads the fields
  // back by this order.
  for (const std::string* field : {&fields.type, &fields.name, &fields.data}) {
    entry += *field;
    entry += kRegistryMarker;
  }
  return entry;
}

RegistryValueFields registryValueFields(std::string_view entry) {
  return {entryField(entry, kRegistryMarker, 1), entryField(entry, kRegistryMarker, 2),
          entryField(entry, kRegistryMarker, 3)};
}

std::string displayText(std::string_view entry) {
  if (isShortcutEntry(entry)) return entryField(entry, kShortcutMarker, 2);
  const std::size_t lastSeparator = entry.rfind('\\');
  return std::string(lastSeparator == std::string_view::npos ? entry
                                                             : entry.substr(lastSeparator + 1));
}

// --- Project ---------------------------------------------------------------------------------

void Project::resetToNew() {
  Node& installRoot = folderTree.resetToRoot(kInstallRootName, kImageInstallRoot);
  Node& company = folderTree.addLastChild(installRoot, kDefaultCompanyFolder);
  folderTree.addLastChild(company, kDefaultProductFolder);

  Node& computer = keyTree.resetToRoot(kComputerName, kImageComputer);
  // readProjectFile does not reset the key tree, so key paths in a file find these nodes by their
  // exact names.
  for (std::string_view rootKey : kRootKeyNames) keyTree.addLastChild(computer, rootKey);

  // Selecting comes after the resets, since resetToRoot clears the selection.
  folderTree.select(&installRoot);
  keyTree.select(&computer);
  settings = InstallationSettings::defaults();
}

namespace {
// Index 0 is the root, so a tree of three nodes accepts 0 to 2 and throws for 3; an empty tree
// throws for every index.
Node& nodeOrThrow(Tree& tree, std::size_t k, const char* treeName) {
  Node* node = tree.nodeAt(k);
  if (!node) {
    throw std::out_of_range(std::string("no node ") + std::to_string(k) + " in the " + treeName);
  }
  return *node;
}
}  // namespace

Node& Project::folderAt(std::size_t k) { return nodeOrThrow(folderTree, k, "folder tree"); }

Node& Project::keyAt(std::size_t k) { return nodeOrThrow(keyTree, k, "key tree"); }

}  // namespace qm::editor
