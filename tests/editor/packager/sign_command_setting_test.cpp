// The signing command kept in the editor's registry settings.

#include "editor/packager/sign_command_setting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_system.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor::packager {
namespace {

using platform::RegistryRoot;

constexpr const char* kKey = "Software\\Quillmaker";
constexpr const char* kCommand = "signtool sign /fd SHA256 /f author.pfx {file}";

// Each answer in the box, from a kept command, leaves what it should in the registry and says
// what it must.
TEST(SignCommandSetting, TheBoxSetsKeepsOrClearsTheCommand) {
  struct Case {
    const char* name;
    // Nothing here means that the registry holds no such value when the box opens, and the box
    // must then offer an empty default text.
    std::optional<std::string> kept;
    std::optional<std::string> answer;  // nothing: Cancel
    // Nothing means that the value is gone, not that it is empty: the "cleared" case answers ""
    // and expects no value to be left.
    std::optional<std::string> afterwards;
    std::vector<std::string> errors;
  };
  // An answer without {file} ends like Cancel, with the kept command still in place, but it must
  // also report one error; Cancel reports none.
  const Case cases[] = {
      {"set for the first time", std::nullopt, kCommand, kCommand, {}},
      {"cancelled", kCommand, std::nullopt, kCommand, {}},
      {"cleared", kCommand, "", std::nullopt, {}},
      {"without the file's place", kCommand, "signtool sign /a setup.exe", kCommand,
       {"В команде подписи нет {file}: на его место подставляется путь к подписываемому файлу"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemorySystem system;
    if (c.kept) {
      system.setRegistryValue(RegistryRoot::CurrentUser, kKey, "SignCommand",
                              platform::RegistryValue::string(*c.kept));
    }
    ScriptedUi ui;
    ui.inputAnswers.push_back(c.answer);
    editSignCommand(system, ui);
    ASSERT_EQ(ui.inputBoxes.size(), 1u);
    EXPECT_EQ(ui.inputBoxes[0].title, "Подпись пакета");
    EXPECT_EQ(ui.inputBoxes[0].defaultText, c.kept.value_or(""));
    EXPECT_EQ(ui.errors, c.errors);
    // readString tells a missing value from an empty one, while savedSignCommand on the next line
    // gives "" when there is no value. Only this check shows that clearing removes the value
    // instead of storing an empty text.
    EXPECT_EQ(system.readString(RegistryRoot::CurrentUser, kKey, "SignCommand"), c.afterwards);
    EXPECT_EQ(savedSignCommand(system), c.afterwards.value_or(""));
    ui.expectScriptUsed();
  }
}

}  // namespace
}  // namespace qm::editor::packager
