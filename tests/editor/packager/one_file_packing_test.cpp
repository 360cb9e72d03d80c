// The Pack command's one-file packages and the author's signing command, on the in-memory machine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "base/sha256.h"
#include "package/program_payload.h"
#include "tests/editor/packager/packing_fixture.h"
#include "tests/support/tiny_program.h"

namespace qm::editor::packager {
namespace {

using namespace packing_test;
using platform::CommandResult;
using Lines = std::vector<std::string>;

const std::string kProgram = qm::testing::tinyWindowsProgram("the real setup program");
constexpr const char* kSignCommand = "signer --key author.pfx {file}";
constexpr const char* kCertificate = "<certificate>";

// The project of a real package: a file, two pictures, the music; the editor's setup program a
// Windows program.
void prepare(Packing& packing, const char* compression) {
  packing.system.addFile(std::string(kEditorFolder) + "\\setup.exe", kProgram);
  packing.settings()[Setting::Flags] = package::flagsText(
      {Flag::WindowsXp, Flag::SetupWindowPicture, Flag::Music, Flag::FullScreenPicture});
  packing.settings()[Setting::Compression] = compression;
  packing.settings()[Setting::SetupWindowPicture] = "C:\\Медиа\\окно.bmp";
  packing.settings()[Setting::Music] = "C:\\Медиа\\музыка.wav";
  packing.settings()[Setting::FullScreenPicture] = "C:\\Медиа\\фон.jpg";
  packing.system.addFile("C:\\Медиа\\окно.bmp", "window picture");
  packing.system.addFile("C:\\Медиа\\музыка.wav", "music");
  packing.system.addFile("C:\\Медиа\\фон.jpg", "background");
  packing.project().folderAt(2).items.push_back(source("app.exe"));
  packing.system.addFile(source("app.exe"), mixedBytes(200000));
}

std::optional<package::ProgramPayload> payloadOf(const std::string& program) {
  StringReader reader(program);
  return package::readProgramPayload(reader);
}

// The bytes that setup.exe carries under the name.
std::string carried(const std::string& program, const std::string& name) {
  const std::optional<package::ProgramPayload> payload = payloadOf(program);
  const package::PayloadFile* file = payload ? payload->find(name) : nullptr;
  if (!file || file->placement != package::Placement::inside) return "<not carried>";
  return program.substr(payload->start + file->offset, file->size);
}

// The path between the first pair of double quotes of a command line.
std::string quotedPath(const std::string& line) {
  const std::size_t open = line.find('"');
  return line.substr(open + 1, line.find('"', open + 1) - open - 1);
}

// A signing tool on the machine: it appends a certificate to the file it is given, as
// Authenticode appends its table after everything it signs.
void installSigner(Packing& packing) {
  packing.system.setCommandRunner([&packing](const std::string& line) {
    const std::string path = quotedPath(line);
    packing.system.addFile(path, *packing.system.fileContent(path) + kCertificate);
    return CommandResult{0, "Succeeded"};
  });
}

// One setup.exe alone, whichever says so, the project or the caller: it carries the same files
// with the same bytes as the folder form's, behind the same table, for a few bytes more.
TEST(OneFilePacking, SetupExeAloneCarriesWhatTheFolderFormHoldsByteForByte) {
  for (const char* compression : {"Нет", "Максимум"}) {
    SCOPED_TRACE(compression);
    Packing folderForm;
    prepare(folderForm, compression);
    folderForm.pack();
    ASSERT_TRUE(folderForm.ui.errors.empty()) << folderForm.ui.errors.front();
    const Lines names = {"setup.info", "setup.pak", "setup_bk.jpg", "setup.wav", "setup.bmp"};
    std::size_t folderBytes = folderForm.file("setup.exe")->size();
    for (const std::string& name : names) folderBytes += folderForm.file(name)->size();

    std::string first;
    for (const bool byOption : {false, true}) {
      SCOPED_TRACE(byOption ? "--one-file" : "the project's option");
      Packing packing;
      prepare(packing, compression);
      if (byOption) {
        packing.options.oneFile = true;
      } else {
        packing.settings()[Setting::Flags] += ".17.";
      }
      // An earlier folder package in the folder is replaced and gone.
      packing.addEarlierPackage();
      packing.ui.yesNoAnswers = {true, true};
      packing.pack();
      ASSERT_TRUE(packing.ui.errors.empty()) << packing.ui.errors.front();
      EXPECT_EQ(packing.listing(), packing.listingOf({"setup.exe"}));

      const std::string program = *packing.file("setup.exe");
      EXPECT_EQ(program.substr(0, kProgram.size()), kProgram);
      const std::optional<package::ProgramPayload> payload = payloadOf(program);
      ASSERT_TRUE(payload);
      Lines carriedNames;
      for (const package::PayloadFile& file : payload->files) {
        carriedNames.push_back(file.name);
        EXPECT_EQ(file.placement, package::Placement::inside) << file.name;
        EXPECT_EQ(file.digest, sha256Of(carried(program, file.name))) << file.name;
        // The description differs from the folder form's in its option only.
        const std::string folderFormBytes = file.name == "setup.info"
            ? text::replaceAll(*folderForm.file(file.name), ".11.", ".11..17.")
            : *folderForm.file(file.name);
        EXPECT_TRUE(carried(program, file.name) == folderFormBytes) << file.name;
      }
      EXPECT_EQ(carriedNames, names);
      EXPECT_LE(program.size(), folderBytes + 4096);
      // The same project gives the same bytes, by the option or the project.
      if (first.empty()) {
        first = program;
      } else {
        EXPECT_TRUE(program == first) << "--one-file and the project's option give other bytes";
      }
    }
  }
}

// The uninstaller is signed first and carried inside setup.exe, then setup.exe is signed, in
// both forms; the signature follows the table, which still reads.
TEST(SignedPacking, TheUninstallerIsSignedAndCarriedThenSetupExeIsSigned) {
  for (const bool oneFile : {false, true}) {
    SCOPED_TRACE(oneFile ? "one file" : "folder");
    Packing packing;
    prepare(packing, "Среднее");
    packing.options = {oneFile, kSignCommand};
    installSigner(packing);
    packing.pack();
    ASSERT_TRUE(packing.ui.errors.empty()) << packing.ui.errors.front();

    const Lines& commands = packing.system.commandsRun();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_TRUE(commands[0].starts_with("signer --key author.pfx \"")) << commands[0];
    EXPECT_TRUE(commands[0].ends_with("\\Uninstall.exe\"")) << commands[0];
    EXPECT_EQ(commands[1], "signer --key author.pfx \"" + packing.path("setup.exe") + "\"");

    const std::string program = *packing.file("setup.exe");
    EXPECT_TRUE(program.ends_with(kCertificate));
    EXPECT_EQ(carried(program, "Uninstall.exe"), kProgram + kCertificate);
    const std::optional<package::ProgramPayload> payload = payloadOf(program);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->files.back().name, "Uninstall.exe");
    EXPECT_EQ(packing.listing(), oneFile ? packing.listingOf({"setup.exe"})
                                         : packing.listingOf({"setup.bmp", "setup.exe", "setup.info",
                                                              "setup.pak", "setup.wav", "setup_bk.jpg"}));
    // The uninstaller's private folder went with the packing.
    const std::string uninstaller = quotedPath(commands[0]);
    EXPECT_FALSE(packing.system.folderExists(uninstaller.substr(0, uninstaller.rfind('\\'))));
  }
}

// A signing command that fails, cannot start, or changes more than the signature stops packing
// with what it said, and leaves no package: the folder holds what it held before.
TEST(SignedPacking, AFailingSigningCommandLeavesNoPackage) {
  struct Case {
    const char* name;
    bool oneFile;
    // Which call fails, counted from 1: the uninstaller, then setup.exe.
    int failingCall;
    std::function<CommandResult(Packing&, const std::string& path)> failure;
    std::string message;
  };
  const auto exitsWith = [](int code) {
    return [code](Packing&, const std::string&) { return CommandResult{code, "SignTool Error: bad password"}; };
  };
  const Case cases[] = {
      {"the uninstaller's signing fails", false, 1, exitsWith(1),
       "Команда подписи файла «Uninstall.exe» завершилась с кодом 1, пакет не собран:\n"
       "SignTool Error: bad password"},
      {"setup.exe's signing fails", false, 2, exitsWith(2),
       "Команда подписи файла «setup.exe» завершилась с кодом 2, пакет не собран:\n"
       "SignTool Error: bad password"},
      {"one file, setup.exe's signing fails", true, 2, exitsWith(1),
       "Команда подписи файла «setup.exe» завершилась с кодом 1, пакет не собран:\n"
       "SignTool Error: bad password"},
      {"the command cannot start", true, 1,
       [](Packing&, const std::string&) { return CommandResult{std::nullopt, ""}; },
       "Команду подписи файла «Uninstall.exe» не удалось запустить, пакет не собран"},
      {"the command cuts the table off", true, 2,
       [](Packing& packing, const std::string& path) {
         packing.system.addFile(path, kProgram);
         return CommandResult{0, ""};
       },
       "Команда подписи изменила в файле «setup.exe» не только подпись, пакет не собран"},
      {"the command leaves no program", false, 1,
       [](Packing& packing, const std::string& path) {
         packing.system.addFile(path, "garbage");
         return CommandResult{0, ""};
       },
       "После команды подписи файл «Uninstall.exe» не является программой Windows, пакет не собран"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Packing packing;
    prepare(packing, "Минимум");
    packing.options = {c.oneFile, kSignCommand};
    packing.system.addFile(packing.path("readme.txt"), "the author's own file");
    const std::string before = packing.listing();
    int calls = 0;
    packing.system.setCommandRunner([&](const std::string& line) {
      const std::string path = quotedPath(line);
      if (++calls == c.failingCall) return c.failure(packing, path);
      packing.system.addFile(path, *packing.system.fileContent(path) + kCertificate);
      return CommandResult{0, ""};
    });
    packing.ui.folderAnswers.push_back(packing.folder);
    EXPECT_EQ(packing.run(), PackOutcome::Abandoned);
    EXPECT_EQ(packing.ui.errors, Lines{c.message});
    EXPECT_EQ(packing.listing(), before);
  }
}

TEST(SignedPacking, ACommandWithoutThePlaceOfTheFileIsRefusedBeforeAnything) {
  Packing packing;
  prepare(packing, "Нет");
  packing.options.signCommand = "signtool sign /a setup.exe";
  EXPECT_EQ(packing.run(), PackOutcome::Refused);
  EXPECT_EQ(packing.ui.errors,
            Lines{"В команде подписи нет {file}: на его место подставляется путь к подписываемому файлу"});
  EXPECT_TRUE(packing.ui.folderBrowsers.empty());
  EXPECT_TRUE(packing.system.commandsRun().empty());
}

}  // namespace
}  // namespace qm::editor::packager
