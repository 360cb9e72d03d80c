#pragma once
// The Pack command ("Упаковать" in the "Проект" menu): turns the project open in the editor into
// a package folder chosen by the author:
//   setup.info                the package description, written while the files are copied
//   setup.pak                 the contents of every file one after another, stored or as one
//                             zlib stream at the project's compression level
//   setup.exe                 the setup program, copied from the editor's own folder
//   setup_bk.*, setup.*       the optional full-screen picture, music and window picture
// While it runs, the uncompressed data grows in the hidden file "setup.pak.temp" of the package
// folder, which is removed at the end.
//
// Everything runs on the calling (GUI) thread in one call; the user is asked and told through
// PackUi only, and every outcome is reported there: the function returns nothing.
//
// A package is either written whole or not at all: when the author answers No to a missing or
// unreadable file, or a file cannot be read or the package files cannot be written, the new
// "setup.info" and "setup.pak.temp" are removed and an existing "setup.pak" stays as it was.
// Text that "setup.info" cannot hold in code page 1251 is refused before anything is written.

#include <string>

#include "editor/editor.h"
#include "editor/packager/pack_ui.h"
#include "platform/system.h"

namespace qm::editor::packager {

// Packs the project. editorFolder is the folder of the running editor, where "setup.exe" is
// looked for; a missing final "\" is added.
void packProject(Editor& editor, PackUi& ui, platform::System& system,
                 const std::string& editorFolder);

}  // namespace qm::editor::packager
