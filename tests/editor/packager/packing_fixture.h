#pragma once
// The Pack command's test bench: the in-memory machine with the editor's setup program, an
// editor on a new project, and the user's answers from a script.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "editor/editor.h"
#include "editor/packager/pack_command.h"
#include "platform/memory/memory_system.h"
#include "tests/editor/packager/scripted_pack_ui.h"
#include "tests/editor/scripted_editor_ui.h"

namespace qm::editor::packager::packing_test {

inline constexpr const char* kEditorFolder = "C:\\Quillmaker";
inline constexpr const char* kSetupProgram = "MZ the setup program";
inline constexpr const char* kSources = "C:\\Исходники\\";
inline constexpr const char* kPackage = "C:\\Пакет";
inline constexpr const char* kConfirmation = "Подтверждение";
inline constexpr const char* kAborted = "Прервано пользователем!";

// Windows XP with the two pictures and the music.
inline const std::string kXpWithPicturesAndMusic = package::flagsText(
    {Flag::WindowsXp, Flag::FullScreenPicture, Flag::Music, Flag::SetupWindowPicture});

inline std::string source(const std::string& name) { return kSources + name; }

// Bytes that compress somewhat, neither all alike nor random.
inline std::string mixedBytes(std::size_t size) {
  std::string bytes;
  std::uint32_t state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    const bool noise = (state >> 24) % 4 == 0;
    bytes += noise ? static_cast<char>(state >> 16) : "abcdefgh"[(state >> 20) % 8];
  }
  return bytes;
}

// The machine with the editor's setup program in the editor's folder, an editor on a new
// project, and the user's script.
struct Packing {
  platform::MemorySystem system;
  ScriptedUi editorUi;
  Editor editor{editorUi};
  ScriptedPackUi ui;
  std::string folder = kPackage;
  PackOptions options;

  Packing() { system.addFile(std::string(kEditorFolder) + "\\setup.exe", kSetupProgram); }

  Project& project() { return editor.project(); }
  InstallationSettings& settings() { return editor.project().settings; }

  // Runs the command with the package folder as the folder browser's answer.
  void pack() {
    ui.folderAnswers.push_back(folder);
    run();
  }
  PackOutcome run() {
    const PackOutcome outcome = packProject(editor, ui, system, kEditorFolder, "setup.exe", options);
    ui.expectFinished();
    editorUi.expectScriptUsed();
    return outcome;
  }

  std::string path(const std::string& name) const { return folder + "\\" + name; }
  std::optional<std::string> file(const std::string& name) const {
    return system.fileContent(path(name));
  }
  // "setup.info" as text; code page 1251 gives every byte its own character, so equal texts
  // mean equal bytes.
  std::optional<std::string> setupInfo() const {
    const auto bytes = file("setup.info");
    if (!bytes) return std::nullopt;
    return text::fromCp1251(*bytes);
  }
  // The files of the package folder as the machine lists them, with their marks.
  std::string listing() const { return system.dumpFiles(folder); }
  std::string listingOf(const std::vector<std::string>& names) const {
    std::string expected;
    for (const std::string& name : names) expected += path(name) + "\n";
    return expected;
  }
  // An earlier package in the folder, which the command asks to replace.
  void addEarlierPackage() {
    system.addFile(path("setup.pak"), "old data");
    system.addFile(path("setup.info"), "old info");
  }
};

}  // namespace qm::editor::packager::packing_test
