/*
 * Lets GoogleTest print these types as text in failed checks; it finds PrintTo by
 * argument-dependent lookup, so the functions must stay in the types' own namespace.
 */
#pragma once
// Readable failure messages for the platform's value types.

#include <ostream>

#include "platform/system.h"

namespace qm::platform {

// Each mark brings its own trailing space: hidden and read-only give "{hidden read-only }", and no
// marks give "{}".
inline void PrintTo(const FileAttributes& attributes, std::ostream* out) {
  *out << "{" << (attributes.hidden ? "hidden " : "") << (attributes.readOnly ? "read-only " : "")
       << (attributes.system ? "system " : "") << "}";
}

inline void PrintTo(const FolderEntry& entry, std::ostream* out) {
  *out << entry.name << (entry.isFolder ? "\\" : "");
}

inline void PrintTo(const ShellLink& link, std::ostream* out) {
  *out << "{target \"" << link.target << "\", arguments \"" << link.arguments
       << "\", working folder \"" << link.workingFolder << "\", description \"" << link.description
       << "\"}";
}

inline void PrintTo(const OsVersion& version, std::ostream* out) {
  *out << version.major << "." << version.minor << "." << version.build;
}

}  // namespace qm::platform
