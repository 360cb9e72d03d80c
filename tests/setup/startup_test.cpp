#include "setup/startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/platform/printers.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::FileAttributes;
using platform::MessageIcon;
using platform::Operation;
using platform::OsVersion;

TEST(ShortSize, IsCutByThreeDigitsUpToTerabytes) {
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

TEST(WizardCreation, TheFilesOfTheFolderChooseTheJobAndThePicture) {
  {
    SetupMachine run;
    EXPECT_EQ(Startup(run.machine, run.ui, run.state).windowCreated().mode, SetupMode::None);
    EXPECT_EQ(
        run.ui.messages,
        std::vector<ShownMessage>{errorBox("Не найдены файлы, необходимые для работы программы!")});
    EXPECT_EQ(run.ui.programEnds, 1);
  }
  {
    SetupMachine run;
    TestPackage().writeTo(run.machine, kPackageFolder);
    run.machine.addFile("C:\\Package\\Uninstall.info", "C:\\x\r\n");
    run.machine.addFile("C:\\Package\\setup.bmp", "");
    const WizardCreation creation = Startup(run.machine, run.ui, run.state).windowCreated();
    EXPECT_EQ(creation.mode, SetupMode::Removal);
    EXPECT_EQ(run.state.runMode, SetupMode::Removal);
    EXPECT_EQ(creation.wizardPicture, "setup.bmp");
    run.machine.addFile("C:\\Package\\setup.jpg", "");
    EXPECT_EQ(Startup(run.machine, run.ui, run.state).windowCreated().wizardPicture, "setup.jpg");
    EXPECT_TRUE(run.ui.messages.empty());
  }
}

TEST(InstallationStart, AStoredPackageIsReadIntoTheState) {
  SetupMachine run;
  TestPackage package;
  package.setting(Setting::Vendor) = "Моя компания";
  package.setting(Setting::Licence) = "Строка 1\r\nСтрока 2\r\n";
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::ConfirmDesktopShortcuts});
  package.file("a.bin", std::string(1536000 - 10, 'a')).file("b.bin", "0123456789");
  ASSERT_TRUE(run.start(package));

  EXPECT_EQ(run.state.settings[Setting::Vendor], "Моя компания");
  EXPECT_EQ(run.state.settings[Setting::Licence], "Строка 1");
  EXPECT_EQ(run.state.settings[Setting::Flags], ".1..5.");
  EXPECT_EQ(run.state.licenceLines, (std::vector<std::string>{"Строка 1", "Строка 2", ""}));
  EXPECT_EQ(run.ui.memos[Memo::licence], run.state.licenceLines);
  EXPECT_EQ(run.ui.memos[Memo::description], std::vector<std::string>{""});
  EXPECT_EQ(run.state.sizeText, "1");
  EXPECT_EQ(run.state.sizeUnit, "Мбайт");
  EXPECT_EQ(run.state.dataFileName, "setup.pak");
  EXPECT_EQ(run.state.entryCount, 1u);
  EXPECT_EQ(run.wizardStart.welcomeText,
            "Вас приветствует Quillmaker Wizard, он поможет вам установить программу Мой продукт "
            "1.0 на ваш компьютер. Для начала процесса установки нажмите кнопку \"Далее\"");
  EXPECT_TRUE(run.wizardStart.licencePageShown);
  EXPECT_FALSE(run.wizardStart.descriptionPageShown);
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_EQ(run.ui.programEnds, 0);
  EXPECT_TRUE(run.ui.unpackWindow.empty());
  EXPECT_FALSE(run.machine.fileExists("C:\\Package\\setup.pak.temp"));
}

TEST(InstallationStart, TheRecordCountIsAnUnsigned32BitNumber) {
  const std::pair<int, std::uint32_t> cases[] = {{0, 4294967295u}, {1, 0u}, {3, 2u}};
  for (const auto& [records, entryCount] : cases) {
    SetupMachine run;
    TestPackage package;
    for (int record = 0; record < records; ++record) package.file(std::to_string(record), "x");
    ASSERT_TRUE(run.start(package));
    EXPECT_EQ(run.state.entryCount, entryCount) << records << " records";
  }
}

TEST(InstallationStart, ACompressedPackageIsUnpackedIntoAHiddenTemporaryFile) {
  SetupMachine run;
  // Left hidden and read-only by a run that ended after unpacking.
  run.machine.addFile("C:\\Package\\setup.pak.temp", "stale", FileAttributes{true, true, false});
  TestPackage package;
  package.setting(Setting::Compression) = "Среднее";
  package.file("a.txt", "первый").file("b.txt", "второй");
  ASSERT_TRUE(run.start(package)) << run.ui.messages.front().text;
  EXPECT_EQ(run.state.dataFileName, "setup.pak.temp");
  EXPECT_EQ(run.machine.fileContent("C:\\Package\\setup.pak.temp"), "первыйвторой");
  EXPECT_EQ(run.machine.attributes("C:\\Package\\setup.pak.temp"),
            (FileAttributes{true, false, false}));
  EXPECT_EQ(run.ui.unpackWindow,
            (std::vector<std::string>{"shown", "Создание потоков", "Загрузка файла в поток",
                                      "Извлечение потока", "Сохранение потока в файл", "closed"}));
  EXPECT_TRUE(run.ui.messages.empty());
}

