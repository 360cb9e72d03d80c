#pragma once
// The project file (".qmp"): the one module that knows its sections and keywords. It converts
// between a project in memory (UTF-8) and the file's bytes (code page 1251, CR LF line ends);
// reading and writing the file on disk is the editor's business.

#include <string>
#include <string_view>

#include "editor/project_model.h"

namespace qm::editor {

inline constexpr std::string_view kProjectFileExtension = ".qmp";
inline constexpr std::string_view kProjectFileFilter = "Проекты Quillmaker|*.qmp";

// The whole file for a project. Throws qm::text::UnencodableText when a name, entry or setting
// holds a character that code page 1251 cannot represent; nothing is produced then.
std::string writeProjectFile(const Project& project);

// Whether the first line of the file is one of the headers this version reads.
bool hasAcceptedHeader(std::string_view fileBytes);

// Setting 8, the compression level, as the file holds it (read as readProjectFile reads the
// settings), so that a project naming a level this version does not know can be refused before
// the project open is thrown away.
std::string compressionSettingOf(std::string_view fileBytes);

// Fills a project that resetToNew has just built from the file's bytes: the folder tree is cut
// back to its root, then settings, folders with their entries, and keys with their values are
// read. The first line is not looked at; check it with hasAcceptedHeader before throwing the old
// project away. Never fails: whatever a damaged file holds is read as far as it makes sense.
void readProjectFile(std::string_view fileBytes, Project& project);

}  // namespace qm::editor
