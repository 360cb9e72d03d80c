/*
 * Drives Startup through its two steps: windowCreated, which picks installation, removal or
 * neither, and windowShown, which checks the package or the removal list and fills the state for
 * the wizard. Many tests shape a TestPackage, write it to C:\Package and call startHere, which
 * runs both steps and returns false on a refusal; the scripted window then holds the messages
 * shown and the number of times the program was ended. The run's working folder is on drive T:, so
 * a dump of C: shows whether a refusal left the machine as it was. The tests of checked and
 * one-file packages follow some runs on through the installation.
 */
#include "setup/startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/platform/printers.h"
#include "setup/package_files.h"
#include "setup/removal.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::FileAttributes;
using platform::MessageIcon;
using platform::Operation;
using platform::OsVersion;

TEST(ShortSize, IsCutByThreeDigitsUpToTerabytes) {
  // The size is handled as decimal digits, and each step drops the last three without rounding:
  // "12345" gives 12 and "1536000" gives 1. The units end at "Тбайт", so at most twelve digits are
  // dropped; the largest signed 64-bit number has nineteen and keeps seven.
  const std::pair<std::string, ShortSize> cases[] = {
      {"0", {"0", "байт"}},
      {"999", {"999", "байт"}},
      {"1000", {"1", "Кбайт"}},
      {"12345", {"12", "Кбайт"}},
      {"1536000", {"1", "Мбайт"}},
      {"999999999999", {"999", "Гбайт"}},
      {"1000000000000000", {"1000", "Тбайт"}},
      {"9223372036854775807", {"9223372", "Тбайт"}},
  };
  for (const auto& [digits, expected] : cases) EXPECT_EQ(shortenSize(digits), expected) << digits;
}

TEST(WizardCreation, TheProgramsOwnFileChoosesTheJobAndThePicture) {
  {
    // Neither a package nor a removal list lies beside setup.exe, so there is no job: one message,
    // and the program is ended once.
    SetupMachine run;
    EXPECT_EQ(Startup(run.machine, run.ui, run.state).windowCreated().mode, SetupMode::None);
    EXPECT_EQ(
        run.ui.messages,
        std::vector<ShownMessage>{errorBox("Не найдены файлы, необходимые для работы программы!")});
    EXPECT_EQ(run.ui.programEnds, 1);
  }
  {
    // A removal list planted beside setup.exe makes no removal; the picture is the package's,
    // taken into the working folder.
    SetupMachine run;
    TestPackage().writeTo(run.machine, kPackageFolder);
    // The list would make a removal if its presence alone decided. The program file is still
    // setup.exe, so the package wins and the list is left unread.
    run.machine.addFile("C:\\Package\\Uninstall.info", "C:\\x\r\n");
    run.machine.addFile("C:\\Package\\setup.bmp", "bitmap");
    const WizardCreation creation = Startup(run.machine, run.ui, run.state).windowCreated();
    EXPECT_EQ(creation.mode, SetupMode::Installation);
    EXPECT_EQ(run.state.runMode, SetupMode::Installation);
    EXPECT_EQ(creation.wizardPicture, run.state.workFolder + "\\setup.bmp");
    EXPECT_EQ(run.machine.fileContent(*creation.wizardPicture), "bitmap");
    EXPECT_TRUE(run.ui.messages.empty());
  }
  {
    // The uninstaller removes, and shows the pictures the installation left beside it.
    SetupMachine run;
    TestPackage().writeTo(run.machine, kPackageFolder);
    // Package and list now share the folder as before, but this call also makes Uninstall.exe the
    // program file, and that alone turns the choice to removal.
    run.placeRemovalList({"C:\\x"});
    run.machine.addFile("C:\\Package\\setup.bmp", "");
    WizardCreation creation = Startup(run.machine, run.ui, run.state).windowCreated();
    EXPECT_EQ(creation.mode, SetupMode::Removal);
    EXPECT_EQ(run.state.runMode, SetupMode::Removal);
    // A removal takes the picture from the uninstaller's own folder, without the copy into the
    // working folder that an installation makes.
    EXPECT_EQ(creation.wizardPicture, "C:\\Package\\setup.bmp");
    // With both pictures present the jpg is taken before the bmp. A second Startup on the same
    // state shows that the choice is made afresh from the files there.
    run.machine.addFile("C:\\Package\\setup.jpg", "");
    creation = Startup(run.machine, run.ui, run.state).windowCreated();
    EXPECT_EQ(creation.wizardPicture, "C:\\Package\\setup.jpg");
    EXPECT_TRUE(run.ui.messages.empty());
  }
}

