/*
 * Drives the registry commands of the editor with scripted answers and checks what they leave
 * behind in the project, the value list, the messages and the modified flag. A key is a tree node
 * whose items hold its values as encoded text, and the commands find their target through the key
 * and the rows selected in the editor. A test therefore selects a key first, then rows, then
 * scripts the answers, and runs the command last. Copying stores only the index of the source key
 * and the row positions, so commands that shift either of them empty the clipboard.
 */
#include "editor/registry_commands.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/text.h"
#include "editor/entered_text.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor {
namespace {

using Lines = std::vector<std::string>;

// Builds a whole entry in the order type, name, data, for comparison with a key's items; the raw
// text is spelled out only in NewValuesTakeTheFirstFreeNumberAndGoLast.
std::string stringValue(const std::string& name, const std::string& data) {
  return makeRegistryValueEntry({"string", name, data});
}

// Dword data is text too, which is why a spelling such as 007 can be kept as typed.
std::string dwordValue(const std::string& name, const std::string& data) {
  return makeRegistryValueEntry({"dword", name, data});
}

// Public, so the table of commands in CommandsThatShiftKeysOrValuesEmptyTheClipboard can drive
// the fixture from its rows.
class RegistryCommands : public ::testing::Test {
 public:
  void TearDown() override { ui.expectScriptUsed(); }

  Tree& keys() { return editor.project().keyTree; }
  Node& computer() { return keys().root(); }
  Node& currentUser() { return editor.project().keyAt(2); }

  // A key below parent holding these entries, as a loaded project has it.
  Node& addKey(Node& parent, const std::string& name, const Lines& entries = {}) {
    // Adds to the tree directly rather than through newKey, so the project does not count as
    // modified. Tests keep the returned reference while siblings are added and removed, so
    // children have to stay at their addresses.
    Node& key = keys().addLastChild(parent, name);
    for (const std::string& entry : entries) addEntry(key, entry);
    return key;
  }
  // Selecting through selectKey gives the editor one unselected flag per shown row; keys().select
  // is used where a test wants no key at all.
  void select(Node& key) { selectKey(editor, &key); }
  void selectRows(const std::vector<std::size_t>& rows) { setValueRowSelection(editor, rows); }

  // The value list as "name = data (type)", one a row.
  Lines shownRows() const {
    // Reads what the editor would show, while valuesOf decodes the key's own items; comparing both
    // reveals a list that lags behind its key.
    Lines lines;
    for (const ValueRow& row : valueListRows(editor))
      lines.push_back(row.name + " = " + row.data + " (" + row.type + ")");
    return lines;
  }
  // A key's values as "name = data", in entry order.
  static Lines valuesOf(const Node& key) {
    Lines lines;
    for (const std::string& entry : key.items) {
      const RegistryValueFields fields = registryValueFields(entry);
      lines.push_back(fields.name + " = " + fields.data);
    }
    return lines;
  }

