/*
 * Shows the project's properties on a tab page and turns clicks and selections into calls on the
 * editor. The editor's copy of the fields decides what is shown: after a box is clicked or a path
 * chosen, refreshFromModel() reads the fields back and sets compression, ticks, paths and enabled
 * states from them. Check boxes and path fields are stored by flag and setting number, and their
 * ids are built from the same numbers, so loops over tables serve both groups. While a refresh
 * runs, refreshing_ keeps the messages it causes from being taken for the user's.
 */
#include "editor/win32/properties_page.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "editor/properties_tab.h"
#include "editor/win32/folder_picker_window.h"
#include "editor/win32/program_picker_window.h"
#include "ui/win32/controls.h"
#include "ui/win32/graphics.h"

namespace qm::editor::win32 {
namespace {

using package::flagNumber;
using package::settingNumber;

// Control identifiers within the page's range. A check box's id is kFirstCheckBoxId plus its
// flag number.
enum : unsigned {
  kCompressionId = kPropertiesPageFirstId,
  kCompressionAdviceId,                     // "!"
  kUninstallFolderHelpId,                   // "?"
  kUninstallShortcutFolderHelpId,           // "?"
  kChooseProgramId,                         // "Выбрать"
  kChooseUninstallFolderId,                 // "Выбрать"
  kChooseUninstallShortcutFolderId,         // "Выбрать"
  kChooseFullScreenPictureId,               // "Выбрать"
  kChooseSetupWindowPictureId,              // "Выбрать"
  kChooseMusicId,                           // "Выбрать"
  // The ten controls above take offsets 0 to 9. Flag numbers 1 to 17 put the boxes at 21 to 37,
  // and setting numbers 10 to 15 put the path fields at 50 to 55, so the groups do not overlap.
  kFirstCheckBoxId = kPropertiesPageFirstId + 20,
  kFirstPathFieldId = kPropertiesPageFirstId + 40,  // plus the setting number
  // The end of the range this page claims; a command with an id beyond it is left to the other
  // pages and the menu.
  kLastId = kPropertiesPageFirstId + 199,
};

// The position is the flag number, so the order must follow the numbering of the flags: index 3 is
// "Удалять программу" and index 17 "Один файл setup.exe". A caption moved here would stand beside
// another flag's box.
constexpr const wchar_t* kCheckBoxCaptions[package::kFlagCount + 1] = {
    nullptr,
    L"Windows XP",
    L"Windows Server 2003",
    L"Удалять программу",
    L"Windows Vista",
    L"Подтверждение создания ярлыков на рабочем столе",
    L"Подтверждение создания ярлыков в главном меню",
    L"Запуск программы",
    L"Подтверждение запуска программы после установки",
    L"Задний полноэкранный фон",
    L"Фоновая музыка",
    L"Фон программы установки",
    L"Windows 7",
    L"Windows 8",
    L"Windows 8.1",
    L"Windows 10",
    L"Windows 11",
    L"Один файл setup.exe",
};

// The path fields: which setting each shows, the field of the editor's copy, and the option
// whose box enables it.
struct PathField {
  Setting setting;
  // A pointer to a member lets one loop read a different string for each row: for Setting::Music,
  // fields.*field is fields.music.
  std::string PropertiesFields::*field;
  Flag option;
};
constexpr std::array<PathField, 6> kPathFields = {{
    {Setting::ProgramToStart, &PropertiesFields::programToStart, Flag::RunProgram},
    {Setting::UninstallFolder, &PropertiesFields::uninstallFolder, Flag::Uninstall},
    {Setting::UninstallShortcutFolder, &PropertiesFields::uninstallShortcutFolder, Flag::Uninstall},
    {Setting::FullScreenPicture, &PropertiesFields::fullScreenPicture, Flag::FullScreenPicture},
    {Setting::Music, &PropertiesFields::music, Flag::Music},
    {Setting::SetupWindowPicture, &PropertiesFields::setupWindowPicture, Flag::SetupWindowPicture},
}};

class PropertiesPage : public TabPage {
 public:
  // The heading font is made before createControls() runs, because heading() gives it to the
  // labels. The page owns this font, while host.font belongs to the main window.
  explicit PropertiesPage(const PageHost& host) : host_(host), headingFont_(win32ui::boldFontLike(host.font)) {
    createControls();
  }
  ~PropertiesPage() override {
    if (headingFont_) DeleteObject(headingFont_);
  }
  PropertiesPage(const PropertiesPage&) = delete;
  PropertiesPage& operator=(const PropertiesPage&) = delete;