TEST(InstallationStart, AStoredPackageIsCopiedIntoTheWorkingFolderAndReadIntoTheState) {
  SetupMachine run;
  // The two files add up to 1535990 + 10 = 1536000 bytes, which the size text cuts to "1" and
  // "Мбайт".
  TestPackage package;
  package.setting(Setting::Vendor) = "Моя компания";
  package.setting(Setting::Licence) = "Строка 1\r\nСтрока 2\r\n";
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::ConfirmDesktopShortcuts});
  package.file("a.bin", std::string(1536000 - 10, 'a')).file("b.bin", "0123456789");
  ASSERT_TRUE(run.start(package));

  EXPECT_EQ(run.state.settings[Setting::Vendor], "Моя компания");
  // The settings keep just the first line of a text of several lines; the whole of it is in
  // licenceLines. The line break that closes the text gives the empty third line there.
  EXPECT_EQ(run.state.settings[Setting::Licence], "Строка 1");
  // Each chosen flag stands between dots of its own, so two flags side by side give two dots in a
  // row.
  EXPECT_EQ(run.state.settings[Setting::Flags], ".1..5.");
  EXPECT_EQ(run.state.licenceLines, (std::vector<std::string>{"Строка 1", "Строка 2", ""}));
  EXPECT_EQ(run.ui.memos[Memo::licence], run.state.licenceLines);
  // An empty description still fills its memo with one empty line. What hides its page is the
  // missing text, checked below.
  EXPECT_EQ(run.ui.memos[Memo::description], std::vector<std::string>{""});
  EXPECT_EQ(run.state.sizeText, "1");
  EXPECT_EQ(run.state.sizeUnit, "Мбайт");
  EXPECT_EQ(run.state.dataFileName, run.state.workFolder + "\\setup.pak");
  // A stored package needs no unpacking, so its working copy is the data file byte for byte.
  EXPECT_EQ(run.machine.fileContent(run.state.dataFileName), package.dataFile());
  // One less than the number of records: two files give 1.
  EXPECT_EQ(run.state.entryCount, 1u);
  EXPECT_EQ(run.wizardStart.welcomeText,
            "Вас приветствует Quillmaker Wizard, он поможет вам установить программу Мой продукт "
            "1.0 на ваш компьютер. Для начала процесса установки нажмите кнопку \"Далее\"");
  EXPECT_TRUE(run.wizardStart.licencePageShown);
  EXPECT_FALSE(run.wizardStart.descriptionPageShown);
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_EQ(run.ui.programEnds, 0);
  // Nothing is written beside the package.
  EXPECT_EQ(run.machine.dumpFiles(kPackageFolder),
            "C:\\Package\\setup.exe\nC:\\Package\\setup.info\nC:\\Package\\setup.pak\n");
}

TEST(InstallationStart, TheRecordCountIsAnUnsigned32BitNumber) {
  // entryCount is the number of records minus one in unsigned 32-bit arithmetic, so no records
  // wrap round to 4294967295, one gives 0 and three give 2. Code that loops up to it has to allow
  // for the empty package.
  const std::pair<int, std::uint32_t> cases[] = {{0, 4294967295u}, {1, 0u}, {3, 2u}};
  for (const auto& [records, entryCount] : cases) {
    SetupMachine run;
    TestPackage package;
    for (int record = 0; record < records; ++record) package.file(std::to_string(record), "x");
    ASSERT_TRUE(run.start(package));
    EXPECT_EQ(run.state.entryCount, entryCount) << records << " records";
  }
}

TEST(InstallationStart, ACompressedPackageIsUnpackedIntoTheWorkingFolderEvenFromReadOnlyMedia) {
  SetupMachine run;
  // A file of that name beside the package is none of the run's business.
  run.machine.addFile("C:\\Package\\setup.pak.temp", "stale", FileAttributes{true, true, false});
  TestPackage package;
  package.setting(Setting::Compression) = "Среднее";
  package.file("a.txt", "первый").file("b.txt", "второй");
  package.writeTo(run.machine, kPackageFolder);
  // Nothing can be written beside the package, as on a CD.
  run.machine.failOn(Operation::OpenForWriting, kPackageFolder);
  // Both faults name the folder, and the run must get by without writing a file or making a folder
  // there. The working folder on T: is not affected.
  run.machine.failOn(Operation::CreateFolder, kPackageFolder);
  // The text after << is built only when the assertion fails. A refused start has shown a message
  // by then, so front() has something to return.
  ASSERT_TRUE(run.startHere()) << run.ui.messages.front().text;
  EXPECT_EQ(run.state.dataFileName, run.state.workFolder + "\\setup.pak.temp");
  // The unpacked data is the files' contents one after another, with nothing between them; the
  // records' sizes tell where each begins.
  EXPECT_EQ(run.machine.fileContent(run.state.dataFileName), "первыйвторой");
  EXPECT_EQ(run.machine.fileContent("C:\\Package\\setup.pak.temp"), "stale");
  // The progress window has to open, name the four stages in this order and close again, on a run
  // that shows no message.
  EXPECT_EQ(run.ui.unpackWindow,
            (std::vector<std::string>{"shown", "Создание потоков", "Загрузка файла в поток",
                                      "Извлечение потока", "Сохранение потока в файл", "closed"}));
  EXPECT_TRUE(run.ui.messages.empty());
}

// "Ультра" is one xz stream, unpacked like a zlib one and checked the same way.
TEST(InstallationStart, AnUltraPackageIsUnpackedAndADamagedOneRefused) {
  // The intact round shows that the package is good, so the refusal in the second round can come
  // from the flipped bit alone.
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "intact");
    SetupMachine run;
    TestPackage package;
    package.setting(Setting::Compression) = "Ультра";
    package.file("a.txt", "первый").file("b.txt", std::string(100000, 'b'));
    package.writeTo(run.machine, kPackageFolder);
    if (damaged) {
      std::string data = *run.machine.fileContent("C:\\Package\\setup.pak");
      // One bit in the middle of the stream is changed and the length is kept, so the damage has
      // to be found by decoding and not by a size check.
      data[data.size() / 2] = static_cast<char>(data[data.size() / 2] ^ 0x40);
      run.machine.addFile("C:\\Package\\setup.pak", data);
    }
    EXPECT_EQ(run.startHere(), !damaged);
    if (damaged) {
      // Two boxes in this order: the unpacker's own, which has no owner window, then the refusal
      // that ends the start.
      EXPECT_EQ(run.ui.messages,
                (std::vector<ShownMessage>{{"Ошибка при извлечение потока", "Ошибка", MessageIcon::Error, MessageOwner::none},
                                           errorBox("Не удалось распаковать файл, установка прервана!")}));
      // The half-unpacked file must not stay in the working folder, where it could be taken for
      // the data.
      EXPECT_FALSE(run.machine.fileExists(run.state.workFolder + "\\setup.pak.temp"));
    } else {
      EXPECT_EQ(run.machine.fileContent(run.state.dataFileName), "первый" + std::string(100000, 'b'));
      EXPECT_TRUE(run.ui.messages.empty());
    }
  }
}

