#pragma once
// The removal wizard of "Uninstall.exe": the removal list "Uninstall.info" fills the selection
// list; the removal step deletes the selected files and registry values (putting back what the
// user had there before the installation), removes the keys and folders the installation made
// once they are empty and writes one report line per item; the report can be saved as a text
// file.
//
// The uninstaller's own items (its program file, its list, pictures and shortcut, the
// installation's entry) are not offered: they go with the last item of the installation. While
// anything listed stays on the machine (not selected, or not removable now) the list is written
// anew with what stays, the entry keeps vouching for it, and a later removal finishes the work.
// A removal that left nothing asks for the program's own file and the folders that hold it to
// go once the program has ended (SelfRemoval).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"
#include "setup/text_lines.h"

namespace qm::setup {

inline constexpr std::string_view kNotRemoved = "НЕ удалено - ";
inline constexpr std::string_view kRemoved = "Удалено - ";
inline constexpr std::string_view kRemovalFailed = "Ошибка удаления - ";
// Removed, and what the user had there before the installation is back.
inline constexpr std::string_view kRestored = "Удалено, прежнее восстановлено - ";
// In use now: the system deletes it when the computer next starts.
inline constexpr std::string_view kDeletedAtRestart = "Будет удалено после перезагрузки - ";
// "Далее" on the selection page with items in the list and none of them selected.
inline constexpr std::string_view kNothingSelectedMessage =
    "Не выбрано ни одного файла или значения реестра. Выделите то, что следует удалить, или "
    "нажмите кнопку \"Выделить все\".";
inline constexpr std::string_view kLeftForRestartTitle = "Удаление не завершено";
inline constexpr std::string_view kLeftForRestartMessage =
    "Некоторые файлы заняты другими программами и будут удалены после перезагрузки компьютера. "
    "Чтобы завершить удаление, запустите его еще раз после перезагрузки.";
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
  // "Далее" on the selection page: with items listed and none selected, says so and stays;
  // otherwise asks, then sets the removal bar to the number of selected items and turns to the
  // removal page (whose show handler arms the removal-step timer).
  void confirmRemovalSelection();
  // The removal step, run by the first tick of the removal-step timer (the window disables it
  // first). Ends on the removal finish page with the report in its memo.
  void runRemovalStep();
  // "Сохранить отчет об удалении": the report as a text file, ".txt" added unless the chosen
  // name ends with exactly that.
  void saveReport();

 private:
  // Takes the uninstaller's own items away, the entry first; false when the entry stays. A file
  // that does not go is tried again once the program has ended.
  bool removeOwnItems(std::vector<std::string>& retryAfterEnd);
  // The list with only what stays, vouched for by the entry.
  void writeRemainingList(const std::vector<std::string>& remaining);
  void addReportLine(std::string_view outcome, const std::string& item);

  platform::System& system_;
  SetupUi& ui_;
  SetupState& state_;
};

}  // namespace qm::setup
