/*
 * Reads and edits one string value in the current user's registry, where an empty string means
 * that no command is kept. The editing path starts from the same read, and both use one key and
 * value name, which must stay in step.
 */
#include "editor/packager/sign_command_setting.h"

#include "editor/packager/pack_command.h"
#include "editor/recent_projects.h"

namespace qm::editor::packager {
namespace {

using platform::RegistryRoot;

// The plain-text warning matches editSignCommand, which hands the entered text to the registry
// unchanged.
constexpr std::string_view kPrompt =
    "Команда, которая подписывает файл {file} на месте, например signtool sign /fd SHA256 /a "
    "{file}. Ею подписываются программа удаления и setup.exe. Пароль в команду не пишите: она "
    "хранится открытым текстом. Пусто — без подписи.";

}  // namespace

std::string savedSignCommand(platform::System& system) {
  RegistryAccess registry(system);
  return registry.readString(RegistryRoot::CurrentUser, std::string(kRecentProjectsKey),
                             std::string(kSignCommandValueName));
}

void editSignCommand(platform::System& system, EditorUi& ui) {
  const std::string saved = savedSignCommand(system);
  const std::string entered = ui.inputBox(std::string(kSignCommandTitle), std::string(kPrompt), saved);
  // Unchanged text is neither checked again nor rewritten. Past this line, an empty entry means a
  // non-empty command was stored, so there is something to delete.
  if (entered == saved) return;
  if (entered.empty()) {
    system.deleteValue(RegistryRoot::CurrentUser, std::string(kRecentProjectsKey),
                       std::string(kSignCommandValueName));
    return;
  }
  if (const auto problem = signCommandProblem(entered)) {
    ui.showError(*problem);
    return;
  }
  RegistryAccess(system).writeString(RegistryRoot::CurrentUser, std::string(kRecentProjectsKey),
                                     std::string(kSignCommandValueName), entered);
}

}  // namespace qm::editor::packager