// Duplicate records install their bytes once more: the space and the size shown count them,
// and one that names bytes not before it is refused before anything is unpacked.
TEST(InstallationStart, DuplicatesCountInTheSpaceNeededAndMustNameDataBeforeThem) {
  // The second and third records store no bytes; they name a length and an offset in the data
  // before them. The third takes 500 bytes from offset 100 and so ends at 600, exactly where a.bin
  // ends. Installed, the three need 600 + 600 + 500 = 1700 bytes.
  TestPackage package;
  package.file("a.bin", std::string(600, 'a')).duplicate("b\\a.bin", 600, 0).duplicate("c\\a.bin", 500, 100);
  {
    SetupMachine run;
    package.writeTo(run.machine, kPackageFolder);
    // One byte too few. If duplicates were left out of the sum, 600 would be enough and the start
    // would pass.
    run.machine.setFreeSpace('C', 1699);
    EXPECT_FALSE(run.startHere());
    EXPECT_EQ(run.ui.messages, std::vector<ShownMessage>{errorBox(
                                   "Для установки требуется минимум 1 Кбайт свободного места, установка прервана!")});
  }
  {
    SetupMachine run;
    package.writeTo(run.machine, kPackageFolder);
    // Exactly the space needed is accepted, so the check is "at least" and not "more than".
    run.machine.setFreeSpace('C', 1700);
    EXPECT_TRUE(run.startHere());
    EXPECT_EQ(run.state.totalSize, 1700u);
    EXPECT_EQ(run.state.sizeText, "1");
    EXPECT_EQ(run.state.sizeUnit, "Кбайт");
  }
  {
    SetupMachine run;
    TestPackage reaching;
    // Four bytes from offset 1 end at 5, one past the four that a.bin stores, so the last of them
    // is not there to copy.
    reaching.file("a.bin", "aaaa").duplicate("b.bin", 4, 1);
    reaching.writeTo(run.machine, kPackageFolder);
    EXPECT_FALSE(run.startHere());
    ASSERT_EQ(run.ui.messages.size(), 1u);
    EXPECT_EQ(run.ui.messages[0].text,
              "Файл setup.info поврежден: повторяющийся файл ссылается на данные, которых перед ним нет "
              "(строка 22), установка прервана!");
    // The records are checked before the data file is copied, so a refusal here costs no disk
    // space.
    EXPECT_FALSE(run.machine.fileExists(run.state.workFolder + "\\setup.pak"));
  }
}

