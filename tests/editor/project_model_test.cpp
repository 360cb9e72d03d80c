/*
 * Checks the model behind a project: a folder tree and a key tree, each with a selection, plus the
 * settings and the text entries that hang on nodes. Tests on the NewProject fixture start from a
 * freshly reset project, change a tree by adding, selecting or removing nodes, and read the result
 * back through absolute indexes or through outline, which flattens a tree into lines. The
 * remaining tests build their own project or none: they cover very deep trees, moving a project,
 * packing fields into entry strings and splitting them again, and choosing a free numbered name.
 */
#include "editor/project_model.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qm::editor {
namespace {

// One line per node in absolute-index order: depth shown by indentation, then the name, the
// image and the entries, so a wrong order, parent, image or entry list shows in one comparison.
std::vector<std::string> outline(const Tree& tree) {
  std::vector<std::string> lines;
  tree.walk([&lines](const Node& node) {
    std::string line;
    // The root has no parent and so gets no indentation; a node with two ancestors, such as "Мой
    // продукт", gets four spaces.
    for (const Node* up = node.parent; up; up = up->parent) line += "  ";
    line += node.name + " #" + std::to_string(node.image);
    for (const std::string& entry : node.items) line += " [" + entry + "]";
    lines.push_back(line);
    // Returning true lets the walk go on to the next node, so the outline covers the whole tree.
    return true;
  });
  return lines;
}

// Absolute indexes count nodes from the root at 0, parents before their children. company() and
// product() look up indexes 1 and 2 afresh on each call, so they name those folders only until a
// test inserts a node before them or removes one of them. Keep a reference if the node is needed
// after such a change.
class NewProject : public ::testing::Test {
 protected:
  void SetUp() override { project.resetToNew(); }

  Node& root() { return project.folderTree.root(); }
  Node& company() { return project.folderAt(1); }
  Node& product() { return project.folderAt(2); }
  std::size_t indexOf(const Node& node) { return project.folderTree.absoluteIndex(node); }

