#pragma once
// The commands of the Properties tab ("Свойства") apart from its window: the check boxes with
// the controls each one enables, the compression list, the picture and music dialogs, the help
// and advice boxes, and what the pickers opened from the tab write back. Each works on the
// editor's copy of the tab's fields (Editor::propertiesFields), which the window shows.

#include <memory>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "editor/folder_picker.h"
#include "editor/program_picker.h"

namespace qm::editor {

inline constexpr std::string_view kPictureDialogTitle = "Выберите картинку";
inline constexpr std::string_view kPictureDialogFilter = "bmp,jpg|*.bmp;*.jpg;*.jpeg";
inline constexpr std::string_view kMusicDialogTitle = "Выберите музыкальный файл";
inline constexpr std::string_view kMusicDialogFilter = "wav,mp3,wma|*.wav;*.mp3;*.wma";

inline constexpr std::string_view kUninstallFolderHelp =
    "В выбранную папку будет автоматически скопирован лог-файл установки и программа для "
    "удаления установленной программы. Обычно этой папкой является папка установленной "
    "программы (Например: Моя компания\\Мой продукт).";
inline constexpr std::string_view kUninstallShortcutFolderHelp =
    "В выбранную папку будет помещен ярлык программы удаления, для того чтобы пользователь мог "
    "легко удалить установленную программу. Обычно эта папка находится в меню \"Пуск\" "
    "(Например: %Start Menu%\\Моя компания\\Мой продукт).";
inline constexpr std::string_view kCompressionAdvice =
    "Не комендуется включать сжатие для проектов более 100 Мб, т.к. извлечение займет "
    "значительное время. Если Ваш проект более 100 Мб, то выберите сжатие \"Нет\".";
// The advice of "!" while the list shows "Ультра".
inline constexpr std::string_view kUltraCompressionAdvice =
    "Сжатие \"Ультра\" дает самый маленький пакет: одинаковые файлы хранятся в нем один раз, а "
    "данные сжимаются алгоритмом LZMA2 на всех ядрах процессора. Упаковка идет в несколько раз "
    "дольше, чем со сжатием \"Максимум\", и занимает несколько сотен мегабайт памяти; "
    "распаковка перед установкой тоже дольше. Такой пакет устанавливает только программа "
    "установки этой или более новой версии Quillmaker.";

// Whether the controls that depend on the box of `flag` are enabled: exactly while that box
// is ticked. For "Запуск программы" they are its field, its "Выбрать" and the launch
// confirmation box; for "Удалять программу" both uninstaller fields and their "Выбрать".
bool dependentsEnabled(const PropertiesFields& fields, Flag flag);

// A click on the check box of `flag`, now ticked or not: the box takes its state and the project
// is marked modified. Unticking "Запуск программы" also unticks the launch confirmation box.
void checkBoxClick(Editor& editor, Flag flag, bool ticked);

// The compression list now shows item (0 to 4).
void selectCompression(Editor& editor, int item);

// "Выбрать" beside "Задний полноэкранный фон" / "Фон программы установки": the picture dialog;
// on OK the field takes the chosen file's full name. A name that code page 1251 cannot hold is
// refused, naming the field by the caption of its option.
void chooseFullScreenPicture(Editor& editor);
void chooseSetupWindowPicture(Editor& editor);
// "Выбрать" beside "Фоновая музыка": the music dialog, the same way.
void chooseMusic(Editor& editor);

// "?" beside "Папка для программы удаления" / "Ярлык для программы удаления", "!" beside the
// compression list (the advice of the level it shows: "Ультра" has its own).
void showUninstallFolderHelp(Editor& editor);
void showUninstallShortcutFolderHelp(Editor& editor);
void showCompressionAdvice(Editor& editor);

// "Выбрать" beside the program field: the program picker over a copy of the folder tree as it is
// now. The window shows it and reports the program chosen there.
std::unique_ptr<ProgramPicker> programPickerFor(Editor& editor);
// The program picker confirmed a program: it goes into the program field.
void programPicked(Editor& editor, const std::string& program);

// "Выбрать" beside the uninstaller folder (picker mode 2) / beside the uninstaller shortcut
// folder (mode 3): the folder picker over a copy of the folder tree as it is now.
std::unique_ptr<FolderPicker> uninstallFolderPicker(Editor& editor);
std::unique_ptr<FolderPicker> uninstallShortcutFolderPicker(Editor& editor);
// The folder picker of mode 2 or 3 confirmed a folder: its project path goes into the field of
// the mode. Any other mode writes nothing here.
void uninstallFolderPicked(Editor& editor, FolderPickerMode mode, const FolderChoice& choice);

}  // namespace qm::editor