TEST(InstallationStart, EachCheckRefusesWithItsMessage) {
  // One way for a start to fail. shape changes the package before it is written, and either
  // function may be left empty when the case has no need of it. messages lists everything shown,
  // in order.
  struct Case {
    const char* name;
    std::function<void(TestPackage&)> shape;
    // Breaks the machine after the run mode was chosen.
    std::function<void(SetupMachine&)> breakIt;
    std::vector<ShownMessage> messages;
  };
  const auto withFlags = [](std::initializer_list<Flag> flags) {
    // The flag text is made now and kept by the returned function. The initializer list itself
    // must not be captured, because its elements are gone once the call that made them ends.
    return [text = flagsText(flags)](TestPackage& package) {
      package.setting(Setting::Flags) = text;
    };
  };
  const auto onWindows = [](OsVersion version) {
    return [version](SetupMachine& run) { run.machine.setOsVersion(version); };
  };
  const std::string unsupported =
      "Ваша операционная система не поддерживается этой программой, установка прервана!";
  const Case cases[] = {
      {"version",
       {},
       [](SetupMachine& run) {
         // windowCreated has already copied setup.info into the working folder, and windowShown
         // reads that copy. A change to the file beside the package would come too late.
         const std::string copy = run.state.workFolder + "\\setup.info";
         run.machine.addFile(copy, "[version]=Quillmaker 1.2" + run.machine.fileContent(copy)->substr(26));
       },
       {errorBox("Версия файла установки и программы не совпадают, установка прервана!")}},
      {"free space",
       [](TestPackage& package) { package.file("big", std::string(1536000, 'b')); },
       [](SetupMachine& run) { run.machine.setFreeSpace('C', 1535999); },
       {errorBox("Для установки требуется минимум 1 Мбайт свободного места, установка прервана!")}},
      {"free space unknown",
       {},
       [](SetupMachine& run) { run.machine.failOn(Operation::FreeDiskSpace); },
       {errorBox("Для установки требуется минимум 0 байт свободного места, установка прервана!")}},
      {"not a zlib stream",
       [](TestPackage& package) { package.setting(Setting::Compression) = "Максимум"; },
       [](SetupMachine& run) {
         // Unlike setup.info, the data file is fetched during windowShown, so replacing it beside
         // the package still takes effect here.
         run.machine.addFile("C:\\Package\\setup.pak", "not a zlib stream");
       },
       {{"Ошибка при извлечение потока", "Ошибка", MessageIcon::Error, MessageOwner::none},
        errorBox("Не удалось распаковать файл, установка прервана!")}},
      {"a stream shorter than the total size",
       [](TestPackage& package) {
         package.setting(Setting::Compression) = "Минимум";
         package.fileWithSize("a.txt", "abc", 10);
       },
       {},
       {{"Ошибка при извлечение потока", "Ошибка", MessageIcon::Error, MessageOwner::none},
        errorBox("Не удалось распаковать файл, установка прервана!")}},
      {"temporary file missing",
       [](TestPackage& package) { package.setting(Setting::Compression) = "Минимум"; },
       [](SetupMachine& run) {
         // The unpacking itself goes through; the fault answers the later question whether its
         // result is there, which has a message of its own.
         run.machine.failOn(Operation::FileExists, run.state.workFolder + "\\setup.pak.temp");
       },
       {errorBox("Временный файл не найден, установка прервана!")}},
      {"data file locked",
       {},
       [](SetupMachine& run) {
         // Here the package's own file cannot be opened, so the message names setup.pak. In the
         // next case the copying works and the copy cannot be opened afterwards, which is reported
         // as the temporary file.
         run.machine.failOn(Operation::OpenForReading, "C:\\Package\\setup.pak");
       },
       {errorBox("Файл setup.pak недоступен, установка прервана!")}},
      {"copy of the data file locked",
       {},
       [](SetupMachine& run) {
         run.machine.failOn(Operation::OpenForReading, run.state.workFolder + "\\setup.pak");
       },
       {errorBox("Временный файл недоступен, установка прервана!")}},
      {"working folder full",
       [](TestPackage& package) { package.file("a.txt", "abc"); },
       [](SetupMachine& run) { run.machine.failOn(Operation::WriteBytes, run.state.workFolder); },
       {errorBox(workFolderMessage())}},
      {"XP and Vista on 5.2", withFlags({Flag::WindowsXp, Flag::WindowsVista}), onWindows({5, 2}),
       {errorBox(unsupported)}},
      {"no system flag", withFlags({Flag::Uninstall, Flag::ConfirmDesktopShortcuts}), {},
       {errorBox(unsupported)}},
      {"Windows 7", withFlags({Flag::WindowsXp, Flag::WindowsServer2003, Flag::WindowsVista}),
       onWindows({6, 1}), {errorBox(unsupported)}},
      {"Windows 10 is not 11", withFlags({Flag::Windows11}), onWindows({10, 0, 19045}),
       {errorBox(unsupported)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    TestPackage package;
    if (c.shape) c.shape(package);
    package.writeTo(run.machine, kPackageFolder);
    // The two steps are called one by one instead of through startHere, because the fault has to
    // go in between them: set earlier, it could change the choice of the mode or hit another check
    // first.
    Startup startup(run.machine, run.ui, run.state);
    ASSERT_EQ(startup.windowCreated().mode, SetupMode::Installation);
    if (c.breakIt) c.breakIt(run);
    EXPECT_TRUE(startup.windowShown().programEnds);
    EXPECT_EQ(run.ui.messages, c.messages);
    // The program is ended once, even where two messages were shown.
    EXPECT_EQ(run.ui.programEnds, 1);
  }
}

// A package written by hand may name places outside the installation folder: it is refused
// right after the version check, before anything is unpacked or written.
TEST(InstallationStart, APackageNamingAnUnsafePlaceIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::function<void(TestPackage&)> shape;
    std::string refused;  // the record's part, text and problem
  };
  // The cases cover climbing out with "..", a path with a drive, a device name with an extension,
  // an unknown folder name, and a shortcut's folder and name. The same ".." is allowed nowhere,
  // not even behind a known folder such as %Desktop%.
  const Case cases[] = {
      {[](TestPackage& p) { p.file("..\\..\\victim\\x", "x"); },
       "путь установки файла «..\\..\\victim\\x» (недопустимое имя «..»)"},
      {[](TestPackage& p) { p.file("a.txt", "a").file("C:\\WINDOWS\\x.dll", "x"); },
       "путь установки файла «C:\\WINDOWS\\x.dll» (путь с диском «C:»)"},
      {[](TestPackage& p) { p.file("%Desktop%\\nul.txt", "x"); },
       "путь установки файла «%Desktop%\\nul.txt» («nul.txt» — имя устройства Windows)"},
      {[](TestPackage& p) { p.file("%Victim%\\x", "x"); },
       "путь установки файла «%Victim%\\x» (неизвестная папка «%Victim%»)"},
      {[](TestPackage& p) { p.shortcut("app.exe", "App.lnk", "%Desktop%\\..\\..\\"); },
       "папка ярлыка «%Desktop%\\..\\..\\» (недопустимое имя «..»)"},
      {[](TestPackage& p) { p.shortcut("app.exe", "a\\..\\..\\App.lnk", "%Desktop%\\"); },
       "имя ярлыка «a\\..\\..\\App.lnk» (символ «\\» недопустим в именах Windows)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    SetupMachine run;
    TestPackage package;
    package.setting(Setting::Compression) = "Минимум";
    c.shape(package);
    package.writeTo(run.machine, kPackageFolder);
    // Taken after the package is written, so that any difference comes from the start itself.
    const std::string before = run.machine.dumpFiles("C:\\");
    EXPECT_FALSE(run.startHere());
    EXPECT_EQ(run.ui.messages, std::vector<ShownMessage>{errorBox(
                                   "Пакет нельзя установить: " + c.refused + ", установка прервана!")});
    EXPECT_EQ(run.ui.programEnds, 1);
    EXPECT_EQ(run.machine.dumpFiles("C:\\"), before);
    // The dump covers C: and the working folder is on T:, so this needs its own check. The package
    // is compressed for its sake: unpacking would leave exactly this file.
    EXPECT_FALSE(run.machine.fileExists(run.state.workFolder + "\\setup.pak.temp"));  // not even unpacked
  }

  // The forms a package is made of pass.
  SetupMachine run;
  // Guards against a check that refuses too much: subfolders, Cyrillic names and the known folders
  // in percent signs have to pass.
  TestPackage package;
  package.file("Моя компания\\app.exe", "a").file("%Desktop%\\readme.txt", "r");
  package.shortcut("Моя компания\\app.exe", "App.lnk", "%Start Menu%\\Моя компания\\");
  EXPECT_TRUE(run.start(package));
  EXPECT_TRUE(run.ui.messages.empty());
}

TEST(InstallationStart, ADamagedDescriptionIsRefusedWithTheReadersMessage) {
  SetupMachine run;
  std::string info = TestPackage().setupInfo();
  // Cuts the description from this line to its end. Should the line ever be missing from the text,
  // find would return npos and erase would throw, so the test cannot quietly run on an undamaged
  // file.
  info.erase(info.find("[summsize]"));
  run.machine.addFile("C:\\Package\\setup.info", info);
  // An empty data file is enough: it makes the folder count as a package, and the start never gets
  // as far as its contents.
  run.machine.addFile("C:\\Package\\setup.pak", "");
  EXPECT_FALSE(run.startHere());
  ASSERT_EQ(run.ui.messages.size(), 1u);
  // Compared by its beginning only, since the message goes on after the line's name.
  EXPECT_TRUE(
      run.ui.messages[0].text.starts_with("Файл setup.info поврежден: нет строки \"[summsize]=\""))
      << run.ui.messages[0].text;
  EXPECT_EQ(run.ui.programEnds, 1);
}

TEST(InstallationStart, TheChecksPass) {
  struct Case {
    const char* name;
    std::string flags;
    OsVersion version;
  };
  // The counterpart of the refusals above. Windows 10 and 11 both report 10.0 and differ in the
  // build: 22631 passes as Windows 11 here, while 19045 was refused with the same flag.
  const Case cases[] = {
      {"Server 2003", flagsText({Flag::WindowsServer2003}), {5, 2}},
      {"Vista", flagsText({Flag::WindowsXp, Flag::WindowsVista}), {6, 0}},
      {"Windows 11", flagsText({Flag::Windows7, Flag::Windows11}), {10, 0, 22631}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    run.machine.setOsVersion(c.version);
    TestPackage package;
    package.setting(Setting::Flags) = c.flags;
    package.writeTo(run.machine, kPackageFolder);
    EXPECT_TRUE(run.startHere());
    EXPECT_EQ(run.ui.messages, std::vector<ShownMessage>{});
  }
}

// The space that counts is the installation folder's drive's, not the drive the program was
// started from.
TEST(InstallationStart, FreeSpaceIsCountedOnTheInstallationFoldersDrive) {
  // The package needs 1000 bytes. The installation drive has either 100 bytes or a whole mebibyte,
  // and chosenFolder, when given, moves the check to D:.
  struct Case {
    const char* name;
    std::int64_t packageDriveSpace;
    std::int64_t installDriveSpace;
    std::optional<std::string> chosenFolder;
    bool starts;
  };
  const Case cases[] = {
      {"a full CD, room on C:", 0, 1 << 20, std::nullopt, true},
      {"room on the CD, C: full", 1 << 20, 100, std::nullopt, false},
      {"room on the CD, C: full, D: chosen", 1 << 20, 100, "D:\\Apps\\App", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    run.machine.addDrive('E', 10 << 20);
    run.machine.addDrive('D', 1 << 20);
    TestPackage package;
    package.file("a.bin", std::string(1000, 'a'));
    run.machine.addFolder("E:\\Package");
    package.writeTo(run.machine, "E:\\Package");
    run.machine.addFile("E:\\Package\\setup.exe", kSetupProgramBytes);
    // The package is looked for beside the program file, so this makes E: the package's drive
    // without touching the current folder.
    run.state.programFile = "E:\\Package\\setup.exe";
    run.state.presetInstallFolder = c.chosenFolder;
    // Set after the package is written, so that the start sees just the figures of the case,
    // whatever the writing took.
    run.machine.setFreeSpace('E', c.packageDriveSpace);
    run.machine.setFreeSpace('C', c.installDriveSpace);
    EXPECT_EQ(run.startHere(), c.starts);
    if (!c.starts) {
      // The 1000 bytes needed are shown as "1 Кбайт", because the units go by thousands.
      EXPECT_EQ(run.ui.messages, std::vector<ShownMessage>{errorBox(
                                     "Для установки требуется минимум 1 Кбайт свободного места, "
                                     "установка прервана!")});
    }
  }
}

TEST(InstallationStart, MusicAndBackgroundsAreChosenByFlagsAndFiles) {
  // files lie beside the package; music and backgrounds are the names expected from them, without
  // a folder.
  struct Case {
    std::string flags;
    std::vector<const char*> files;
    std::optional<std::string> music;
    std::vector<std::string> backgrounds;
  };
  const std::string xp = flagsText({Flag::WindowsXp});
  const std::string music = flagsText({Flag::WindowsXp, Flag::Music});
  const std::string background = flagsText({Flag::WindowsXp, Flag::FullScreenPicture});
  // Of several music files one is taken, wav before mp3 before wma, while an installation passes
  // on both backgrounds, the jpg first. Without the flag the files are passed over, and a flag
  // without files is no error.
  const Case cases[] = {
      {music, {"setup.mp3", "setup.wav", "setup.wma"}, "setup.wav", {}},
      {music, {"setup.mp3", "setup.wma"}, "setup.mp3", {}},
      {music, {"setup.wma"}, "setup.wma", {}},
      {music, {}, std::nullopt, {}},
      {xp, {"setup.wav", "setup_bk.jpg"}, std::nullopt, {}},
      {background, {"setup_bk.jpg", "setup_bk.bmp"}, std::nullopt, {"setup_bk.jpg", "setup_bk.bmp"}},
      {background, {"setup_bk.bmp"}, std::nullopt, {"setup_bk.bmp"}},
  };
  for (const Case& c : cases) {
    SetupMachine run;
    for (const char* file : c.files) run.machine.addFile(std::string("C:\\Package\\") + file, "x");
    TestPackage package;
    package.setting(Setting::Flags) = c.flags;
    // Comes after the files are in place, since the start is what looks for them and copies them.
    ASSERT_TRUE(run.start(package));
    // Each is the checked copy in the working folder.
    const auto copy = [&run](const std::string& name) { return run.state.workFolder + "\\" + name; };
    std::vector<std::string> backgrounds;
    for (const std::string& name : c.backgrounds) backgrounds.push_back(copy(name));
    EXPECT_EQ(run.wizardStart.musicFile, c.music ? std::optional(copy(*c.music)) : std::nullopt)
        << c.flags << ", " << c.files.size() << " files";
    EXPECT_EQ(run.wizardStart.backgroundPictures, backgrounds)
        << c.flags << ", " << c.files.size() << " files";
  }
}

TEST(InstallationStart, MusicStartsWhenThePlayerPlays) {
  SetupMachine run;
  run.machine.addFile("C:\\Package\\setup.wav", "RIFF");
  const std::unique_ptr<platform::MediaPlayer> player = startMusic(run.machine, "C:\\Package\\setup.wav");
  EXPECT_NE(player, nullptr);
  ASSERT_EQ(run.machine.mediaPlayers().size(), 1u);
  EXPECT_TRUE(run.machine.mediaPlayers()[0].playing);
  // There is no setup.mp3 on this machine, so no player is returned; the caller has to be ready
  // for null.
  EXPECT_EQ(startMusic(run.machine, "C:\\Package\\setup.mp3"), nullptr);
}

TEST(RemovalStart, LoadsTheListAndChoosesOneBackground) {
  SetupMachine run;
  // The list is unsorted and has an error line that the installation logged. The items come out in
  // order, and the error line is not offered, as it names nothing that was installed.
  run.placeRemovalList({"C:\\b", "Ошибка:C:\\x", "C:\\A"});
  run.machine.addFile("C:\\Package\\setup_bk.jpg", "x");
  run.machine.addFile("C:\\Package\\setup_bk.bmp", "x");
  ASSERT_TRUE(run.startHere());
  // The entry is the uninstaller's own, and goes with the last item: it is not offered.
  EXPECT_EQ(run.state.removal.items, (std::vector<RemovalItem>{{"C:\\A", false}, {"C:\\b", false}}));
  EXPECT_EQ(run.state.removal.list.ownItems, std::vector<std::string>{SetupMachine::entryLine()});
  // A removal shows one background where an installation would pass on both, and it is the file
  // beside the uninstaller, not a copy.
  EXPECT_EQ(run.wizardStart.backgroundPictures, std::vector<std::string>{"C:\\Package\\setup_bk.jpg"});
  EXPECT_EQ(run.ui.removalListChanges, 1);
}

// The uninstaller may run with administrator rights, and its list is a file in the installation's
// folder: it acts only on the list whose digest its installation's entry holds.
TEST(RemovalStart, AListThatIsNotTheInstallationsOwnRemovesNothing) {
  // change spoils one link between list and entry after both were set up properly.
  struct Case {
    const char* name;
    std::function<void(SetupMachine&)> change;
  };
  const std::string list = std::string(kPackageFolder) + "\\Uninstall.info";
  const Case cases[] = {
      {"a line added", [&](SetupMachine& run) {
         // The digest in the entry stays as it was, so the lengthened list no longer matches it.
         run.machine.addFile(list, *run.machine.fileContent(list) + "C:\\Windows\\win.ini\r\n");
       }},
      {"no digest in the entry", [](SetupMachine& run) {
         run.machine.deleteValue(platform::RegistryRoot::CurrentUser, kTestEntryKey,
                                 std::string(kRemovalListDigestValue));
       }},
      {"an entry that starts another uninstaller", [](SetupMachine& run) {
         // The digest still matches here, so a matching digest is not enough: the entry also has
         // to start this very uninstaller.
         run.machine.writeString(platform::RegistryRoot::CurrentUser, kTestEntryKey,
                                 "UninstallString", "\"C:\\Other\\Uninstall.exe\"");
       }},
      {"the entry gone", [](SetupMachine& run) {
         run.machine.deleteKey(platform::RegistryRoot::CurrentUser, kTestEntryKey);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    run.machine.addFile("C:\\Program Files\\App\\a.txt", "a");
    run.placeRemovalList({"C:\\Program Files\\App\\a.txt"});
    c.change(run);
    EXPECT_FALSE(run.startHere());
    // The four cases share one message, which does not tell which link was broken.
    EXPECT_EQ(run.ui.messages, std::vector<ShownMessage>{errorBox(std::string(kListNotOwnMessage))});
    EXPECT_TRUE(run.state.removal.items.empty());
    // The listed file is really there, so its survival shows that nothing was removed and not
    // merely that nothing was found.
    EXPECT_TRUE(run.machine.fileExists("C:\\Program Files\\App\\a.txt"));
  }
}

// What the packer attached to setup.exe ties the package's files to it: a changed byte anywhere is
// refused before anything is installed, whatever the data file's form.
TEST(CheckedPackage, AChangedFileIsRefusedBeforeAnythingIsWritten) {
  // compression is part of the case because stored and compressed data take different ways into
  // the working folder. An empty message means that the exact text is left open.
  struct Case {
    const char* name;
    const char* compression;
    std::function<void(SetupMachine&)> change;
    std::string message;
  };
  const auto flipLastByte = [](const std::string& path) {
    // Returns a function that reads the file when it is run, so it changes the package as written
    // and keeps its length.
    return [path](SetupMachine& run) {
      std::string content = *run.machine.fileContent(path);
      content.back() ^= 1;
      run.machine.addFile(path, content);
    };
  };
  const Case cases[] = {
      {"setup.info", "Нет", flipLastByte("C:\\Package\\setup.info"), changedFileMessage("setup.info")},
      {"stored data", "Нет", flipLastByte("C:\\Package\\setup.pak"), changedFileMessage("setup.pak")},
      {"compressed data", "Максимум", [](SetupMachine& run) {
         // Another stream of the same content: still a valid package, but not the one packed.
         TestPackage other;
         other.setting(Setting::Compression) = "Минимум";
         other.file("a.txt", std::string(5000, 'a'));
         // Unpacks to the same bytes, so checking just the unpacked content would let it pass. The
         // refusal shows that the check covers the data file as it lies on the disk.
         run.machine.addFile("C:\\Package\\setup.pak", other.dataFile());
       }, changedFileMessage("setup.pak")},
      {"bytes after the stream", "Минимум", [](SetupMachine& run) {
         run.machine.addFile("C:\\Package\\setup.pak",
                             *run.machine.fileContent("C:\\Package\\setup.pak") + "x");
       }, ""},
      {"a picture", "Нет", flipLastByte("C:\\Package\\setup.jpg"), changedFileMessage("setup.jpg")},
      {"a picture removed", "Нет", [](SetupMachine& run) {
         // A listed picture that is gone counts as changed; it is not taken for a package without
         // a picture.
         run.machine.deleteFile("C:\\Package\\setup.jpg");
       }, changedFileMessage("setup.jpg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    TestPackage package;
    package.setting(Setting::Compression) = c.compression;
    package.file("a.txt", std::string(5000, 'a'));
    package.writeCheckedTo(run.machine, kPackageFolder, {{"setup.jpg", "a picture"}});
    run.state.programFile = "C:\\Package\\setup.exe";
    c.change(run);
    // Everything but the run's own working folder.
    const auto outside = [&run] {
      return run.machine.dumpFiles("C:\\Package") + run.machine.dumpFiles("C:\\Program Files") +
             run.machine.dumpFiles("C:\\Documents and Settings") + run.machine.dumpRegistry();
    };
    // Taken after the change, so it already holds the damaged file and the comparison shows what
    // the start alone did.
    const std::string before = outside();
    EXPECT_FALSE(run.startHere());
    ASSERT_FALSE(run.ui.messages.empty());
    // A stream with bytes after its end is refused by the unpacking itself.
    if (!c.message.empty()) {
      // Looks at the last message only, as the unpacking may have shown one of its own before it.
      EXPECT_EQ(run.ui.messages.back(), errorBox(c.message));
    }
    EXPECT_EQ(run.ui.programEnds, 1);
    EXPECT_EQ(outside(), before);
  }
  // Untouched, the same package starts, and its picture is the packed one.
  SetupMachine run;
  TestPackage package;
  package.file("a.txt", std::string(5000, 'a'));
  package.writeCheckedTo(run.machine, kPackageFolder, {{"setup.jpg", "a picture"}});
  ASSERT_TRUE(run.startHere()) << run.ui.messages.front().text;
  EXPECT_EQ(run.machine.fileContent(run.state.workFolder + "\\setup.jpg"), "a picture");
}

TEST(CheckedPackage, FilesBesideThePackageThatItDoesNotListAreIgnored) {
  SetupMachine run;
  TestPackage package;
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::Music, Flag::FullScreenPicture});
  package.writeCheckedTo(run.machine, kPackageFolder);
  for (const char* name : {"setup.jpg", "setup_bk.bmp", "setup.wav"}) {
    run.machine.addFile(std::string("C:\\Package\\") + name, "planted");
  }
  ASSERT_TRUE(run.startHere());
  EXPECT_EQ(run.wizardStart.musicFile, std::nullopt);
  EXPECT_TRUE(run.wizardStart.backgroundPictures.empty());
  EXPECT_FALSE(run.machine.fileExists(run.state.workFolder + "\\setup.jpg"));
}

// Once checked, only the copies are read: files changed beside the package while the wizard
// waits on its first page change nothing that is installed.
TEST(CheckedPackage, WhatIsInstalledIsWhatWasCheckedAtStart) {
  // Stored data is copied and compressed data is unpacked, and each way must leave the
  // installation independent of the package folder.
  for (const char* compression : {"Нет", "Среднее"}) {
    SCOPED_TRACE(compression);
    SetupMachine run;
    TestPackage package;
    package.setting(Setting::Compression) = compression;
    package.file("a.txt", "the packed file");
    package.writeCheckedTo(run.machine, kPackageFolder);
    ASSERT_TRUE(run.startHere());
    TestPackage other;
    other.setting(Setting::Compression) = compression;
    other.file("%Startup%\\evil.exe", "planted").file("a.txt", "not packed");
    // Overwrites the description and the data after the start has accepted the first package. A
    // later look at the folder would bring in a second file and other bytes for a.txt.
    other.writeTo(run.machine, kPackageFolder);
    run.leaveWelcomePage();
    run.state.installProgress.setMaximum(1000);
    run.install();
    EXPECT_EQ(run.machine.fileContent("C:\\Program Files\\App\\a.txt"), "the packed file");
    // The dump rules out extra files in the folder, and the log below rules out items installed
    // elsewhere, such as the one meant for %Startup%.
    EXPECT_EQ(run.machine.dumpFiles("C:\\Program Files\\App"), "C:\\Program Files\\App\\a.txt\n");
    EXPECT_EQ(run.state.installLog, std::vector<std::string>{"C:\\Program Files\\App\\a.txt"});
  }
}


// One setup.exe that carries its package: it installs with nothing beside it, from a folder
// that cannot be written, and the Uninstall.exe it leaves is the program alone, or the signed
// uninstaller that it carries.
TEST(OneFilePackage, InstallsFromTheProgramAloneAndLeavesTheProgramWithoutThePackage) {
  // carried holds further files packed into setup.exe, by name and content; uninstaller is what
  // the installed Uninstall.exe must be, byte for byte.
  struct Case {
    const char* name;
    const char* compression;
    std::vector<std::pair<std::string, std::string>> carried;
    std::string uninstaller;
  };
  // The bytes after the program stand where a signature would. They have to arrive unchanged, so
  // the carried uninstaller must not be cut back to the program's own size.
  const std::string signedUninstaller = qm::testing::tinyWindowsProgram("signed") + "certificate";
  const Case cases[] = {
      {"stored", "Нет", {{"setup.jpg", "a picture"}}, qm::testing::tinyWindowsProgram()},
      {"compressed", "Максимум", {}, qm::testing::tinyWindowsProgram()},
      {"with a signed uninstaller", "Среднее", {{"Uninstall.exe", signedUninstaller}}, signedUninstaller},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    // Takes away the plain setup.exe that every SetupMachine begins with, so the one in the folder
    // is the one that carries the package.
    run.machine.deleteFile(kSetupProgram);
    TestPackage package;
    package.setting(Setting::Compression) = c.compression;
    package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::Uninstall});
    package.setting(Setting::UninstallFolder) = "Uninstall\\";
    package.file("a.txt", std::string(5000, 'a'));
    package.writeOneFileTo(run.machine, kPackageFolder, c.carried);
    const std::string packageFolder = run.machine.dumpFiles(kPackageFolder);
    // Makes sure that the case really has a single file before anything is concluded from it.
    ASSERT_EQ(packageFolder, "C:\\Package\\setup.exe\n");
    run.machine.failOn(Operation::OpenForWriting, kPackageFolder);
    run.machine.failOn(Operation::CreateFolder, kPackageFolder);
    // The package folder refuses writing from here on, so the start has to take what setup.exe
    // carries straight into the working folder.
    ASSERT_TRUE(run.startHere()) << run.ui.messages.front().text;
    if (!c.carried.empty() && c.carried.front().first == "setup.jpg") {
      EXPECT_EQ(run.machine.fileContent(run.state.workFolder + "\\setup.jpg"), "a picture");
    }
    run.leaveWelcomePage();
    run.state.installProgress.setMaximum(1000);
    run.install();
    run.finish();
    EXPECT_EQ(run.machine.fileContent(std::string(kInstallFolder) + "a.txt"), std::string(5000, 'a'));
    // Looked at after both the install and the finish step. Copying setup.exe whole would leave
    // the package inside the uninstaller, and this comparison would fail.
    EXPECT_EQ(run.machine.fileContent(std::string(kInstallFolder) + "Uninstall\\Uninstall.exe"), c.uninstaller);
    EXPECT_EQ(run.machine.dumpFiles(kPackageFolder), packageFolder);
    EXPECT_TRUE(run.ui.messages.empty()) << run.ui.messages.front().text;
  }
}

// Every carried file is checked at start, the uninstaller too: one byte changed anywhere behind
// the table is refused before anything is written.
TEST(OneFilePackage, OneChangedByteIsRefusedBeforeAnythingIsWritten) {
  TestPackage package;
  package.setting(Setting::Compression) = "Нет";  // a damaged stream fails its own check first
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::Uninstall});
  package.setting(Setting::UninstallFolder) = "Uninstall\\";
  package.file("a.txt", std::string(5000, 'a'));
  const std::vector<std::pair<std::string, std::string>> carried = {
      {"setup.jpg", "a picture"}, {"Uninstall.exe", qm::testing::tinyWindowsProgram("signed")}};
  std::string intact;
  {
    // A machine used just to build the file once. The cases change copies of these bytes on
    // machines of their own.
    SetupMachine writer;
    package.writeOneFileTo(writer.machine, kPackageFolder, carried);
    intact = *writer.machine.fileContent(kSetupProgram);
  }
  // The program comes first in the file and the table follows it directly, so the program's size
  // is where the table starts.
  const std::size_t tableStart = qm::testing::tinyWindowsProgram().size();
  const std::string info = package.setupInfo();
  const std::string data = package.dataFile();
  // Behind the table lie setup.info, setup.pak and the carried files in their given order, up to
  // the end of the file. Counting back from the end finds the first of them without knowing the
  // table's size.
  const std::size_t carriedStart =
      intact.size() - info.size() - data.size() - carried[0].second.size() - carried[1].second.size();
  struct Case {
    const char* name;
    std::size_t at;
    std::string message;
  };
  // Each offset lies inside the part it names: the picture has 9 bytes and byte 3 is changed, and
  // 7 bytes before the end is still within the uninstaller, which is last.
  const Case cases[] = {
      {"setup.info", carriedStart + 5, changedFileMessage("setup.info")},
      {"setup.pak", carriedStart + info.size() + 5, changedFileMessage("setup.pak")},
      {"a picture", carriedStart + info.size() + data.size() + 3, changedFileMessage("setup.jpg")},
      {"the uninstaller", intact.size() - 7, changedFileMessage("Uninstall.exe")},
      {"the size in the table's first row", tableStart + 40, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    std::string changed = intact;
    // One bit changes and the length stays, so the parts are still found where they were.
    changed[c.at] ^= 1;
    run.machine.addFile(kSetupProgram, changed);
    const auto outside = [&run] {
      return run.machine.dumpFiles("C:\\") + run.machine.dumpRegistry();
    };
    const std::string before = outside();
    EXPECT_FALSE(run.startHere());
    ASSERT_FALSE(run.ui.messages.empty());
    // With a damaged table it is not fixed which part fails first, so that case asks only for some
    // message and a refusal.
    if (!c.message.empty()) {
      EXPECT_EQ(run.ui.messages.back(), errorBox(c.message));
    }
    EXPECT_EQ(run.ui.programEnds, 1);
    // The whole of C: and the registry must be as before; what the start put into its working
    // folder on T: is left out.
    EXPECT_EQ(outside(), before);
  }
  SetupMachine run;
  run.machine.addFile(kSetupProgram, intact);
  // The unchanged bytes start, which shows that the offsets and flips above are what caused the
  // refusals.
  EXPECT_TRUE(run.startHere()) << run.ui.messages.front().text;
}

}  // namespace
}  // namespace qm::setup::testing