  Project project;
};

TEST_F(NewProject, HoldsTheDefaultFoldersAndTheFiveRootKeysWithBothRootsSelected) {
  EXPECT_EQ(outline(project.folderTree),
            (std::vector<std::string>{"Папка для установки #3", "  Моя компания #1",
                                      "    Мой продукт #1"}));
  EXPECT_EQ(outline(project.keyTree),
            (std::vector<std::string>{"Компьютер #4", "  HKEY_CLASSES_ROOT #1",
                                      "  HKEY_CURRENT_USER #1", "  HKEY_LOCAL_MACHINE #1",
                                      "  HKEY_USERS #1", "  HKEY_CURRENT_CONFIG #1"}));
  EXPECT_EQ(project.folderTree.selected(), &project.folderTree.root());
  EXPECT_EQ(project.keyTree.selected(), &project.keyTree.root());
  // outline prints image but not selectedImage, so a wrong value there would go unnoticed without
  // this check.
  EXPECT_EQ(product().selectedImage, kImageFolder);
  EXPECT_EQ(project.settings, InstallationSettings::defaults());
}

TEST_F(NewProject, ResetThrowsAwayEverythingTheProjectHeldBefore) {
  Node& extra = project.folderTree.addLastChild(product(), "Extra");
  extra.items.push_back("C:\\a.txt");
  project.keyTree.addLastChild(project.keyAt(2), "Software").items.push_back("?reg?x?reg?");
  // Both selections are moved off the root first; otherwise the checks after the reset would pass
  // even if it left the selection alone.
  project.folderTree.select(&extra);
  project.keyTree.select(&project.keyAt(3));
  project.settings[Setting::Vendor] = "Vendor";

  // The reset drops the nodes added above, so extra must not be used from here on.
  project.resetToNew();

  // A project that was reset once and never edited is the reference, so anything left over from
  // the edits shows up as a differing line.
  Project fresh;
  fresh.resetToNew();
  EXPECT_EQ(outline(project.folderTree), outline(fresh.folderTree));
  EXPECT_EQ(outline(project.keyTree), outline(fresh.keyTree));
  EXPECT_EQ(project.folderTree.selected(), &project.folderTree.root());
  EXPECT_EQ(project.keyTree.selected(), &project.keyTree.root());
  EXPECT_EQ(project.settings, InstallationSettings::defaults());
}

TEST_F(NewProject, NewFolderGoesAfterTheLastDescendantOfItsParent) {
  // The product folder at index 2 is already inside the company folder, so the new sibling lands
  // at 3. A folder added to the root then follows that whole branch, at 4.
  Node& underCompany = project.folderTree.addLastChild(company(), "Новая папка");
  EXPECT_EQ(indexOf(underCompany), 3u);
  Node& underRoot = project.folderTree.addLastChild(root(), "Later");
  EXPECT_EQ(indexOf(underRoot), 4u);

  EXPECT_EQ(&project.folderAt(3), &underCompany);
  EXPECT_EQ(&project.folderAt(4), &underRoot);
  // The count leaves out the node itself: the product folder and the new one make 2.
  EXPECT_EQ(project.folderTree.descendantCount(company()), 2u);
  EXPECT_EQ(&project.folderTree.lastDescendant(company()), &underCompany);
  EXPECT_EQ(project.folderTree.nodeCount(), 5u);
  // Five nodes occupy indexes 0 to 4, so 5 is the first one past the end. nodeAt answers it with
  // null, while folderAt throws.
  EXPECT_EQ(project.folderTree.nodeAt(5), nullptr);
  EXPECT_THROW(project.folderAt(5), std::out_of_range);
}

TEST_F(NewProject, FirstChildTakesTheIndexAfterItsParentAndShiftsTheRest) {
  Node& first = project.folderTree.addFirstChild(root(), "First", kImageFolder,
                                                 kImageSelectedClosedFolder);
  EXPECT_EQ(indexOf(first), 1u);
  EXPECT_EQ(first.selectedImage, kImageSelectedClosedFolder);
  // The company folder moves from 1 to 2 and the product folder from 2 to 3, so company() and
  // product() would return the wrong nodes here.
  EXPECT_EQ(project.folderAt(2).name, "Моя компания");
  EXPECT_EQ(project.folderAt(3).name, "Мой продукт");
}

TEST_F(NewProject, DeletingTheCompanyFolderTakesBothFoldersWithTheirEntries) {
  company().items = {"C:\\company.txt"};
  product().items = {"C:\\product.txt", "C:\\second.txt"};
  Node& later = project.folderTree.addLastChild(root(), "Later");
  later.items = {"C:\\later.txt"};
  // The selection sits on a child of the folder about to be removed, not on that folder itself, so
  // remove has to notice selections anywhere in the branch.
  project.folderTree.select(&product());

  project.folderTree.remove(company());

  EXPECT_EQ(outline(project.folderTree),
            (std::vector<std::string>{"Папка для установки #3", "  Later #1 [C:\\later.txt]"}));
  // Comparing addresses shows that the surviving node is the same object, moved from index 3 to 1,
  // and that references to it stay valid.
  EXPECT_EQ(&project.folderAt(1), &later);
  EXPECT_THROW(project.folderAt(2), std::out_of_range);
  // The selection was inside the deleted folder; it must not be left pointing at freed memory.
  EXPECT_EQ(project.folderTree.selected(), &root());
}

TEST_F(NewProject, DeletingAnotherBranchKeepsTheSelection) {
  Node& later = project.folderTree.addLastChild(root(), "Later");
  project.folderTree.select(&later);
  project.folderTree.remove(product());
  EXPECT_EQ(project.folderTree.selected(), &later);
  // Removing the product folder at index 2 closes the gap, so the later folder drops from 3 to 2
  // while staying selected.
  EXPECT_EQ(indexOf(later), 2u);
}

TEST_F(NewProject, ProjectPathsNameEveryNodeBelowTheRoot) {
  Node& software = project.keyTree.addLastChild(project.keyAt(2), "Software");
  // Each name below the root is followed by a backslash, including the last. The root's own name
  // is left out, which makes its path empty.
  EXPECT_EQ(projectPath(product()), "Моя компания\\Мой продукт\\");
  EXPECT_EQ(projectPath(software), "HKEY_CURRENT_USER\\Software\\");
  EXPECT_EQ(projectPath(root()), "");
}

TEST_F(NewProject, ChildLookupExactlyOrWithoutRegardToCase) {
  struct Case {
    const char* name;
    bool exact;
    bool ignoringCase;
  };
  // The names are Cyrillic, so ignoring case has to work beyond ASCII letters. A trailing space or
  // a mere prefix matches in neither lookup.
  for (const Case& lookup : {Case{"Мой продукт", true, true}, Case{"мой продукт", false, true},
                             Case{"МОЙ ПРОДУКТ", false, true}, Case{"Мой продукт ", false, false},
                             Case{"Мой", false, false}}) {
    SCOPED_TRACE(lookup.name);
    EXPECT_EQ(findChildExact(company(), lookup.name), lookup.exact ? &product() : nullptr);
    EXPECT_EQ(findChildIgnoringCase(company(), lookup.name),
              lookup.ignoringCase ? &product() : nullptr);
  }
}

TEST(ProjectTree, VeryDeepTreesAreWalkedAndDestroyedWithoutExhaustingTheStack) {
  // A hostile project file can nest folders as deep as it is long.
  constexpr std::size_t kDepth = 100000;
  Project project;
  project.resetToNew();
  Node* deepest = &project.folderTree.root();
  for (std::size_t level = 0; level < kDepth; ++level) {
    deepest = &project.folderTree.addLastChild(*deepest, "d");
  }
  // The default folders hold indexes 0 to 2, so the first added folder is 3 and the last of kDepth
  // folders is kDepth + 2.
  EXPECT_EQ(project.folderTree.absoluteIndex(*deepest), kDepth + 2);
  // Every level adds "d" and a backslash, two bytes each.
  EXPECT_EQ(projectPath(*deepest).size(), 2 * kDepth);
  // The chain was appended to the root, so its top is the root's last child and removing it frees
  // all kDepth nodes in one call.
  project.folderTree.remove(project.folderTree.root().children.back());
  EXPECT_EQ(project.folderTree.nodeCount(), 3u);

  Node* again = &project.folderTree.root();
  for (std::size_t level = 0; level < kDepth; ++level) {
    again = &project.folderTree.addLastChild(*again, "d");
  }
  project.resetToNew();  // and once more through the tree's own teardown
  EXPECT_EQ(project.folderTree.nodeCount(), 3u);
}

TEST(ProjectTree, MovingATreeKeepsItsNodesAndSelection) {
  Project project;
  project.resetToNew();
  // The reference is taken before the move and must still be valid afterwards. Selection and
  // parent links are plain addresses, so the move has to hand over the existing nodes; copies
  // would leave those links pointing at the old ones.
  Node& product = project.folderAt(2);
  project.folderTree.select(&product);
  Project moved = std::move(project);
  EXPECT_EQ(moved.folderTree.selected(), &product);
  EXPECT_EQ(&moved.folderAt(2), &product);
  EXPECT_EQ(product.parent, &moved.folderAt(1));
}

// --- Entries ---------------------------------------------------------------------------------

TEST(ShortcutEntry, IsTheFiveFieldsEachClosedByTheMarker) {
  const ShortcutFields fields{"Моя компания\\Мой продукт\\app.exe", "app.lnk",
                              "Моя компания\\Мой продукт\\", "", ""};
  const std::string entry =
      "?link?Моя компания\\Мой продукт\\app.exe?link?app.lnk?link?Моя компания\\Мой продукт\\"
      "?link??link??link?";
  EXPECT_EQ(makeShortcutEntry(fields), entry);
  EXPECT_EQ(shortcutFields(entry), fields);

  const ShortcutFields full{"A\\b.exe", "b.lnk", "%Desktop%\\", "-x /y", "Описание"};
  EXPECT_EQ(shortcutFields(makeShortcutEntry(full)), full);
}

TEST(RegistryValueEntry, IsTheThreeFieldsEachClosedByTheMarker) {
  const RegistryValueFields fields{"string", "Новый(2)", ""};
  // Three fields take four markers; the empty last field still gets its closing one, so its
  // position is not lost.
  EXPECT_EQ(makeRegistryValueEntry(fields), "?reg?string?reg?Новый(2)?reg??reg?");
  EXPECT_EQ(registryValueFields("?reg?dword?reg?Count?reg?42?reg?"),
            (RegistryValueFields{"dword", "Count", "42"}));
}

TEST(EntryFields, EntriesMissingMarkersGiveTheTextThereIs) {
  // With no closing marker the last field runs to the end of the text, and the fields after it
  // stay empty. Text without an opening marker yields no fields at all, not a first field.
  EXPECT_EQ(shortcutFields("?link?target?link?name"),
            (ShortcutFields{"target", "name", "", "", ""}));
  EXPECT_EQ(shortcutFields("?link?"), ShortcutFields{});
  EXPECT_EQ(registryValueFields("?reg?string"), (RegistryValueFields{"string", "", ""}));
  EXPECT_EQ(registryValueFields("no marker"), RegistryValueFields{});
}

TEST(EntryKind, IsAPlainTestOfTheEntrysFirstCharacters) {
  struct Case {
    const char* entry;
    bool shortcut;
    bool registryValue;
  };
  // The marker must be complete, in lower case and at the very start: "?link" lacks its final
  // question mark, and a path with the marker in the middle is still an ordinary file.
  for (const Case& kind : {Case{"?link?a?link?", true, false}, Case{"?link", false, false},
                           Case{"?LINK?a?LINK?", false, false}, Case{" ?link?a", false, false},
                           Case{"C:\\Work\\?link?\\app.exe", false, false},
                           Case{"?reg?string?reg?", false, true}, Case{"?reg", false, false},
                           Case{"?REG?string", false, false}, Case{"", false, false}}) {
    SCOPED_TRACE(kind.entry);
    EXPECT_EQ(isShortcutEntry(kind.entry), kind.shortcut);
    EXPECT_EQ(isRegistryValueEntry(kind.entry), kind.registryValue);
  }
}

TEST(DisplayText, IsTheFileNameOrTheShortcutsName) {
  struct Case {
    std::string entry;
    std::string shown;
  };
  // For a file this is the text after the last backslash, hence empty for a path that ends in one.
  // For a shortcut it is the second field.
  for (const Case& row :
       {Case{"C:\\Work\\app.exe", "app.exe"}, Case{"app.exe", "app.exe"},
        Case{"\\\\server\\share\\Файл.txt", "Файл.txt"}, Case{"C:\\Work\\", ""},
        Case{makeShortcutEntry({"A\\app.exe", "Программа.lnk", "A\\", "", ""}), "Программа.lnk"}}) {
    SCOPED_TRACE(row.entry);
    EXPECT_EQ(displayText(row.entry), row.shown);
  }
}

TEST(NewNumberedName, TakesTheSmallestNumberNoNameHasWhateverTheirOrderAndCase) {
  struct Case {
    std::vector<std::string> existing;
    const char* expected;
  };
  // Names are compared as whole texts apart from case: "НОВЫЙ(0)" takes number 0, but "Новый(00)"
  // or a name with an extra space does not.
  for (const Case& names : {
           Case{{}, "Новый(0)"},
           Case{{"Новый(0)", "новый(1)"}, "Новый(2)"},
           Case{{"Новый(1)", "Новый(0)"}, "Новый(2)"},  // needs a second scan
           Case{{"Новый(2)", "Новый(1)", "Новый(0)"}, "Новый(3)"},
           Case{{"Новый(1)"}, "Новый(0)"},
           Case{{"НОВЫЙ(0)", "Other"}, "Новый(1)"},
           Case{{"Новый(00)", "Новый( 0)", "Новый(0) "}, "Новый(0)"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(names.existing));
    EXPECT_EQ(newNumberedName(names.existing), names.expected);
  }
}

TEST(NewNumberedName, ForValuesCountsOnlyTheKeysRegistryValueEntries) {
  Project project;
  project.resetToNew();
  Node& key = project.keyAt(2);
  // The middle item has no marker, so it is not a value and its name does not count. Number 1 is
  // taken all the same, by the dword value that differs only in case, which leaves 2.
  key.items = {makeRegistryValueEntry({"string", "Новый(0)", ""}), "Новый(1)",
               makeRegistryValueEntry({"dword", "новый(1)", "0"})};
  EXPECT_EQ(registryValueNames(key), (std::vector<std::string>{"Новый(0)", "новый(1)"}));
  EXPECT_EQ(newNumberedName(registryValueNames(key)), "Новый(2)");
  // Subkeys are numbered apart from values: only the child's "Новый(0)" counts here, so the next
  // key name is 1 although a value already uses it.
  project.keyTree.addLastChild(key, "Новый(0)");
  EXPECT_EQ(newNumberedName(childNames(key)), "Новый(1)");
}

}  // namespace
}  // namespace qm::editor
