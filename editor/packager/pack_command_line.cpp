#include "editor/packager/pack_command_line.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>

#include "base/text.h"
#include "editor/editor.h"
#include "editor/windowless_editor_ui.h"
#include "editor/packager/pack_command.h"
#include "editor/packager/pack_ui.h"
#include "package/setup_info.h"
#include "package/data_file.h"

namespace qm::editor::packager {
namespace {

// How often the progress line on a terminal is rewritten at most.
constexpr double kRefreshSeconds = 0.25;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

std::string folderOf(const std::string& path) {
  const auto separator = path.rfind('\\');
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string nameOf(const std::string& path) {
  const auto separator = path.rfind('\\');
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string percentOf(std::uint64_t position, std::uint64_t maximum) {
  return std::to_string(maximum == 0 ? 100 : position * 100 / maximum) + "%";
}

std::string speedOf(std::uint64_t bytes, double seconds) {
  if (seconds <= 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, ", %.1f МБ/с", static_cast<double>(bytes) / kBytesPerMegabyte / seconds);
  return text;
}

// The editor's questions never come up while a project is loaded for packing; only the
// version message does, and it is printed.
class ConsoleEditorUi final : public WindowlessEditorUi {
 public:
  explicit ConsoleEditorUi(PackConsole& console) : console_(console) {}
  void report(const std::string& text) override { console_.writeError(text + "\n"); }

 private:
  PackConsole& console_;
};

// The Pack command's user interface on a console: questions answered from the command line,
// boxes printed, the packing window and the title turned into a progress line.
class ConsolePackUi final : public PackUi {
 public:
  ConsolePackUi(PackConsole& console, const PackRequest& request)
      : console_(console), request_(request) {}

  void showError(const std::string& text) override {
    endProgressLine();
    console_.writeError(text + "\n");
  }
  void showErrorWithoutOwner(const std::string& text) override { showError(text); }

  bool ask(PackQuestion question, const std::string& text) override {
    const auto [answer, note] = answerTo(question);
    // Packing asks again, with the same text, about a missing file that was accepted before
    // anything was written; it was printed once.
    if (answeredAlready_.insert(text).second) {
      endProgressLine();
      console_.writeError(text + " " + note + "\n");
    }
    return answer;
  }
  // Every question comes through ask; a text without a kind is refused.
  bool askYesNo(const std::string& text, const std::string&) override {
    showError(text + " Нет");
    return false;
  }
  bool checksFilesBeforeWriting() const override { return true; }
  void showBytesPacked(std::uint64_t bytes) override { bytesPacked_ = bytes; }
  std::optional<std::string> browseForFolder(const std::string&, const std::string&) override {
    return request_.outputFolder;
  }
  void activeTabChanged(Tab) override {}

  void createPackingWindow() override {
    windowOpen_ = true;
    startSeconds_ = console_.seconds();
  }
  void showPackingWindow() override {
    shown_ = true;
    drawProgress(true);
  }
  void closePackingWindow() override {
    if (lineOpen_) drawProgress(true);
    endProgressLine();
    windowOpen_ = false;
  }
  // The text changes once the entries are done, whether the data is then compressed or stored.
  void setPackingText(const std::string& text) override {
    if (text != kCompressingText) return;
    // A log ends the entries with the count they reached, if its last line did not show it.
    if (shown_ && !console_.outputIsTerminal() && loggedEntries_ != entriesDone_) drawProgress(true);
    afterEntries_ = true;
  }
  void setProgress(std::uint64_t position, std::uint64_t maximum) override {
    if (afterEntries_) {
      compressedPosition_ = position;
      compressedMaximum_ = maximum;
      if (console_.outputIsTerminal()) drawProgress(position == maximum);
      return;
    }
    entriesDone_ = position;
    entriesTotal_ = maximum;
    if (!shown_) return;
    if (console_.outputIsTerminal()) {
      drawProgress(position == maximum);
      return;
    }
    // Without a terminal, a line each time the percentage moves, so that a log holds at most
    // about a hundred of them however many files the project has.
    if (!loggedEntries_ || percentOf(position, maximum) != percentOf(*loggedEntries_, maximum)) drawProgress(true);
  }
  std::string mainWindowTitle() override { return {}; }
  void setMainWindowTitle(const std::string& title) override {
    // Packing writes its own count into the title, and puts the saved title back at the end;
    // the compression's step names are the only titles worth a line.
    if (!windowOpen_ || !afterEntries_) return;
    if (step_.empty()) compressionStartSeconds_ = console_.seconds();
    step_ = title;
    if (console_.outputIsTerminal()) {
      drawProgress(true);
    } else {
      console_.writeOutput(step_ + "\n");
    }
  }
  void processPendingMessages() override {}

 private:
  std::pair<bool, std::string> answerTo(PackQuestion question) const {
    switch (question) {
      case PackQuestion::MissingOptionalFile:
        return {true, "Да: пакет собирается без этого файла"};
      case PackQuestion::ExistingPackageFile:
        if (request_.replaceExisting) return {true, "Да (--yes)"};
        return {false, "Нет: без --yes пакет в папке не заменяется"};
      case PackQuestion::MissingFile:
      case PackQuestion::UnreadableFile:
        if (request_.skipMissingFiles) return {true, "Да: файл пропускается (--skip-missing)"};
        return {false, "Нет: с --skip-missing такой файл пропускается"};
    }
    return {false, "Нет"};
  }

  std::string progressText() const {
    const double now = console_.seconds();
    if (!step_.empty()) {
      // Until the data is loaded the step has no size to count against.
      if (compressedMaximum_ == 0) return step_;
      return step_ + ": " + percentOf(compressedPosition_, compressedMaximum_) +
             speedOf(compressedPosition_, now - compressionStartSeconds_);
    }
    return "Упаковка: " + std::to_string(entriesDone_) + " из " + std::to_string(entriesTotal_) +
           " файлов, " + percentOf(entriesDone_, entriesTotal_) +
           speedOf(bytesPacked_, now - startSeconds_);
  }

  // On a terminal the line is rewritten in place, at most a few times a second unless forced;
  // otherwise every call is a line of its own.
  void drawProgress(bool force) {
    const std::string text = progressText();
    if (!console_.outputIsTerminal()) {
      if (!afterEntries_) loggedEntries_ = entriesDone_;
      console_.writeOutput(text + "\n");
      return;
    }
    const double now = console_.seconds();
    if (!force && lineOpen_ && now - lastDrawSeconds_ < kRefreshSeconds) return;
    lastDrawSeconds_ = now;
    std::string line = "\r" + text;
    // Blanks over what a longer line before left on the screen, counted in characters: a
    // Cyrillic letter takes two bytes and one column.
    const std::size_t length = text::characterCount(text);
    if (length < lastLineLength_) line.append(lastLineLength_ - length, ' ');
    lastLineLength_ = length;
    console_.writeOutput(line);
    lineOpen_ = true;
  }

  void endProgressLine() {
    if (!lineOpen_) return;
    console_.writeOutput("\n");
    lineOpen_ = false;
    lastLineLength_ = 0;
  }

  PackConsole& console_;
  const PackRequest& request_;
  std::set<std::string> answeredAlready_;
  bool windowOpen_ = false;
  bool shown_ = false;
  bool afterEntries_ = false;
  // The entry count of the last line written without a terminal.
  std::optional<std::uint64_t> loggedEntries_;
  std::uint64_t entriesDone_ = 0;
  std::uint64_t entriesTotal_ = 0;
  std::uint64_t bytesPacked_ = 0;
  std::uint64_t compressedPosition_ = 0;
  std::uint64_t compressedMaximum_ = 0;
  std::string step_;
  double startSeconds_ = 0;
  double compressionStartSeconds_ = 0;
  double lastDrawSeconds_ = 0;
  bool lineOpen_ = false;
  std::size_t lastLineLength_ = 0;
};

bool isOption(const std::string& argument) { return argument.starts_with("--"); }

}  // namespace

ParsedPackArguments parsePackArguments(const std::vector<std::string>& arguments) {
  ParsedPackArguments parsed;
  PackArguments result;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (argument == "--help" || argument == "-h") {
      parsed.helpAsked = true;
      return parsed;
    }
    if (argument == "--yes") {
      result.replaceExisting = true;
    } else if (argument == "--skip-missing") {
      result.skipMissingFiles = true;
    } else if (argument == "--setup") {
      result.setupProgram = value();
      if (!result.setupProgram || result.setupProgram->empty()) {
        parsed.error = "После --setup нужен путь к программе установки";
        return parsed;
      }
    } else if (argument == "--one-file") {
      result.oneFile = true;
    } else if (argument == "--sign") {
      result.signCommand = value();
      if (!result.signCommand || result.signCommand->empty()) {
        parsed.error = "После --sign нужна команда подписи с {file} на месте подписываемого файла";
        return parsed;
      }
    } else if (argument == "--drive") {
      const std::optional<std::string> mapping = value();
      if (!mapping || mapping->size() < 3 || (*mapping)[1] != '=' ||
          !std::isalpha(static_cast<unsigned char>((*mapping)[0]))) {
        parsed.error = "После --drive нужна буква диска и папка, например --drive C=/srv/windows";
        return parsed;
      }
      result.drives.emplace_back(
          static_cast<char>(std::toupper(static_cast<unsigned char>((*mapping)[0]))),
          mapping->substr(2));
    } else if (isOption(argument)) {
      parsed.error = "Неизвестный параметр " + argument;
      return parsed;
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() != 2) {
    parsed.error = positional.size() < 2 ? "Нужны файл проекта и папка для пакета"
                                         : "Лишний параметр " + positional[2];
    return parsed;
  }
  result.project = positional[0];
  result.outputFolder = positional[1];
  parsed.arguments = std::move(result);
  return parsed;
}

std::string packUsage(std::string_view programCall) {
  const std::string call(programCall);
  return "Упаковка проекта Quillmaker без окна.\n"
         "\n"
         "  " + call + " <проект.qmp> <папка пакета> [--yes] [--skip-missing] [--setup <setup.exe>]"
         " [--one-file] [--sign \"<команда>\"] [--drive X=<папка>]...\n"
         "\n"
         "  --yes            заменить setup.pak и setup.info, если они уже есть в папке\n"
         "  --skip-missing   собрать пакет без файлов проекта, которых нет или которые не читаются\n"
         "  --setup <путь>   программа установки для пакета (иначе setup.exe рядом с программой)\n"
         "  --one-file       пакет одним файлом setup.exe, что бы ни говорил проект\n"
         "  --sign <команда> подписать программу удаления, затем setup.exe: команда подписывает\n"
         "                   файл {file} на месте (cmd в Windows, /bin/sh в Linux)\n"
         "  --drive X=<папка> где лежит диск X: путей проекта (Z: — корень /, как в Wine);\n"
         "                   только для quillmaker-pack\n"
         "\n"
         "Код выхода: 0 — пакет собран; 1 — отказ, ничего не записано; 2 — сбой при записи,\n"
         "записанное удалено.\n";
}

int runPackCommand(const PackRequest& request, platform::System& system, PackConsole& console) {
  const std::optional<std::string> bytes = platform::readWholeFile(system, request.project);
  if (!bytes) {
    console.writeError("Файл проекта " + request.project +
                       (system.fileExists(request.project) ? " недоступен\n" : " не найден\n"));
    return kRefusedExitCode;
  }
  ConsoleEditorUi editorUi(console);
  Editor editor(editorUi);
  if (!editor.loadProjectBytes(request.project, *bytes)) return kRefusedExitCode;
  // The window packs without the setup program and says so at the end; a script is better
  // served by no package at all.
  if (!system.fileExists(request.setupProgram)) {
    console.writeError("Программа установки " + request.setupProgram +
                       " не найдена, без нее пакет не собирается\n");
    return kRefusedExitCode;
  }

  ConsolePackUi ui(console, request);
  const PackOutcome outcome = packProject(editor, ui, system, folderOf(request.setupProgram),
                                          nameOf(request.setupProgram), request.options);
  switch (outcome) {
    case PackOutcome::Packed:
      console.writeOutput("Пакет собран: " +
                          (request.shownOutputFolder.empty() ? request.outputFolder
                                                             : request.shownOutputFolder) +
                          "\n");
      return kPackedExitCode;
    case PackOutcome::Refused:
      return kRefusedExitCode;
    case PackOutcome::Abandoned:
      return kFailedExitCode;
    case PackOutcome::PackedWithCopyFailures:
      break;
  }
  // A package without its setup program or a file it names is not one a script should ship.
  if (request.options.oneFile || editor.project().settings.has(package::Flag::OneFile)) {
    system.deleteFile(platform::joinPath(request.outputFolder, "setup.exe"));
    console.writeError("Пакет не собран, setup.exe удален\n");
    return kFailedExitCode;
  }
  for (const std::string_view name : {package::kSetupInfoFileName, package::kDataFileName}) {
    system.deleteFile(platform::joinPath(request.outputFolder, std::string(name)));
  }
  console.writeError("Пакет не собран, setup.info и setup.pak удалены\n");
  return kFailedExitCode;
}

}  // namespace qm::editor::packager