  // Has to stand before editor, whose initialiser takes it, since members are built in the order
  // of declaration.
  ScriptedUi ui;
  Editor editor{ui};
};

// --- The value list --------------------------------------------------------------------------

TEST_F(RegistryCommands, TheListShowsTheSelectedKeysValuesAndNothingForTheRoot) {
  Node& vendor = addKey(currentUser(), "Vendor",
                        {stringValue("Path", "C:\\App"), dwordValue("Count", "3")});
  select(vendor);
  EXPECT_EQ(shownRows(), (Lines{"Path = C:\\App (string)", "Count = 3 (dword)"}));
  EXPECT_EQ(editor.valueRowSelection(), (std::vector<bool>{false, false}));

  select(currentUser());
  EXPECT_TRUE(shownRows().empty());
  select(computer());
  EXPECT_TRUE(shownRows().empty());
  // The root can be selected in the tree but does not count as a current key, so it has no rows,
  // and row 0 is already out of range.
  EXPECT_EQ(currentKey(editor), nullptr);
  EXPECT_THROW(selectRows({0}), std::out_of_range);
}

TEST_F(RegistryCommands, EntriesThatAreNoValuesAreHiddenAndRowsActOnTheValueTheyShow) {
  // Only a hand-edited project file puts such an entry into a key.
  Node& vendor = addKey(currentUser(), "Vendor",
                        {"C:\\stray.txt", stringValue("A", "1"), stringValue("B", "2")});
  select(vendor);
  EXPECT_EQ(shownRows(), (Lines{"A = 1 (string)", "B = 2 (string)"}));

  // Row 0 is A, yet A is items[1] because the stray entry takes index 0. Deleting by row number
  // alone would remove the stray text.
  selectRows({0});
  ui.yesNoAnswers = {true};
  deleteValues(editor);
  EXPECT_EQ(ui.questions.back().text, "Удалить элемент A?");
  EXPECT_EQ(vendor.items, (Lines{"C:\\stray.txt", stringValue("B", "2")}));
  EXPECT_EQ(shownRows(), (Lines{"B = 2 (string)"}));
}

// --- Keys --------------------------------------------------------------------------------------

TEST_F(RegistryCommands, NewKeyTakesTheFirstFreeNumberAndBecomesTheShownKey) {
  addKey(currentUser(), "новый(0)");
  select(currentUser());
  newKey(editor);
  Node& created = currentUser().children.back();
  // The existing lower-case name blocks number 0, so names are compared without letter case here,
  // Cyrillic included, and 1 is the first free number.
  EXPECT_EQ(created.name, "Новый(1)");
  EXPECT_EQ(created.image, kImageFolder);
  EXPECT_EQ(keys().selected(), &created);
  EXPECT_EQ(currentKey(editor), &created);
  EXPECT_TRUE(editor.modified());

  // Keys go below any key, a protected one included.
  newKey(editor);
  // The first call left the new key selected, so this one lands below it; numbers count per
  // parent, and 0 is free there.
  EXPECT_EQ(created.children.back().name, "Новый(0)");
  EXPECT_TRUE(ui.errors.empty());
}

TEST_F(RegistryCommands, NewKeyNeedsASelectedKeyOtherThanTheRoot) {
  keys().select(nullptr);
  newKey(editor);
  EXPECT_EQ(ui.errors, Lines{"Выберите ветку реестра"});

  select(computer());
  newKey(editor);
  EXPECT_EQ(computer().children.size(), kRootKeyNames.size());
  // Still the one error from the call without a selection: the root is refused without a message.
  EXPECT_EQ(ui.errors.size(), 1u);
  EXPECT_FALSE(editor.modified());
}

TEST_F(RegistryCommands, RenameKeyRefusesForbiddenCharactersSiblingsAndCaseChanges) {
  addKey(currentUser(), "Other");
  Node& vendor = addKey(currentUser(), "Vendor", {stringValue("A", "1")});
  struct Case {
    std::string answer;
    std::string error;
  };
  // VENDOR is the key's own name in another letter case. The sibling check ignores case and does
  // not exempt the key itself, so this is refused, while the exact name further down counts as
  // unchanged.
  const std::vector<Case> cases = {
      {"Ven:dor", "В названии недопустимый символ :"},
      // The first forbidden character of the answer is the one named.
      {"a|b\"c", "В названии недопустимый символ |"},
      {"Vendor?", "В названии недопустимый символ ?"},
      {"a\\b", "В названии недопустимый символ \\"},
      {"VENDOR", "Такой ключ уже сущетсвует"},
      {"other", "Такой ключ уже сущетсвует"},
  };
  select(vendor);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.answer);
    ui.errors.clear();
    ui.inputAnswers = {row.answer};
    renameKey(editor);
    EXPECT_EQ(ui.errors, Lines{row.error});
    EXPECT_EQ(vendor.name, "Vendor");
  }
  // Empty, unchanged and cancelled answers change nothing and say nothing.
  ui.errors.clear();
  ui.inputAnswers = {"", "Vendor", std::nullopt};
  for (int i = 0; i < 3; ++i) renameKey(editor);
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_FALSE(editor.modified());

  ui.inputAnswers = {"Продукт"};
  renameKey(editor);
  EXPECT_EQ(ui.inputBoxes.back(),
            (InputBoxCall{"Переименование", "Введите новое имя ключа", "Vendor"}));
  EXPECT_EQ(vendor.name, "Продукт");
  EXPECT_EQ(valuesOf(vendor), Lines{"A = 1"});
  EXPECT_TRUE(editor.modified());
}

