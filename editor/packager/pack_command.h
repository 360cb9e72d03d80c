#pragma once
// The Pack command ("Упаковать" in the "Проект" menu): turns the project open in the editor into
// a package folder chosen by the author:
//   setup.info                the package description, written while the files are copied
//   setup.pak                 the contents of every file one after another, stored, or as one
//                             zlib or xz stream at the project's compression level; a file whose
//                             content equals an earlier one's is stored once
//   setup.exe                 the setup program, copied from the editor's own folder, with the
//                             table of the package's digests behind its image
//   setup_bk.*, setup.*       the optional full-screen picture, music and window picture
// or, as one file, setup.exe alone, which carries all of them behind the table. While it runs,
// stored data grows in the hidden file "setup.pak.temp" of the package folder and compressed
// data, compressed as the files are read, in "setup.pak.new"; either takes the name "setup.pak"
// at the end; a one-file package is put together from the folder's files, which then go. A
// project naming a compression level this version does not know is refused before anything is
// asked or written.
//
// Everything runs on the calling (GUI) thread in one call; the user is asked and told through
// PackUi only, and every outcome is reported there; the result says only how it ended, for a
// caller that reports it in its own way (the command line's exit code).
//
// A package is either written whole or not at all: when the author answers No to a missing or
// unreadable file, or a file cannot be read or the package files cannot be written, the new
// "setup.info" and "setup.pak.temp" are removed and an existing "setup.pak" stays as it was.
// Text that "setup.info" cannot hold in code page 1251, and an entry that the setup program could
// not install safely (package/install_targets.h), are refused before anything is written.

#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "editor/packager/pack_ui.h"
#include "platform/system.h"

namespace qm::editor::packager {

enum class PackOutcome {
  // The package is complete.
  Packed,
  // The package is complete, but the setup program or a picture or the music that was there
  // could not be copied beside it (each reported).
  PackedWithCopyFailures,
  // Stopped by a rule, an answer or a package file that could not be created, before anything
  // of the package was written; the folder may have been created.
  Refused,
  // Stopped while writing, or by a signing command that failed: the new "setup.info" and data,
  // and the setup.exe when it was written, are removed again.
  Abandoned,
};

// The placeholder of a signing command for the path of the file it signs.
inline constexpr std::string_view kSignedFilePlaceholder = "{file}";

// How to pack, beyond what the project says.
struct PackOptions {
  // The package is one setup.exe that carries its files, whatever the project's option says.
  bool oneFile = false;
  // The author's command that signs the file whose path stands for "{file}", in place (run
  // through cmd on Windows, /bin/sh elsewhere); empty: nothing is signed. The uninstaller program
  // is signed first and carried inside setup.exe, then setup.exe itself.
  std::string signCommand;
};

// The message for a signing command that names no file to sign; nothing when it names one.
std::optional<std::string> signCommandProblem(std::string_view command);

// Packs the project. editorFolder is the folder where the setup program is looked for (the
// folder of the running editor); a missing final "\" is added. setupProgramName is its name
// there; the copy is always named "setup.exe".
PackOutcome packProject(Editor& editor, PackUi& ui, platform::System& system,
                        const std::string& editorFolder,
                        const std::string& setupProgramName = "setup.exe",
                        const PackOptions& options = {});

}  // namespace qm::editor::packager
