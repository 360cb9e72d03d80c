#pragma once
// The removal wizard of "Uninstall.exe": the removal list "Uninstall.info" fills the selection
// list; the removal step deletes the selected files and registry values, removes the folders the
// installation made once they are empty and writes one report line per item; the report can be
// saved as a text file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "setup/removal_line_check.h"
#include "setup/setup_state.h"
#include "setup/link_guard.h"
#include "setup/setup_ui.h"
#include "setup/text_lines.h"

namespace qm::setup {

inline constexpr std::string_view kNotRemoved = "НЕ удалено - ";
inline constexpr std::string_view kRemoved = "Удалено - ";
inline constexpr std::string_view kRemovalFailed = "Ошибка удаления - ";
inline constexpr std::string_view kReportFilter = "Текстовые файлы|*.txt";
// A removal list that is not the one its installation wrote: nothing is removed.
inline constexpr std::string_view kListNotOwnMessage =
    "Список удаления Uninstall.info изменен после установки или не относится к этой программе, "
    "удаление прервано!";

class Removal {
 public:
  Removal(platform::System& system, SetupUi& ui, SetupState& state);

  // Fills the selection list from "Uninstall.info" beside the uninstaller: one item per line
  // that is not an error note, sorted once by the list's text order, none selected. Run by the
  // wizard's first show in run mode 2. Throws TextFileError when the list cannot be read, or when
  // its digest is not the one its installation's entry holds (kListNotOwnMessage).
  void loadList();

  // The user's selection in the list (Ctrl-click, Shift-click, right-click).
  void setSelected(std::size_t index, bool selected);
  // "Снять выделение".
  void clearSelection();
  // "Выделить все": the selection is emptied, then every item is added, first to last.
  void selectAll();
  // "Далее" on the selection page: asks, then sets the removal bar to the number of selected
  // items and turns to the removal page (whose show handler arms the removal-step timer).
  void confirmRemovalSelection();
  // The removal step, run by the first tick of the removal-step timer (the window disables it
  // first). Ends on the removal finish page with the report in its memo.
  void runRemovalStep();
  // "Сохранить отчет об удалении": the report as a text file, ".txt" added unless the chosen
  // name ends with exactly that.
  void saveReport();

 private:
  struct ItemOutcome {
    bool removed = false;
    // Why the item was not even tried, when its line was refused; empty otherwise.
    std::string refusal;
  };
  // Deletes one selected item, unless its line names what a removal must not touch.
  ItemOutcome removeItem(const std::string& item);
  void addReportLine(std::string_view outcome, const std::string& item);

  platform::System& system_;
  SetupUi& ui_;
  SetupState& state_;
  // The registry root of the registry item before, across items of one removal step.
  std::optional<platform::RegistryRoot> root_;
  LinkGuard links_;
  // Made with the machine's folders when the first item is removed.
  std::optional<RemovalLineCheck> lineCheck_;
};

}  // namespace qm::setup