  Tab tab() const override { return Tab::Properties; }
  const std::vector<HWND>& controls() const override { return controls_; }

  void refreshFromModel() override {
    // Setting the fields' texts sends EN_CHANGE; none of this is a change by the user.
    refreshing_ = true;
    const PropertiesFields& fields = host_.editor->propertiesFields();
    compression_.select(static_cast<std::size_t>(fields.compressionIndex));
    for (const Flag flag : package::kAllFlags) checkBoxes_[flagNumber(flag)].setChecked(fields.box(flag));
    for (const PathField& path : kPathFields) {
      const win32ui::Edit& control = pathControls_[settingNumber(path.setting)];
      const std::string& value = fields.*path.field;
      // The text is set only when it differs, since setting it would scroll a long path back to
      // its start and redraw the field for nothing.
      if (control.text() != value) control.setText(value);
    }
    applyEnablingRule(fields);
    refreshing_ = false;
  }

  HBRUSH labelColours(HWND control, HDC context) override {
    // A path field shows the page's colour while its option is off, so an unused path reads as
    // one; read-only, it would otherwise look the same either way.
    for (const win32ui::Edit& field : pathControls_) {
      // Read-only and disabled edit fields ask for their colours as static controls do, so they
      // arrive here along with the labels. A control that matches no path field gets nullptr, and
      // the main window then chooses its colours.
      if (!field.is(control)) continue;
      const int colour = field.enabled() ? COLOR_WINDOW : COLOR_BTNFACE;
      // The colour behind the text and the brush for the rest of the field must match, or the text
      // would stand on a band of another colour.
      SetBkColor(context, GetSysColor(colour));
      return GetSysColorBrush(colour);
    }
    return nullptr;
  }

  bool handleCommand(HWND, unsigned id, unsigned notification) override {
    // Every id in the page's range is answered with true, even when nothing is done, so it does
    // not reach the menu commands of the main window.
    if (id < kPropertiesPageFirstId || id > kLastId) return false;
    if (refreshing_) return true;
    Editor& editor = *host_.editor;
    if (id == kCompressionId) {
      if (notification == CBN_SELCHANGE) {
        const std::optional<std::size_t> selected = compression_.selected();
        // No selection is passed on as -1.
        selectCompression(editor, selected ? static_cast<int>(*selected) : -1);
      }
      return true;
    }
    // Other notifications, such as EN_CHANGE from the path fields, end here.
    if (notification != BN_CLICKED) return true;
    // The subtraction is signed, so ids below the boxes give negative numbers that match no flag:
    // "!" gives 1 - 20 = -19. The box at offset 29 gives 9, "Задний полноэкранный фон".
    const int checkBoxNumber = static_cast<int>(id) - static_cast<int>(kFirstCheckBoxId);
    if (const std::optional<Flag> flag = package::flagNumbered(checkBoxNumber)) {
      // BS_AUTOCHECKBOX has already switched the box when the click arrives, so checked() is the
      // new state. The refresh then shows what the editor made of it, including the controls that
      // depend on the box.
      checkBoxClick(editor, *flag, checkBoxes_[flagNumber(*flag)].checked());
      refreshFromModel();
      return true;
    }
    // The cases that break have finished when their call returns, so the page is refreshed below.
    // The advice and help cases return without a refresh, and the pickers refresh from their own
    // callbacks once something is chosen.
    switch (id) {
      case kCompressionAdviceId: showCompressionAdvice(editor); return true;
      case kUninstallFolderHelpId: showUninstallFolderHelp(editor); return true;
      case kUninstallShortcutFolderHelpId: showUninstallShortcutFolderHelp(editor); return true;
      case kChooseFullScreenPictureId: chooseFullScreenPicture(editor); break;
      case kChooseSetupWindowPictureId: chooseSetupWindowPicture(editor); break;
      case kChooseMusicId: chooseMusic(editor); break;
      case kChooseProgramId: openProgramPicker(); return true;
      case kChooseUninstallFolderId: openFolderPicker(uninstallFolderPicker(editor)); return true;
      case kChooseUninstallShortcutFolderId: openFolderPicker(uninstallShortcutFolderPicker(editor)); return true;
      default: return true;
    }
    refreshFromModel();
    return true;
  }