TEST_F(RegistryCommands, RenameKeyRefusesTextThatTheProjectFileCannotHold) {
  Node& vendor = addKey(currentUser(), "Vendor");
  select(vendor);
  // Cyrillic names pass, as Продукт does in the test above; this character has no place in the
  // encoding of the project file.
  ui.inputAnswers = {"名"};
  renameKey(editor);
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_EQ(vendor.name, "Vendor");
  EXPECT_FALSE(editor.modified());
}

TEST_F(RegistryCommands, ProtectedKeysCannotBeRenamedDeletedOrGivenValues) {
  Node& vendor = addKey(currentUser(), "Vendor");
  // Named exactly like a root key: protected wherever it stands; another letter case is not.
  Node& users = addKey(vendor, "HKEY_USERS");
  Node& lowerUsers = addKey(vendor, "hkey_users");
  EXPECT_FALSE(isProtectedKey(lowerUsers));
  EXPECT_FALSE(isProtectedKey(vendor));

  // No answers are scripted, so the refusals must come before any question or input box. The paste
  // runs with nothing copied and still names the protected key, so that check precedes the one for
  // an empty clipboard.
  for (Node* key : {&computer(), &currentUser(), &users}) {
    SCOPED_TRACE(key->name);
    ui.errors.clear();
    select(*key);
    renameKey(editor);
    deleteKey(editor);
    newStringValue(editor);
    newDwordValue(editor);
    pasteValues(editor);
    EXPECT_EQ(ui.errors, (Lines{"Переименование этого элемента невозможно!",
                                "Удаление этой ветки невозможно!",
                                "В этот ключ добавление значений недопустимо!",
                                "В этот ключ добавление значений недопустимо!",
                                "В этот ключ добавление значений недопустимо!"}));
    EXPECT_TRUE(key->items.empty());
  }
  EXPECT_EQ(users.name, "HKEY_USERS");
  EXPECT_EQ(users.parent, &vendor);
  EXPECT_FALSE(editor.modified());

  // A key renamed to a root key's name becomes protected from then on.
  select(lowerUsers);
  // The rename itself is allowed; protection goes by the exact current name, and the new value is
  // only the probe for it.
  ui.inputAnswers = {"HKEY_CURRENT_CONFIG"};
  renameKey(editor);
  ui.errors.clear();
  newStringValue(editor);
  EXPECT_EQ(ui.errors, Lines{"В этот ключ добавление значений недопустимо!"});
}

TEST_F(RegistryCommands, DeleteKeyRemovesEveryLevelBelowAndSelectsTheRoot) {
  Node& vendor = addKey(currentUser(), "Vendor", {stringValue("A", "1")});
  Node& product = addKey(vendor, "Product", {stringValue("B", "2")});
  addKey(product, "Version", {dwordValue("C", "3")});
  Node& kept = addKey(currentUser(), "Kept", {stringValue("D", "4")});
  select(kept);
  // Fills the clipboard, so that the last check shows the delete emptying it. Kept survives, but
  // the index stored for it may no longer fit.
  selectRows({0});
  copyValues(editor);

  select(vendor);
  ui.yesNoAnswers = {false};
  deleteKey(editor);
  EXPECT_EQ(ui.questions.back(), (ShownText{"Удалить ветку Vendor?", "Подтверждение"}));
  // Six nodes come with a new project, and Vendor, Product, Version and Kept make ten. The delete
  // takes the first three of these, which leaves seven.
  EXPECT_EQ(keys().nodeCount(), 10u);
  EXPECT_FALSE(editor.modified());

  ui.yesNoAnswers = {true};
  deleteKey(editor);
  EXPECT_EQ(keys().nodeCount(), 7u);
  EXPECT_EQ(currentUser().children.size(), 1u);
  EXPECT_EQ(&currentUser().children.front(), &kept);
  EXPECT_EQ(keys().selected(), &computer());
  EXPECT_TRUE(shownRows().empty());
  EXPECT_TRUE(editor.modified());
  EXPECT_TRUE(editor.registryClipboard().sourceKey.empty());
}