TEST(InstallationStart, EachCheckRefusesWithItsMessage) {
  struct Case {
    const char* name;
    std::function<void(TestPackage&)> shape;
    // Breaks the machine after the run mode was chosen.
    std::function<void(SetupMachine&)> breakIt;
    std::vector<ShownMessage> messages;
  };
  const auto withFlags = [](std::initializer_list<Flag> flags) {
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
         std::string info = *run.machine.fileContent("C:\\Package\\setup.info");
         run.machine.addFile("C:\\Package\\setup.info",
                             "[version]=Quillmaker 1.2" + info.substr(26));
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
         run.machine.failOn(Operation::FileExists, "C:\\Package\\setup.pak.temp");
       },
       {errorBox("Временный файл не найден, установка прервана!")}},
      {"data file locked",
       {},
       [](SetupMachine& run) {
         run.machine.failOn(Operation::OpenForReading, "C:\\Package\\setup.pak");
       },
       {errorBox("Временный файл недоступен, установка прервана!")}},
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
    Startup startup(run.machine, run.ui, run.state);
    ASSERT_EQ(startup.windowCreated().mode, SetupMode::Installation);
    if (c.breakIt) c.breakIt(run);
    EXPECT_TRUE(startup.windowShown().programEnds);
    EXPECT_EQ(run.ui.messages, c.messages);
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
    const std::string before = run.machine.dumpFiles();
    EXPECT_FALSE(run.startHere());
    EXPECT_EQ(run.ui.messages, std::vector<ShownMessage>{errorBox(
                                   "Пакет нельзя установить: " + c.refused + ", установка прервана!")});
    EXPECT_EQ(run.ui.programEnds, 1);
    EXPECT_EQ(run.machine.dumpFiles(), before);  // not even unpacked
  }

  // The forms a package is made of pass.
  SetupMachine run;
  TestPackage package;
  package.file("Моя компания\\app.exe", "a").file("%Desktop%\\readme.txt", "r");
  package.shortcut("Моя компания\\app.exe", "App.lnk", "%Start Menu%\\Моя компания\\");
  EXPECT_TRUE(run.start(package));
  EXPECT_TRUE(run.ui.messages.empty());
}

TEST(InstallationStart, ADamagedDescriptionIsRefusedWithTheReadersMessage) {
  SetupMachine run;
  std::string info = TestPackage().setupInfo();
  info.erase(info.find("[summsize]"));
  run.machine.addFile("C:\\Package\\setup.info", info);
  run.machine.addFile("C:\\Package\\setup.pak", "");
  EXPECT_FALSE(run.startHere());
  ASSERT_EQ(run.ui.messages.size(), 1u);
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
    std::int64_t freeSpace;
  };
  const Case cases[] = {
      {"Server 2003", flagsText({Flag::WindowsServer2003}), {5, 2}, 10},
      {"Vista", flagsText({Flag::WindowsXp, Flag::WindowsVista}), {6, 0}, 10},
      {"an empty package on a full medium", flagsText({Flag::WindowsXp}), {5, 1}, 0},
      {"Windows 11", flagsText({Flag::Windows7, Flag::Windows11}), {10, 0, 22631}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    run.machine.setOsVersion(c.version);
    TestPackage package;
    package.setting(Setting::Flags) = c.flags;
    package.writeTo(run.machine, kPackageFolder);
    run.machine.setFreeSpace('C', c.freeSpace);
    EXPECT_TRUE(run.startHere());
    EXPECT_TRUE(run.ui.messages.empty());
  }
}

TEST(InstallationStart, MusicAndBackgroundsAreChosenByFlagsAndFiles) {
  struct Case {
    std::string flags;
    std::vector<const char*> files;
    std::optional<std::string> music;
    std::vector<std::string> backgrounds;
  };
  const std::string xp = flagsText({Flag::WindowsXp});
  const std::string music = flagsText({Flag::WindowsXp, Flag::Music});
  const std::string background = flagsText({Flag::WindowsXp, Flag::FullScreenPicture});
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
    ASSERT_TRUE(run.start(package));
    EXPECT_EQ(run.wizardStart.musicFile, c.music) << c.flags << ", " << c.files.size() << " files";
    EXPECT_EQ(run.wizardStart.backgroundPictures, c.backgrounds)
        << c.flags << ", " << c.files.size() << " files";
  }
}

TEST(InstallationStart, MusicStartsWhenThePlayerPlays) {
  SetupMachine run;
  run.machine.addFile("C:\\Package\\setup.wav", "RIFF");
  const std::unique_ptr<platform::MediaPlayer> player = startMusic(run.machine, "setup.wav");
  EXPECT_NE(player, nullptr);
  ASSERT_EQ(run.machine.mediaPlayers().size(), 1u);
  EXPECT_TRUE(run.machine.mediaPlayers()[0].playing);
  EXPECT_EQ(startMusic(run.machine, "setup.mp3"), nullptr);
}

TEST(RemovalStart, LoadsTheListAndChoosesOneBackground) {
  SetupMachine run;
  run.machine.addFile("C:\\Package\\Uninstall.info",
                      text::toCp1251("C:\\b\r\nОшибка:C:\\x\r\nC:\\A\r\n"));
  run.machine.addFile("C:\\Package\\setup_bk.jpg", "x");
  run.machine.addFile("C:\\Package\\setup_bk.bmp", "x");
  ASSERT_TRUE(run.startHere());
  EXPECT_EQ(run.state.removal.items,
            (std::vector<RemovalItem>{{"C:\\A", false}, {"C:\\b", false}}));
  EXPECT_EQ(run.wizardStart.backgroundPictures, std::vector<std::string>{"setup_bk.jpg"});
  EXPECT_EQ(run.ui.removalListChanges, 1);
}

}  // namespace
}  // namespace qm::setup::testing