 private:
  // A dependent control is enabled exactly while its box is ticked; the launch confirmation box
  // depends on "Запуск программы".
  void applyEnablingRule(const PropertiesFields& fields) {
    // Flag::Uninstall stands in two rows of the table, so its one box switches two fields and two
    // buttons.
    for (const PathField& path : kPathFields) {
      const bool enabled = dependentsEnabled(fields, path.option);
      pathControls_[settingNumber(path.setting)].enable(enabled);
      chooseButtons_[settingNumber(path.setting)].enable(enabled);
    }
    checkBoxes_[flagNumber(Flag::ConfirmRunProgram)].enable(dependentsEnabled(fields, Flag::RunProgram));
  }

  void openProgramPicker() {
    // The callback holds a plain pointer to this page, so the page must outlive the picker window.
    ProgramPickerWindow::show(host_.window, host_.font, programPickerFor(*host_.editor),
                              [this](const std::string& program) {
                                programPicked(*host_.editor, program);
                                refreshFromModel();
                              });
  }

  // The folder picker in mode 2 or 3, over the main window, which it disables while open.
  void openFolderPicker(std::unique_ptr<FolderPicker> picker) {
    // The mode is read in a statement of its own because the picker is moved away in the call
    // below, where reading it could find a null pointer. The callback needs the mode to tell which
    // of the two folders was chosen.
    const FolderPickerMode mode = picker->mode();
    FolderPickerWindow::show(host_.window, host_.window, host_.font, std::move(picker),
                             [this, mode](const FolderChoice& choice) {
                               uninstallFolderPicked(*host_.editor, mode, choice);
                               refreshFromModel();
                             });
  }

  // The order of creation is also the order in which the Tab key visits the controls, so a new
  // control belongs at its place in the reading order.
  void createControls() {
    constexpr int kLeft = 12;
    constexpr int kRight = 325;
    constexpr int kIndent = 17;
    constexpr int kButtonWidth = 66;

    // Left column.
    heading(L"Сжатие", kLeft, 34);
    compression_ = win32ui::ComboBox(add(host_.createControl(
        WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kLeft, 52, 180, 120, kCompressionId)));
    // The levels are added in table order and the list is not sorted, so a row's index is the
    // number that selectCompression() receives and compressionIndex holds.
    for (const CompressionLevel level : package::kCompressionLevels) {
      compression_.add(package::compressionLevelName(level));
    }
    add(host_.createControl(WC_BUTTONW, L"!", WS_TABSTOP, kLeft + 186, 51, 24, 24, kCompressionAdviceId));

    heading(L"Поддерживаемые операционные системы", kLeft, 88);
    // The eight systems in two columns, the older ones first.
    constexpr int kSystemColumn = 150;
    checkBox(Flag::WindowsXp, kLeft, 106, kSystemColumn - 4);
    checkBox(Flag::WindowsServer2003, kLeft, 126, kSystemColumn - 4);
    checkBox(Flag::WindowsVista, kLeft, 146, kSystemColumn - 4);
    checkBox(Flag::Windows7, kLeft, 166, kSystemColumn - 4);
    checkBox(Flag::Windows8, kLeft + kSystemColumn, 106, kSystemColumn - 4);
    checkBox(Flag::Windows81, kLeft + kSystemColumn, 126, kSystemColumn - 4);
    checkBox(Flag::Windows10, kLeft + kSystemColumn, 146, kSystemColumn - 4);
    checkBox(Flag::Windows11, kLeft + kSystemColumn, 166, kSystemColumn - 4);

    heading(L"Во время установки", kLeft, 196);
    checkBox(Flag::FullScreenPicture, kLeft, 214, 280);
    pathRow(Setting::FullScreenPicture, kChooseFullScreenPictureId, kLeft + kIndent, 234, 216);
    checkBox(Flag::SetupWindowPicture, kLeft, 264, 280);
    pathRow(Setting::SetupWindowPicture, kChooseSetupWindowPictureId, kLeft + kIndent, 284, 216);
    checkBox(Flag::Music, kLeft, 314, 280);
    pathRow(Setting::Music, kChooseMusicId, kLeft + kIndent, 334, 216);

    // Right column.
    checkBox(Flag::RunProgram, kRight, 34, 280);
    pathRow(Setting::ProgramToStart, kChooseProgramId, kRight + kIndent, 54, 210);
    checkBox(Flag::ConfirmRunProgram, kRight + kIndent, 82, 270, 30);

    heading(L"Удаление", kRight, 128);
    checkBox(Flag::Uninstall, kRight, 146, 280);
    add(host_.createControl(WC_STATICW, L"Папка для программы удаления", 0, kRight + kIndent, 170, 260, 16));
    pathRow(Setting::UninstallFolder, kChooseUninstallFolderId, kRight + kIndent, 188, 180);
    // The "?" starts at 342 + 180 + 6 + 66 + 6 = 600 and ends at 624, level with the right edge of
    // the "Выбрать" button in the program row. kButtonWidth must equal the width that pathRow()
    // gives its button.
    add(host_.createControl(WC_BUTTONW, L"?", WS_TABSTOP, kRight + kIndent + 180 + 6 + kButtonWidth + 6, 188,
                            24, 24, kUninstallFolderHelpId));
    add(host_.createControl(WC_STATICW, L"Ярлык для программы удаления", 0, kRight + kIndent, 220, 260, 16));
    pathRow(Setting::UninstallShortcutFolder, kChooseUninstallShortcutFolderId, kRight + kIndent, 238, 180);
    add(host_.createControl(WC_BUTTONW, L"?", WS_TABSTOP, kRight + kIndent + 180 + 6 + kButtonWidth + 6, 238,
                            24, 24, kUninstallShortcutFolderHelpId));

    // Below the removal, where the left column has no room left; the long captions take two
    // lines.
    heading(L"После установки", kRight, 288);
    checkBox(Flag::ConfirmDesktopShortcuts, kRight, 306, 290, 30);
    checkBox(Flag::ConfirmStartMenuShortcuts, kRight, 338, 290, 30);

    heading(L"Пакет", kRight, 376);
    checkBox(Flag::OneFile, kRight, 394, 280);

    // Settings have no length limit.
    for (const win32ui::Edit& field : pathControls_) {
      // Only six entries of the array have a control; the check skips the unused ones.
      if (field) field.removeLengthLimit();
    }
    // As the window opens, before any project is shown: every dependent control disabled.
    applyEnablingRule(host_.editor->propertiesFields());
  }

