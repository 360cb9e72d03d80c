#pragma once
// What the Pack command needs from the editor's windows, without knowing about them: message
// boxes, the folder browser, the packing window with its progress bar and text, the main
// window's title and the processing of pending window messages. The Windows layer implements it
// on the main window and the packing window; tests answer from a script.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace qm::editor::packager {

// The packing window: a small disabled tool window that shows the progress.
inline constexpr std::string_view kPackingWindowTitle = "Упаковка файлов";
inline constexpr std::string_view kPackingWindowHeading = "Пожалуйста, подождите...";
inline constexpr std::string_view kPackingText =
    "Производится упаковка, этот процесс займет некоторое время";
inline constexpr std::string_view kCompressingText =
    "Производится сжатие, этот процесс займет некоторое время";

// What a Yes/No question of the command is about, for a user interface that answers without
// showing the question (the command line).
enum class PackQuestion {
  MissingOptionalFile,  // a picture or the music that the project names is not there
  ExistingPackageFile,  // "setup.pak" or "setup.info" is already in the package folder
  MissingFile,          // a file of the project is not there
  UnreadableFile,       // a file of the project cannot be opened
};

class PackUi {
 public:
  virtual ~PackUi() = default;

  // A question of the command, titled "Подтверждение"; true for Yes. A window shows it as it
  // shows every Yes/No question.
  virtual bool ask(PackQuestion question, const std::string& text);
  // Whether the files of the project are looked for before anything is written, so that a
  // missing one can refuse the package while the folder is still untouched. A window asks about
  // each only when it comes to it.
  virtual bool checksFilesBeforeWriting() const { return false; }
  // The bytes of file contents packed so far, after each file.
  virtual void showBytesPacked(std::uint64_t bytes) { static_cast<void>(bytes); }

  // A message box titled "Ошибка" with the error icon and an OK button, owned by the main window.
  virtual void showError(const std::string& text) = 0;
  // The same box without an owner window, as the compression reports its failures.
  virtual void showErrorWithoutOwner(const std::string& text) = 0;
  // A Yes/No question without icon; true for Yes.
  virtual bool askYesNo(const std::string& text, const std::string& title) = 0;
  // The main window's folder browser (hidden folders shown): its title and the label above the
  // tree. The chosen folder's full path; nothing when the user cancels.
  virtual std::optional<std::string> browseForFolder(const std::string& title,
                                                     const std::string& label) = 0;
  // The command has made another tab the editor's active one (Editor::activeTab); the window
  // shows that page.
  virtual void activeTabChanged(Tab tab) = 0;

  // The packing window: created hidden, with kPackingText below its progress bar; shown centred
  // on the main window, which stays disabled while it is shown; closed (which enables the main
  // window again) and destroyed. Only one exists at a time.
  virtual void createPackingWindow() = 0;
  virtual void showPackingWindow() = 0;
  virtual void closePackingWindow() = 0;
  // The text below the bar.
  virtual void setPackingText(const std::string& text) = 0;
  // The bar's position and maximum, as counts of entries or of bytes; a bar with a smaller
  // range scales them.
  virtual void setProgress(std::uint64_t position, std::uint64_t maximum) = 0;

  virtual std::string mainWindowTitle() = 0;
  virtual void setMainWindowTitle(const std::string& title) = 0;

  // Processes the window messages that are waiting, so that the windows repaint while the
  // command runs on the GUI thread.
  virtual void processPendingMessages() = 0;
};

inline bool PackUi::ask(PackQuestion, const std::string& text) {
  return askYesNo(text, "Подтверждение");
}

}  // namespace qm::editor::packager
