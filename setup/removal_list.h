#pragma once
// "Uninstall.info", the removal list that the finish step leaves beside the uninstaller: the
// lines of the install log (files, registry values, error notes), then one line per folder that
// the installation made, each ending with "\", then the lines that only the setup program reads,
// each starting with "*" (which no path, registry line or error note can start with):
//   *key ROOT\subkey                      a registry key the installation made
//   *own LINE                             an item of the uninstaller itself (its program file,
//                                         its list, its pictures and shortcut, its entry)
//   *kept DIGEST*KEPT PATH*ORIGINAL PATH  a file the user had where the installation wrote one,
//                                         kept at KEPT PATH with the SHA-256 DIGEST of its bytes
//   *keptvalue TYPE*DATA*ITEM             a value the user had where the installation wrote
//                                         one: its type number and bytes (hexadecimal), and the
//                                         registry line of the item ("ROOT\subkey : name")
// The field that may hold "*" (a key's or a value's name) comes last. A list written before
// folders or these lines were noted has none of them; its removal takes away files and values
// only. A line that starts with "*" and is not one of these is passed over.

#include <string>
#include <vector>

#include "base/sha256.h"
#include "platform/system.h"

namespace qm::setup {

// A file that was there before the first installation of the product and that an installation
// replaced: it is put back when the removal takes away the installed file.
struct KeptFile {
  std::string original;  // where it was, and is put back
  std::string kept;      // where it is kept meanwhile
  Sha256Digest digest{};
  friend bool operator==(const KeptFile&, const KeptFile&) = default;
};

// A registry value that was there before the first installation and that an installation
// replaced, in its stored form.
struct KeptValue {
  std::string item;  // the registry line of the installed value: "ROOT\subkey : name"
  platform::StoredValue value;
  friend bool operator==(const KeptValue&, const KeptValue&) = default;
};

struct RemovalList {
  // The lines of the install log, error notes included, in their order.
  std::vector<std::string> logLines;
  // The folders the installation made, in the order it made them.
  std::vector<std::string> createdFolders;
  // The registry keys the installation made ("ROOT\subkey"), in the order it made them.
  std::vector<std::string> createdKeys;
  // The uninstaller's own items, which go only with the last of the installation.
  std::vector<std::string> ownItems;
  std::vector<KeptFile> keptFiles;
  std::vector<KeptValue> keptValues;
  // The SHA-256 of the file's bytes, as read or written: what the installation's entry must hold.
  Sha256Digest digest{};
};

// The bytes of the list as writeRemovalList writes them (text_lines.h: code page 1251 when every
// line fits, otherwise UTF-8).
std::string removalListText(const RemovalList& list);

// Writes the list in place of the file and answers the SHA-256 of the bytes written. Throws
// TextFileError when it cannot be written.
Sha256Digest writeRemovalList(platform::System& system, const std::string& path,
                              const RemovalList& list);
// The same for a list of log lines and made folders only.
Sha256Digest writeRemovalList(platform::System& system, const std::string& path,
                              const std::vector<std::string>& logLines,
                              const std::vector<std::string>& createdFolders);

// Reads the list once, its lines and the digest of its bytes; a folder line and the lines that
// start with "*" stand anywhere. Throws TextFileError when it cannot be read.
RemovalList readRemovalList(platform::System& system, const std::string& path);

}  // namespace qm::setup
