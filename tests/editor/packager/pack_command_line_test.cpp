// Packing from the command line, over the in-memory machine: the arguments, the answers the
// command gives in place of the user, the exit codes, the progress, and bad input that must end
// with a clear message and never a half-written package.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "editor/packager/pack_command.h"
#include "editor/packager/pack_command_line.h"
#include "editor/project_file.h"
#include "platform/memory/memory_system.h"
#include "tests/editor/packager/example_package.h"
#include "tests/editor/packager/inflate_stream.h"
#include "tests/editor/packager/scripted_pack_ui.h"
#include "tests/editor/scripted_editor_ui.h"
#include "tests/support/tiny_program.h"

namespace qm::editor::packager {
namespace {

using platform::MemorySystem;
using platform::Operation;

// The project lives apart from the sources and the package, so a dump of the package folder shows
// only what packing put there.
constexpr const char* kProject = "C:\\Проекты\\пример.qmp";
// The trailing backslash is part of the value: tests append a file name directly. The package
// folder below has none, so its users add the separator themselves.
constexpr const char* kSources = "C:\\Исходники\\";
constexpr const char* kPackage = "C:\\Пакет";
constexpr const char* kSetupProgram = "C:\\Quillmaker\\setup.exe";

// Keeps what the command prints in two separate strings and puts the terminal flag and the clock
// under the test's control, so that exact output can be compared without real time or a real
// console.
class RecordingConsole : public PackConsole {
 public:
  // Text is only ever appended here, so a second run on the same console adds to what the first
  // one printed unless the test clears it.
  std::string output;
  std::string errors;
  bool terminal = false;
  // The clock moves on by this much every time it is read.
  double tick = 0;
  // Runs after every write to the output, to change the machine while packing goes on.
  std::function<void(const std::string&)> onOutput;

  void writeOutput(std::string_view text) override {
    // The text is stored before the hook runs, so a hook sees output that already holds the line
    // it was called for. The hook gets a string of its own, not the view.
    output += text;
    if (onOutput) onOutput(std::string(text));
  }
  void writeError(std::string_view text) override { errors += text; }
  bool outputIsTerminal() const override { return terminal; }
  // The clock moves first and is read after: with a tick of 0.5 the first call gives 0.5 and the
  // second 1.0. With the default tick of 0 each call gives 0, so no time passes for the command.
  double seconds() const override { return now_ += tick; }

 private:
  // Mutable because the interface declares seconds() const, while each reading here has to advance
  // the time.
  mutable double now_ = 0;
};

// The example project saved as a file on the machine, with the setup program in place.
struct CommandLine {
  MemorySystem system;
  RecordingConsole console;
  // Only the three paths are filled in; the switches keep their defaults. A test changes the
  // request after construction and before run().
  PackRequest request{.project = kProject, .outputFolder = kPackage, .setupProgram = kSetupProgram};

  // The change runs after the example is built and before the project is saved, so it can override
  // any part of the example. The editor is local to the constructor: what reaches the command is
  // only the project file on the machine.
  explicit CommandLine(const std::string& compression = "Нет",
                       const std::function<void(Project&)>& change = {}) {
    ScriptedUi editorUi;
    Editor editor(editorUi);
    example::build(editor, system, kSources, compression);
    if (change) change(editor.project());
    system.addFile(kProject, writeProjectFile(editor.project()));
    // These few bytes do for tests that merely copy the setup program. Tests that sign or pack one
    // file replace them with a small Windows program before calling run().
    system.addFile(kSetupProgram, "MZ setup");
  }