TEST_F(RegistryCommands, KeysOpenAndCloseTheirImagesButTheRootKeepsItsOwn) {
  Node& vendor = addKey(currentUser(), "Vendor");
  keyExpanded(vendor);
  EXPECT_EQ(vendor.image, kImageOpenFolder);
  keyCollapsed(vendor);
  EXPECT_EQ(vendor.image, kImageFolder);
  keyExpanded(computer());
  keyCollapsed(computer());
  EXPECT_EQ(computer().image, kImageComputer);
}

// --- New values --------------------------------------------------------------------------------

TEST_F(RegistryCommands, NewValuesTakeTheFirstFreeNumberAndGoLast) {
  Node& vendor = addKey(currentUser(), "Vendor");
  select(vendor);
  newStringValue(editor);
  newStringValue(editor);
  // Type, name and data are each followed by the marker, and one more opens the entry. Empty data
  // therefore leaves two markers side by side.
  EXPECT_EQ(vendor.items, (Lines{"?reg?string?reg?Новый(0)?reg??reg?",
                                 "?reg?string?reg?Новый(1)?reg??reg?"}));
  EXPECT_TRUE(editor.modified());

  selectRows({0});
  ui.yesNoAnswers = {true};
  deleteValues(editor);
  // Deleting freed number 0, so it is used again before 2. Both types share one run of numbers,
  // and the new value goes last although its number is lower.
  newDwordValue(editor);
  EXPECT_EQ(shownRows(), (Lines{"Новый(1) =  (string)", "Новый(0) = 0 (dword)"}));
  EXPECT_EQ(editor.valueRowSelection(), (std::vector<bool>{false, false}));
}

TEST_F(RegistryCommands, NewValueWithoutASelectedKeyDoesNothing) {
  keys().select(nullptr);
  newStringValue(editor);
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_FALSE(editor.modified());
}

// --- Edit data and rename value ----------------------------------------------------------------

TEST_F(RegistryCommands, DwordDataMustBeASigned32BitDecimalNumberAndIsStoredAsTyped) {
  struct Case {
    std::string answer;
    bool accepted;
  };
  // The limits are those of a signed 32-bit number: 2147483647 passes and 2147483648 does not. The
  // twenty-digit row would overflow 64 bits as well and has to be refused like the others.
  const std::vector<Case> cases = {
      {"-5", true},           {"+7", true},          {"007", true},
      {"2147483647", true},   {"-2147483648", true}, {"2147483648", false},
      {"-2147483649", false}, {"12a", false},        {"-", false},
      {" 5", false},          {"0x10", false},       {"99999999999999999999", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.answer);
    EXPECT_EQ(isDwordData(row.answer), row.accepted);
    // A new editor per row, so that modified() speaks for this answer alone; a shared one would
    // stay modified after the first accepted row.
    Editor fresh(ui);
    Node& key = fresh.project().keyTree.addLastChild(fresh.project().keyAt(2), "Vendor");
    addEntry(key, dwordValue("Count", "0"));
    selectKey(fresh, &key);
    setValueRowSelection(fresh, {0});
    ui.errors.clear();
    ui.inputAnswers = {row.answer};
    editValueData(fresh);
    if (row.accepted) {
      EXPECT_TRUE(ui.errors.empty());
      // The stored text is the answer itself, so +7 keeps its sign and 007 its zeros.
      EXPECT_EQ(key.items, Lines{dwordValue("Count", row.answer)});
    } else {
      EXPECT_EQ(ui.errors, Lines{"Для ввода разрешены только цифры"});
      EXPECT_EQ(key.items, Lines{dwordValue("Count", "0")});
    }
    EXPECT_EQ(fresh.modified(), row.accepted);
  }
}

TEST_F(RegistryCommands, EditAndRenameNeedExactlyOneSelectedRow) {
  Node& vendor = addKey(currentUser(), "Vendor", {stringValue("A", "1"), stringValue("B", "2")});
  select(vendor);
  // Both commands have the same signature, so one loop can call them by pointer. No row and too
  // many rows give different messages.
  for (auto command : {editValueData, renameValue}) {
    ui.errors.clear();
    selectRows({});
    command(editor);
    selectRows({0, 1});
    command(editor);
    EXPECT_EQ(ui.errors, (Lines{"Выберите элемент", "Выберите один элемент"}));
  }
  EXPECT_TRUE(ui.inputBoxes.empty());
  EXPECT_FALSE(editor.modified());
}