  void heading(const wchar_t* text, int x, int y) {
    win32ui::Label(add(host_.createControl(WC_STATICW, text, 0, x, y, 290, 16))).setFont(headingFont_);
  }

  // Caption, array slot and id all come from the one flag number: Flag::OneFile, number 17, gets
  // the id at offset 37, from which handleCommand() finds the flag again.
  void checkBox(Flag flag, int x, int y, int width, int height = 18) {
    const int number = flagNumber(flag);
    checkBoxes_[number] = win32ui::CheckBox(add(host_.createControl(
        WC_BUTTONW, kCheckBoxCaptions[number], WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE, x, y, width,
        height, kFirstCheckBoxId + number)));
  }

  // A read-only path field and its "Выбрать" to the right of it.
  void pathRow(Setting setting, unsigned buttonId, int x, int y, int fieldWidth) {
    const int number = settingNumber(setting);
    // The field has no WS_TABSTOP, so the keyboard goes straight to its button. It is 2 lower in
    // height than the button and starts 1 further down, which centres the two on each other.
    pathControls_[number] = win32ui::Edit(
        add(host_.createControl(WC_EDITW, L"", ES_READONLY | ES_AUTOHSCROLL, x, y + 1, fieldWidth, 22,
                                kFirstPathFieldId + number, WS_EX_CLIENTEDGE)));
    chooseButtons_[number] = win32ui::Button(
        add(host_.createControl(WC_BUTTONW, L"Выбрать", WS_TABSTOP, x + fieldWidth + 6, y, 66, 24, buttonId)));
  }

  HWND add(HWND control) {
    // The main window shows and hides a page through this list; a control left out of it would
    // stay visible on all the tabs.
    controls_.push_back(control);
    return control;
  }

  // A copy made when the page is created. Its font remains the one from that moment, so the main
  // window has to keep that font alive after a change of DPI.
  PageHost host_;
  HFONT headingFont_ = nullptr;
  std::vector<HWND> controls_;
  win32ui::ComboBox compression_;
  // By flag number; index 0 unused.
  std::array<win32ui::CheckBox, package::kFlagCount + 1> checkBoxes_ = {};
  // The path fields and their "Выбрать" buttons by setting number 10 to 15; the rest unused.
  std::array<win32ui::Edit, package::kSettingCount + 1> pathControls_ = {};
  std::array<win32ui::Button, package::kSettingCount + 1> chooseButtons_ = {};
  bool refreshing_ = false;
};

}  // namespace

// The class is local to its source file, so the main window knows the page only through the
// TabPage interface.
std::unique_ptr<TabPage> createPropertiesPage(const PageHost& host) {
  return std::make_unique<PropertiesPage>(host);
}

}  // namespace qm::editor::win32