  // Can be called again on the same machine: the second run then meets the files that the first
  // one left.
  int run() { return runPackCommand(request, system, console); }
  std::optional<std::string> packageFile(const std::string& name) const {
    // An absent file gives nullopt and an empty one gives an empty string, a difference the tests
    // for leftovers rely on.
    return system.fileContent(std::string(kPackage) + "\\" + name);
  }
};

TEST(PackArguments, ReadTheCommandLine) {
  const ParsedPackArguments plain = parsePackArguments({"проект.qmp", "пакет"});
  ASSERT_TRUE(plain.arguments) << plain.error;
  EXPECT_EQ(plain.arguments->project, "проект.qmp");
  EXPECT_EQ(plain.arguments->outputFolder, "пакет");
  EXPECT_FALSE(plain.arguments->replaceExisting);
  EXPECT_FALSE(plain.arguments->skipMissingFiles);
  EXPECT_EQ(plain.arguments->setupProgram, std::nullopt);

  // Options may stand before, between and after the two positional parameters. The project and the
  // folder are the first and second words that are neither an option nor an option's value, here
  // "p.qmp" and "out".
  const ParsedPackArguments full = parsePackArguments(
      {"--yes", "p.qmp", "--drive", "c=/srv/windows", "out", "--skip-missing", "--setup",
       "/opt/setup.exe", "--drive", "D=/mnt/d"});
  ASSERT_TRUE(full.arguments) << full.error;
  EXPECT_TRUE(full.arguments->replaceExisting);
  EXPECT_TRUE(full.arguments->skipMissingFiles);
  EXPECT_EQ(full.arguments->setupProgram, "/opt/setup.exe");
  // The letter is stored in upper case, so "c=/srv/windows" becomes the pair 'C' and
  // "/srv/windows". Repeated --drive options add up in the order given.
  EXPECT_EQ(full.arguments->drives,
            (std::vector<std::pair<char, std::string>>{{'C', "/srv/windows"}, {'D', "/mnt/d"}}));

  EXPECT_FALSE(full.arguments->oneFile);
  EXPECT_EQ(full.arguments->signCommand, std::nullopt);

  const ParsedPackArguments signedOneFile =
      parsePackArguments({"p.qmp", "out", "--one-file", "--sign", "signtool sign /a {file}"});
  ASSERT_TRUE(signedOneFile.arguments) << signedOneFile.error;
  EXPECT_TRUE(signedOneFile.arguments->oneFile);
  EXPECT_EQ(signedOneFile.arguments->signCommand, "signtool sign /a {file}");

  // A request for help is recognised even though the package folder is not given, a line that
  // would otherwise be an error.
  EXPECT_TRUE(parsePackArguments({"p.qmp", "--help"}).helpAsked);

  struct Bad {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Besides wrong counts and unknown options, the table covers values of the wrong shape: "C:/srv"
  // has no equals sign, "1=/srv" has no letter before it, and an empty signing command gets the
  // same message as an absent one.
  const Bad bad[] = {
      {{}, "Нужны файл проекта и папка для пакета"},
      {{"p.qmp"}, "Нужны файл проекта и папка для пакета"},
      {{"p.qmp", "out", "more"}, "Лишний параметр more"},
      {{"p.qmp", "out", "--force"}, "Неизвестный параметр --force"},
      {{"p.qmp", "out", "--setup"}, "После --setup нужен путь к программе установки"},
      {{"p.qmp", "out", "--drive", "C:/srv"},
       "После --drive нужна буква диска и папка, например --drive C=/srv/windows"},
      {{"p.qmp", "out", "--drive", "1=/srv"},
       "После --drive нужна буква диска и папка, например --drive C=/srv/windows"},
      {{"p.qmp", "out", "--sign"}, "После --sign нужна команда подписи с {file} на месте подписываемого файла"},
      {{"p.qmp", "out", "--sign", ""}, "После --sign нужна команда подписи с {file} на месте подписываемого файла"},
  };
  for (const Bad& c : bad) {
    const ParsedPackArguments parsed = parsePackArguments(c.arguments);
    // No arguments may come back beside an error, so a caller that tests only for their presence
    // cannot run a half-read command line.
    EXPECT_FALSE(parsed.arguments) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(PackCommandLine, PacksWhatTheWindowPacks) {
  for (const std::string compression : {"Нет", "Среднее"}) {
    SCOPED_TRACE(compression);
    CommandLine command(compression);
    EXPECT_EQ(command.run(), kPackedExitCode) << command.console.errors;
    EXPECT_EQ(command.console.errors, "");

    // The window, on the same project file, into another folder.
    ScriptedUi editorUi;
    Editor editor(editorUi);
    // The window loads the very bytes that the command has read, so a difference between the two
    // packages can come only from the packing.
    ASSERT_TRUE(editor.loadProjectBytes(kProject, *command.system.fileContent(kProject)));
    ScriptedPackUi windowUi;
    windowUi.folderAnswers.push_back("C:\\Окно");
    packProject(editor, windowUi, command.system, "C:\\Quillmaker");
    windowUi.expectFinished();

    for (const char* name : {"setup.info", "setup.pak", "setup.exe"}) {
      EXPECT_EQ(command.packageFile(name),
                command.system.fileContent(std::string("C:\\Окно\\") + name))
          << name;
    }
    const std::string data = command.packageFile("setup.pak").value_or("");
    // Without compression the file is the plain concatenation of the sources; otherwise it has to
    // be inflated first. A stream that does not inflate turns into "<damaged>", which fails the
    // comparison with a readable value.
    EXPECT_EQ(compression == "Нет" ? data : inflateStream(data).value_or("<damaged>"),
              example::kData);
    EXPECT_EQ(command.packageFile("setup.pak.temp"), std::nullopt);
  }
}

// Each bad input ends with its message and exit code, and the package folder as it was: empty
// here, or holding the earlier package.
TEST(PackCommandLine, BadInputLeavesNoPackage) {
  const std::string earlierInfo = "earlier setup.info";
  const std::string earlierData = "earlier setup.pak";
  struct Case {
    std::string name;
    // Runs when the package folder already exists and before the folder is recorded, so whatever
    // it places there counts as the state to be kept.
    std::function<void(CommandLine&)> arrange;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"missing project",
       [](CommandLine& c) { c.request.project = "C:\\Проекты\\нет.qmp"; }, kRefusedExitCode,
       "Файл проекта C:\\Проекты\\нет.qmp не найден\n"},
      {"damaged project",
       [](CommandLine& c) { c.system.addFile(kProject, "PK\x03\x04 not a project\r\n"); },
       kRefusedExitCode, "Неверная версия файла проекта\n"},
      {"missing setup program", [](CommandLine& c) { c.system.deleteFile(kSetupProgram); },
       kRefusedExitCode,
       "Программа установки C:\\Quillmaker\\setup.exe не найдена, без нее пакет не собирается\n"},
      {"folder that cannot be made",
       [](CommandLine& c) {
         // The loop below has already made the package folder, so a subfolder is needed to make
         // the command create one and fail.
         c.request.outputFolder = "C:\\Пакет\\Новый";
         c.system.failOn(Operation::CreateFolder, "C:\\Пакет\\Новый");
       },
       kRefusedExitCode, "Выбранная директория недоступна\n"},
      {"folder that cannot be written",
       [](CommandLine& c) { c.system.failOn(Operation::OpenForWriting, kPackage); },
       kRefusedExitCode,
       "Не удается создать файл setup.pak, возможно у вас нет прав на запись в сохраняемый "
       "каталог\n"},
      {"package already there",
       [&](CommandLine& c) {
         c.system.addFile("C:\\Пакет\\setup.pak", earlierData);
         c.system.addFile("C:\\Пакет\\setup.info", earlierInfo);
       },
       kRefusedExitCode,
       "Файл setup.pak уже существует! Перезаписать? Нет: без --yes пакет в папке не "
       "заменяется\nПрервано пользователем!\n"},
      {"missing file",
       [](CommandLine& c) { c.system.deleteFile(std::string(kSources) + "пусто.txt"); },
       kRefusedExitCode,
       "Файл C:\\Исходники\\пусто.txt не найден! Продолжить? Нет: с --skip-missing такой файл "
       "пропускается\nПрервано пользователем!\n"},
      {"file that vanishes while packing",
       [&](CommandLine& c) {
         // An earlier package together with replaceExisting lets the command get past both
         // questions and begin writing, which is why this case ends with the failed code and not
         // the refused one.
         c.system.addFile("C:\\Пакет\\setup.pak", earlierData);
         c.system.addFile("C:\\Пакет\\setup.info", earlierInfo);
         c.request.replaceExisting = true;
         c.console.onOutput = [&c](const std::string& line) {
           // The file is deleted once the first entry is reported done. The check made before
           // packing has found it by then, so its absence is met only when its turn to be copied
           // comes.
           if (line.starts_with("Упаковка: 1 из")) {
             c.system.deleteFile(std::string(kSources) + "Справка.txt");
           }
         };
       },
       kFailedExitCode,
       "Файл setup.pak уже существует! Перезаписать? Да (--yes)\n"
       "Файл setup.info уже существует! Перезаписать? Да (--yes)\n"
       "Файл C:\\Исходники\\Справка.txt не найден! Продолжить? Нет: с --skip-missing такой "
       "файл пропускается\nПрервано пользователем!\n"},
      {"signing command without the file's place",
       [](CommandLine& c) { c.request.options.signCommand = "signtool sign /a setup.exe"; },
       kRefusedExitCode,
       "В команде подписи нет {file}: на его место подставляется путь к подписываемому файлу\n"},
      {"signing command that fails",
       [](CommandLine& c) {
         c.system.addFile(kSetupProgram, qm::testing::tinyWindowsProgram());
         // The first member asks for one file, the second is the signing command. Two signings
         // would follow, the uninstaller's and then setup.exe's; the runner fails the first, hence
         // Uninstall.exe in the message.
         c.request.options = {true, "osslsigncode sign -pkcs12 author.pfx {file}"};
         c.system.setCommandRunner([](const std::string&) {
           return platform::CommandResult{1, "Failed to read PKCS#12 file"};
         });
       },
       kFailedExitCode,
       "Команда подписи файла «Uninstall.exe» завершилась с кодом 1, пакет не собран:\n"
       "Failed to read PKCS#12 file\n"},
      {"file that cannot be read halfway",
       [](CommandLine& c) {
         // Only reading the bytes fails, not opening the file. The checks before packing therefore
         // pass, no question is asked, and the error comes after writing has begun.
         c.system.failOn(Operation::ReadBytes, std::string(kSources) + "Справка.txt");
       },
       kFailedExitCode, "Не удалось прочитать файл «C:\\Исходники\\Справка.txt»\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandLine command;
    command.system.addFolder(kPackage);
    c.arrange(command);
    // Taken after arrange, since a case may add files to the folder itself.
    const std::string packageBefore = command.system.dumpFiles(kPackage);
    // Decides which rule applies below: an earlier package is compared by content, while an empty
    // folder is compared by its listing.
    const bool hadPackage = command.packageFile("setup.pak").has_value();

    EXPECT_EQ(command.run(), c.exitCode);
    EXPECT_EQ(command.console.errors, c.message);
    if (hadPackage) {
      // The earlier data stays; its description is gone only when the new one was begun.
      EXPECT_EQ(command.packageFile("setup.pak"), earlierData);
      // A refusal happens before setup.info is opened for writing, so the earlier one survives. A
      // failure happens after, and the command deletes the description it began rather than leave
      // it beside data it does not describe.
      EXPECT_EQ(command.packageFile("setup.info"),
                c.exitCode == kFailedExitCode ? std::nullopt : std::optional(earlierInfo));
    } else {
      EXPECT_EQ(command.system.dumpFiles(kPackage), packageBefore);
    }
    EXPECT_EQ(command.packageFile("setup.pak.temp"), std::nullopt);
    // None of the cases puts a setup.exe into the folder, so one found here would have been copied
    // for a package that was given up.
    EXPECT_EQ(command.packageFile("setup.exe"), std::nullopt);
  }
}

TEST(PackCommandLine, AnEntryThatCannotBeInstalledSafelyIsRefused) {
  const std::string device = std::string(kSources) + "nul.txt";
  // "nul.txt" is a device name to Windows whatever its extension. The entry goes into the project
  // before it is saved; the file itself is created on the next line, so the refusal cannot be due
  // to a missing source.
  CommandLine command("Нет", [&device](Project& project) { addEntry(project.folderAt(2), device); });
  command.system.addFile(device, "x");
  command.request.replaceExisting = true;
  EXPECT_EQ(command.run(), kRefusedExitCode);
  EXPECT_EQ(command.console.errors,
            "Файл «C:\\Исходники\\nul.txt» нельзя упаковать: путь установки файла «Моя "
            "компания\\Мой продукт\\nul.txt» («nul.txt» — имя устройства Windows)\n");
  // The check comes before the output folder is made, so not even an empty folder appears.
  EXPECT_FALSE(command.system.folderExists(kPackage));
}

TEST(PackCommandLine, RulesComeInTheWindowsOrderWithTheWindowsTexts) {
  // No system ticked stops the command before anything else is looked at.
  CommandLine noSystem("Нет", [](Project& project) {
    // The music is ticked and its file does not exist, and the next lines add an existing package.
    // Both would cause messages of their own, so the single message expected shows that the
    // systems are checked first.
    project.settings[Setting::Flags] = package::flagsText({Flag::Music});
    project.settings[Setting::Music] = "C:\\Медиа\\нет.mp3";
  });
  noSystem.system.addFile("C:\\Пакет\\setup.pak", "earlier");
  EXPECT_EQ(noSystem.run(), kRefusedExitCode);
  EXPECT_EQ(noSystem.console.errors, "Выберите хотя бы одну поддерживаемую систему\n");

  // Then the missing music (skipped), the package in the folder, the missing file.
  const auto withMissingMusic = [](Project& project) {
    project.settings[Setting::Flags] = package::flagsText({Flag::WindowsXp, Flag::Music});
    project.settings[Setting::Music] = "C:\\Медиа\\нет.mp3";
  };
  CommandLine command("Нет", withMissingMusic);
  command.system.addFile("C:\\Пакет\\setup.pak", "earlier");
  command.system.deleteFile(std::string(kSources) + "app.exe");
  command.request.replaceExisting = true;
  // Missing music is accepted without an option, the replacement by --yes, but a missing file to
  // install needs --skip-missing. Without it the run ends at the third question, still before
  // anything is written.
  EXPECT_EQ(command.run(), kRefusedExitCode);
  EXPECT_EQ(command.console.errors,
            "Файл фоновой музыки недоступен! Продолжить? Да: пакет собирается без этого файла\n"
            "Файл setup.pak уже существует! Перезаписать? Да (--yes)\n"
            "Файл C:\\Исходники\\app.exe не найден! Продолжить? Нет: с --skip-missing такой "
            "файл пропускается\n"
            "Прервано пользователем!\n");
  EXPECT_EQ(command.packageFile("setup.pak"), "earlier");

  // Skipping packs the rest; the music the author accepted as missing does not fail the package.
  command.console.errors.clear();
  // Only this switch differs from the run before, and the folder is as that run found it, so the
  // first two answers repeat.
  command.request.skipMissingFiles = true;
  EXPECT_EQ(command.run(), kPackedExitCode);
  EXPECT_EQ(command.console.errors,
            "Файл фоновой музыки недоступен! Продолжить? Да: пакет собирается без этого файла\n"
            "Файл setup.pak уже существует! Перезаписать? Да (--yes)\n"
            "Файл C:\\Исходники\\app.exe не найден! Продолжить? Да: файл пропускается "
            "(--skip-missing)\n"
            "Файл фоновой музыки невозможно скопировать в конечную папку, попробуйте сделать это "
            "вручную\n");
  const std::string info = text::fromCp1251(command.packageFile("setup.info").value_or(""));
  EXPECT_EQ(info.find("app.exe"), std::string::npos);
  // The example's data is 15 bytes; without the ten of app.exe the five of the help file remain.
  EXPECT_EQ(command.packageFile("setup.pak"), "abcde");
}

// --one-file packs what the Properties tab's box packs, to the byte: setup.exe alone.
TEST(PackCommandLine, OneFileIsWhatTheWindowsBoxPacks) {
  CommandLine command("Максимум");
  command.system.addFile(kSetupProgram, qm::testing::tinyWindowsProgram());
  command.request.options.oneFile = true;
  EXPECT_EQ(command.run(), kPackedExitCode) << command.console.errors;
  // The whole listing is compared, so a setup.info or setup.pak left beside the program would fail
  // the test.
  EXPECT_EQ(command.system.dumpFiles(kPackage), "C:\\Пакет\\setup.exe\n");

  ScriptedUi editorUi;
  Editor editor(editorUi);
  ASSERT_TRUE(editor.loadProjectBytes(kProject, *command.system.fileContent(kProject)));
  // The box is stored as the mark ".17." among the flags. It is added to the editor's copy only;
  // the project file that the command packed does not have it and relies on the option.
  editor.project().settings[Setting::Flags] += ".17.";
  ScriptedPackUi windowUi;
  windowUi.folderAnswers.push_back("C:\\Окно");
  packProject(editor, windowUi, command.system, "C:\\Quillmaker");
  windowUi.expectFinished();
  // Compared inside EXPECT_TRUE so that a difference does not print two whole binary programs.
  EXPECT_TRUE(command.packageFile("setup.exe") == command.system.fileContent("C:\\Окно\\setup.exe"));
}

TEST(PackCommandLine, ASetupProgramThatCannotBeCopiedFailsThePackage) {
  CommandLine command;
  // The command line is stricter here than the window: the window reports the failed copy and
  // keeps the package, while the command deletes what it wrote and returns the failed code.
  command.system.failOn(Operation::CopyFile, kSetupProgram);
  EXPECT_EQ(command.run(), kFailedExitCode);
  EXPECT_EQ(command.console.errors,
            "Файл \"Setup.exe\" невозможно скопировать в конечную папку, попробуйте сделать это "
            "вручную\nПакет не собран, setup.info и setup.pak удалены\n");
  // The dump holds the folder's own line alone: the folder that the run created stays, empty.
  EXPECT_EQ(command.system.dumpFiles(kPackage), "C:\\Пакет\\\n");
}

TEST(PackCommandLine, ProgressIsALinePerStepWithoutATerminal) {
  CommandLine command("Максимум");
  command.console.tick = 0.5;
  ASSERT_EQ(command.run(), kPackedExitCode);
  // Seconds pass as the clock is read: 15 bytes in a few half seconds. The data is compressed
  // while the files are read; the end of the compression and the saving are lines of their own.
  EXPECT_EQ(command.console.output,
            "Упаковка: 0 из 5 файлов, 0%, 0.0 МБ/с\n"
            "Упаковка: 1 из 5 файлов, 20%, 0.0 МБ/с\n"
            "Упаковка: 2 из 5 файлов, 40%, 0.0 МБ/с\n"
            "Упаковка: 3 из 5 файлов, 60%, 0.0 МБ/с\n"
            "Сжатие потока\n"
            "Сохранение сжатого потока в файл\n"
            "Пакет собран: C:\\Пакет\n");
}

// A log of a large project gets a line each time the percentage moves, not one per file.
TEST(PackCommandLine, WithoutATerminalALargeProjectWritesALinePerPercent) {
  const std::string folder = std::string(kSources) + "много\\";
  constexpr int kManyFiles = 1000;
  // The entries are only paths at this point. The files are created after the command line object
  // exists, because its constructor owns the machine they go on.
  CommandLine command("Нет", [&](Project& project) {
    for (int index = 0; index < kManyFiles; ++index) {
      addEntry(project.folderAt(2), folder + std::to_string(index) + ".txt");
    }
  });
  command.system.createFolder(folder);
  for (int index = 0; index < kManyFiles; ++index) {
    platform::writeWholeFile(command.system, folder + std::to_string(index) + ".txt", "x");
  }
  ASSERT_EQ(command.run(), kPackedExitCode);

  std::vector<std::string> lines;
  std::istringstream output(command.console.output);
  for (std::string line; std::getline(output, line);) {
    if (line.starts_with("Упаковка: ")) lines.push_back(line);
  }
  ASSERT_FALSE(lines.empty());
  // The total is the 1000 entries added here plus the 5 that the example counts.
  EXPECT_TRUE(lines.front().starts_with("Упаковка: 0 из 1005 файлов, 0%")) << lines.front();
  // 1003 of 1005 is 99.8%, cut to 99. The 99% line has been written before, so this one repeats
  // the percentage with the final count.
  EXPECT_TRUE(lines.back().starts_with("Упаковка: 1003 из 1005 файлов, 99%")) << lines.back();
  // Every percentage once, in order, then the count the entries ended on.
  ASSERT_EQ(lines.size(), 101u);
  // The 101 lines are the percentages 0 to 99 and the closing one, which the loop leaves out. A
  // percentage appears with the first count that reaches it: 10 of 1005 is still 0%, 11 of 1005
  // gives 1%.
  for (std::size_t index = 0; index + 1 < lines.size(); ++index) {
    const std::string& line = lines[index];
    // The percentage follows the first comma and space; stoi stops at the percent sign.
    EXPECT_EQ(std::stoi(line.substr(line.find(", ") + 2)), static_cast<int>(index)) << line;
  }
}

TEST(PackCommandLine, OnATerminalTheLineIsRewrittenAFewTimesASecond) {
  CommandLine command;
  // With the clock at zero there is no speed to compute either, so the lines expected here end at
  // the percentage.
  command.console.terminal = true;
  // The clock stands still: only the first and the last state are drawn.
  ASSERT_EQ(command.run(), kPackedExitCode);
  EXPECT_EQ(command.console.output,
            "\rУпаковка: 0 из 5 файлов, 0%"
            "\rУпаковка: 3 из 5 файлов, 60%"
            "\nПакет собран: C:\\Пакет\n");

  CommandLine moving;
  moving.console.terminal = true;
  // A whole second passes at each reading, enough for the states in between to be drawn and for a
  // speed to be shown.
  moving.console.tick = 1;
  ASSERT_EQ(moving.run(), kPackedExitCode);
  EXPECT_NE(moving.console.output.find("\rУпаковка: 2 из 5 файлов, 40%, 0.0 МБ/с"),
            std::string::npos)
      << moving.console.output;

  // A shorter line is blanked out to the length of the longer one before it, in characters.
  CommandLine compressed("Максимум");
  compressed.console.terminal = true;
  compressed.console.tick = 1;
  ASSERT_EQ(compressed.run(), kPackedExitCode);
  const std::string longer = "\rУпаковка: 3 из 5 файлов, 60%, 0.0 МБ/с";
  const std::string shorter = "\rСжатие потока";
  // Both strings carry the carriage return, so it cancels out: 38 visible characters less 13
  // leaves 25 blanks. Counting bytes would give too many, as a Cyrillic letter takes two in UTF-8.
  const std::size_t blanks = text::characterCount(longer) - text::characterCount(shorter);
  // The final carriage return belongs to the next state drawn, which shows that the blanks come
  // directly after the shorter text.
  EXPECT_NE(compressed.console.output.find(longer + shorter + std::string(blanks, ' ') + "\r"),
            std::string::npos)
      << compressed.console.output;
}

}  // namespace
}  // namespace qm::editor::packager