TEST_F(RegistryCommands, AnEditedOrRenamedValueMovesToTheLastRowAndTheSelectionGoes) {
  Node& vendor = addKey(currentUser(), "Vendor",
                        {stringValue("A", "1"), stringValue("B", "2"), stringValue("C", "3")});
  select(vendor);
  selectRows({0});
  ui.inputAnswers = {"новые данные"};
  editValueData(editor);
  EXPECT_EQ(ui.inputBoxes.back(), (InputBoxCall{"Изменение", "Введите новые данные", "1"}));
  // The changed entry ends up last: A, B, C becomes B, C, A. Row 0 is then B, and the rename below
  // moves it behind A.
  EXPECT_EQ(valuesOf(vendor), (Lines{"B = 2", "C = 3", "A = новые данные"}));
  EXPECT_EQ(editor.valueRowSelection(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(editor.modified());

  selectRows({0});
  // No check against the key's other names.
  ui.inputAnswers = {"C"};
  renameValue(editor);
  EXPECT_EQ(ui.inputBoxes.back(), (InputBoxCall{"Переименование", "Введите новое имя", "B"}));
  EXPECT_EQ(valuesOf(vendor), (Lines{"C = 3", "A = новые данные", "C = 2"}));
  EXPECT_TRUE(ui.errors.empty());
}

TEST_F(RegistryCommands, EmptyUnchangedOrCancelledAnswersChangeNothing) {
  Node& vendor = addKey(currentUser(), "Vendor", {stringValue("A", "1"), stringValue("B", "2")});
  const Lines before = vendor.items;
  select(vendor);
  for (auto command : {editValueData, renameValue}) {
    selectRows({0});
    ui.inputAnswers = {"", std::nullopt};
    command(editor);
    command(editor);
  }
  selectRows({0});
  // The first answer is the current data and the second the current name, in the order of the two
  // calls.
  ui.inputAnswers = {"1", "A"};
  editValueData(editor);
  renameValue(editor);
  EXPECT_EQ(vendor.items, before);
  EXPECT_EQ(editor.valueRowSelection(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_FALSE(editor.modified());
}

TEST_F(RegistryCommands, NamesAndDataThatWouldBreakTheEntryAreRefused) {
  Node& vendor = addKey(currentUser(), "Vendor", {stringValue("A", "1")});
  const Lines before = vendor.items;
  select(vendor);
  const std::string markerMessage =
      "Имя и данные значения не могут содержать \"?reg?\": этим сочетанием разделяются поля "
      "значения в проекте";
  struct Case {
    void (*command)(Editor&);
    std::string answer;
    std::string error;
  };
  // For the last two rows the expected message comes from unencodableTextRefusal, called with the
  // label of the field concerned, so the test holds the command to that helper's wording.
  const std::vector<Case> cases = {
      {editValueData, "x?reg?y", markerMessage},
      {renameValue, "?reg?", markerMessage},
      {editValueData, "名", *unencodableTextRefusal("Данные значения", "名")},
      {renameValue, "Ключ ☺", *unencodableTextRefusal("Имя значения", "Ключ ☺")},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.answer);
    ui.errors.clear();
    selectRows({0});
    ui.inputAnswers = {row.answer};
    row.command(editor);
    EXPECT_EQ(ui.errors, Lines{row.error});
    EXPECT_EQ(vendor.items, before);
  }
  EXPECT_FALSE(editor.modified());
}

// --- Delete values -----------------------------------------------------------------------------

TEST_F(RegistryCommands, DeleteValuesAsksOnceAndRemovesEverySelectedRow) {
  Node& vendor = addKey(currentUser(), "Vendor",
                        {stringValue("A", "1"), stringValue("B", "2"), stringValue("C", "3"),
                         stringValue("D", "4")});
  select(vendor);
  deleteValues(editor);
  EXPECT_EQ(ui.errors, Lines{"Выберите элемент"});

  // The rows are not adjacent. Removing row 0 moves the later ones up by one, so a delete that
  // went on with the old numbers would hit the wrong values; only B may remain.
  selectRows({0, 2, 3});
  ui.yesNoAnswers = {false};
  deleteValues(editor);
  // With several rows the question names none of them; a single row is asked for by name, as in
  // "Удалить элемент A?"
  EXPECT_EQ(ui.questions.back(), (ShownText{"Удалить выбранные элементы?", "Подтверждение"}));
  EXPECT_EQ(vendor.items.size(), 4u);
  EXPECT_FALSE(editor.modified());

  ui.yesNoAnswers = {true};
  deleteValues(editor);
  EXPECT_EQ(valuesOf(vendor), Lines{"B = 2"});
  EXPECT_EQ(shownRows(), Lines{"B = 2 (string)"});
  EXPECT_EQ(editor.valueRowSelection(), std::vector<bool>{false});
  EXPECT_TRUE(editor.modified());
}

// --- Copy and paste ----------------------------------------------------------------------------

TEST_F(RegistryCommands, PastedRowsAreAppendedInOrderAndAPasteAgainAsksForEach) {
  Node& source = addKey(currentUser(), "Source",
                        {stringValue("A", "1"), dwordValue("B", "2"), stringValue("C", "3")});
  Node& target = addKey(currentUser(), "Target");
  select(source);
  selectRows({0, 2});
  copyValues(editor);
  // A comma follows each position and a dot ends the list, so rows 0 and 2 give "0,2,." as text.
  EXPECT_EQ(editor.registryClipboard().rows, "0,2,.");
  EXPECT_EQ(editor.registryClipboard().sourceKey, std::to_string(keys().absoluteIndex(source)));
  EXPECT_FALSE(editor.modified());

  select(target);
  pasteValues(editor);
  EXPECT_EQ(target.items, (Lines{stringValue("A", "1"), stringValue("C", "3")}));
  EXPECT_EQ(shownRows(), (Lines{"A = 1 (string)", "C = 3 (string)"}));
  EXPECT_TRUE(editor.modified());

  // Yes means skip this value and go on, so two answers are needed and nothing is added.
  ui.yesNoAnswers = {true, true};
  pasteValues(editor);
  EXPECT_EQ(ui.questions,
            (std::vector<ShownText>{
                {"Значение \"A\" уже существует в этой папке. Пропустить это значение и "
                 "продолжить копирование?",
                 "Подтверждение"},
                {"Значение \"C\" уже существует в этой папке. Пропустить это значение и "
                 "продолжить копирование?",
                 "Подтверждение"}}));
  EXPECT_EQ(target.items.size(), 2u);
}

TEST_F(RegistryCommands, NoToTheDuplicateQuestionStopsAndKeepsWhatWasAdded) {
  Node& source = addKey(currentUser(), "Source",
                        {stringValue("A", "1"), stringValue("B", "2"), stringValue("C", "3")});
  // Names compare with letter case: "a" is no duplicate of "A".
  Node& target = addKey(currentUser(), "Target", {stringValue("a", "x"), stringValue("B", "y")});
  select(source);
  selectRows({0, 1, 2});
  copyValues(editor);
  select(target);
  // A goes in because the target's a differs in case, B asks, and No ends the paste before C is
  // looked at. What was added is not taken back.
  ui.yesNoAnswers = {false};
  pasteValues(editor);
  EXPECT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(valuesOf(target), (Lines{"a = x", "B = y", "A = 1"}));
  // The list shows what the key holds now, the value added before the stop included.
  EXPECT_EQ(shownRows(), (Lines{"a = x (string)", "B = y (string)", "A = 1 (string)"}));
  EXPECT_EQ(editor.valueRowSelection(), (std::vector<bool>{false, false, false}));
}

TEST_F(RegistryCommands, PastingIntoTheSourceKeyAsksForEveryValue) {
  Node& source = addKey(currentUser(), "Source", {stringValue("A", "1"), stringValue("B", "2")});
  select(source);
  selectRows({0, 1});
  copyValues(editor);
  // The source holds both names already, so the paste asks twice; Yes skips each, and the key
  // stays at two values.
  ui.yesNoAnswers = {true, true};
  pasteValues(editor);
  EXPECT_EQ(ui.questions.size(), 2u);
  EXPECT_EQ(source.items.size(), 2u);
}

TEST_F(RegistryCommands, PasteRefusals) {
  Node& source = addKey(currentUser(), "Source", {stringValue("A", "1")});
  select(source);
  copyValues(editor);
  EXPECT_EQ(ui.errors, Lines{"Выберите элемент"});

  ui.errors.clear();
  pasteValues(editor);  // nothing copied yet
  // The clipboard is still empty here, yet the message asks for a key, so the selection is checked
  // first.
  keys().select(nullptr);
  pasteValues(editor);
  EXPECT_EQ(ui.errors, (Lines{"Нет файлов для вставки", "Выберите папку"}));
  EXPECT_FALSE(editor.modified());
}

TEST_F(RegistryCommands, CommandsThatShiftKeysOrValuesEmptyTheClipboard) {
  struct Case {
    const char* command;
    void (*run)(RegistryCommands&);
  };
  const std::vector<Case> cases = {
      {"delete a value of another key",
       [](RegistryCommands& test) {
         // Other is the last child and Source the first. The clipboard is emptied even though the
         // copied positions in Source still fit.
         test.select(test.currentUser().children.back());
         test.selectRows({0});
         test.ui.yesNoAnswers = {true};
         deleteValues(test.editor);
       }},
      {"new key",
       [](RegistryCommands& test) {
         test.select(test.currentUser());
         newKey(test.editor);
       }},
      {"delete key",
       [](RegistryCommands& test) {
         test.select(test.currentUser().children.back());
         test.ui.yesNoAnswers = {true};
         deleteKey(test.editor);
       }},
      {"new project", [](RegistryCommands& test) { test.editor.startNewProject(); }},
      // An edited or renamed value moves to the last row, so the copied positions would name
      // other values.
      {"edit the copied value's data",
       [](RegistryCommands& test) {
         test.select(test.currentUser().children.front());
         test.selectRows({0});
         test.ui.inputAnswers = {"новое"};
         editValueData(test.editor);
       }},
      {"rename the copied value",
       [](RegistryCommands& test) {
         test.select(test.currentUser().children.front());
         test.selectRows({0});
         test.ui.inputAnswers = {"C"};
         renameValue(test.editor);
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.command);
    editor.startNewProject();
    Node& source = addKey(currentUser(), "Source", {stringValue("A", "1")});
    addKey(currentUser(), "Other", {stringValue("B", "2")});
    select(source);
    selectRows({0});
    copyValues(editor);
    row.run(*this);
    // Added directly, since newKey would empty the clipboard itself and hide whether the command
    // of this row did.
    Node& target = addKey(currentUser(), "Target");
    select(target);
    ui.errors.clear();
    pasteValues(editor);
    EXPECT_EQ(ui.errors, Lines{"Нет файлов для вставки"});
    EXPECT_TRUE(target.items.empty());
  }
}

TEST_F(RegistryCommands, ThePastePassesPositionsWithoutAValue) {
  Node& source = addKey(currentUser(), "Source",
                        {stringValue("A", "1"), stringValue("B", "2"), "C:\\stray.txt"});
  Node& target = addKey(currentUser(), "Target");
  select(source);
  selectRows({0, 1});
  // The copy supplies a valid source key; the rows are then replaced by hand. Entry 1 is B, entry
  // 2 is the stray text and 7 lies past the end, so only B arrives.
  copyValues(editor);
  // A position past the key's entries and one holding an entry that is no value are passed.
  editor.registryClipboard().rows = "1,2,7,.";
  select(target);
  pasteValues(editor);
  EXPECT_EQ(valuesOf(target), Lines{"B = 2"});
  EXPECT_TRUE(ui.errors.empty());
}

TEST_F(RegistryCommands, SelectAllSelectsEveryRow) {
  Node& vendor = addKey(currentUser(), "Vendor", {stringValue("A", "1"), stringValue("B", "2")});
  select(vendor);
  selectAllValues(editor);
  EXPECT_EQ(selectedValueRows(editor), (std::vector<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace qm::editor
