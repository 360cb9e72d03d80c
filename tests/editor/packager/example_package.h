#pragma once
// The example project that the packager tests pack, natively on the in-memory machine and under
// Wine on the real file system, and the package both must give byte for byte: three files of 10,
// 0 and 5 bytes in "Моя компания\Мой продукт\" and two values of one registry key.

#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "platform/system.h"

namespace qm::editor::packager::example {

struct SourceFile {
  std::string name;
  std::string content;
};

inline const std::vector<SourceFile>& sourceFiles() {
  static const std::vector<SourceFile> files = {
      {"app.exe", "0123456789"}, {"пусто.txt", ""}, {"Справка.txt", "abcde"}};
  return files;
}

// The data file: the files' contents one after another.
inline constexpr std::string_view kData = "0123456789abcde";

inline std::string lines(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += text + "\r\n";
  return joined;
}

// Writes the source files into sourceFolder (ending with "\") and builds the project on the
// editor's new project: Windows XP ticked and the given compression level.
inline void build(Editor& editor, platform::System& system, const std::string& sourceFolder,
                  const std::string& compression) {
  Project& project = editor.project();
  project.settings[Setting::Vendor] = "Моя компания";
  project.settings[Setting::ProgramName] = "Мой продукт";
  project.settings[Setting::ProgramVersion] = "1.0";
  project.settings[Setting::Compression] = compression;
  project.settings[Setting::Flags] = package::flagsText({Flag::WindowsXp});

  Node& product = project.folderAt(2);
  system.createFolder(sourceFolder);
  for (const SourceFile& file : sourceFiles()) {
    platform::writeWholeFile(system, sourceFolder + file.name, file.content);
    addEntry(product, sourceFolder + file.name);
  }

  Node& software = project.keyTree.addLastChild(project.keyAt(2), "Software");
  Node& vendor = project.keyTree.addLastChild(software, "Vendor");
  addEntry(vendor, makeRegistryValueEntry({"string", "Путь", "C:\\Program Files\\Продукт"}));
  addEntry(vendor, makeRegistryValueEntry({"dword", "Версия", "3"}));
}

// "setup.info" of the example as UTF-8 text; the file holds it in code page 1251.
inline std::string setupInfo(const std::string& compression) {
  return lines({"[version]=Quillmaker 1.2.2",
                "[installinfo]",
                "[1]=Моя компания",
                "[2]=Мой продукт",
                "[3]=1.0",
                "[4]=%Windows Disk%\\Program Files",
                "[5]=",
                "[6]=",
                "[7]=",
                "[8]=" + compression,
                "[9]=.1.",
                "[10]=",
                "[11]=",
                "[12]=",
                "[13]=",
                "[14]=",
                "[15]=",
                "[filesinfo]",
                "[Name]=Моя компания\\Мой продукт\\app.exe",
                "[Size]=10",
                "[Name]=Моя компания\\Мой продукт\\пусто.txt",
                "[Size]=0",
                "[Name]=Моя компания\\Мой продукт\\Справка.txt",
                "[Size]=5",
                "[summsize]=15",
                "[reginfo]",
                "[Key]=HKEY_CURRENT_USER\\Software\\Vendor\\",
                "[Value]=?reg?string?reg?Путь?reg?C:\\Program Files\\Продукт?reg?",
                "[Value]=?reg?dword?reg?Версия?reg?3?reg?"});
}

// The main window's titles while the example is packed: registry values count in the total but
// never move the bar; the saved title comes back at the end.
inline std::vector<std::string> progressTitles(const std::string& savedTitle) {
  return {"1 файлов из 5 - 20%", "2 файлов из 5 - 40%", "3 файлов из 5 - 60%", savedTitle};
}

}  // namespace qm::editor::packager::example
