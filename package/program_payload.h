#pragma once
// What the packer attaches to the setup program that it puts into a package: a table of the
// package's files, each with its size and SHA-256 digest, followed by the files that travel
// inside the program itself. The one module that knows this format; the packer writes it, the
// setup program reads it from its own file.
//
// The table starts where the program's image ends (the end of its last section's data, as its
// headers say), never at the file's end: an author who signs setup.exe after packing appends a
// certificate table there, and the signature then covers the table and the digests in it.
//
// Layout, little-endian:
//   "QMPAYLD" 0x01          magic and format version
//   u32 tableBytes          the whole table, magic included
//   u32 fileCount
//   per file:  u8 placement (0 beside the program, 1 inside), u16 name length, the name (UTF-8),
//              u64 offset (inside: from the table's start), u64 size, 32 bytes SHA-256
//   the files placed inside, at their offsets

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_stream.h"
#include "base/sha256.h"

namespace qm::package {

enum class Placement : std::uint8_t {
  // A file of the package folder, beside setup.exe.
  beside = 0,
  // Carried in the program's own file.
  inside = 1,
};

struct PayloadFile {
  std::string name;  // a bare file name: "setup.info", "setup.pak", "setup.jpg" ...
  Placement placement = Placement::beside;
  std::uint64_t offset = 0;  // inside: from the start of the table
  std::uint64_t size = 0;
  Sha256Digest digest{};
  friend bool operator==(const PayloadFile&, const PayloadFile&) = default;
};

struct ProgramPayload {
  // Where the table starts in the program's file: the end of its image.
  std::uint64_t start = 0;
  std::vector<PayloadFile> files;
  // The file of that name; nothing when the table has none.
  const PayloadFile* find(std::string_view name) const;
};

// A program whose table is damaged, or whose headers or table point outside the file. The
// message names what is wrong, in the programs' language.
class PayloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the image of a Windows program (a PE file) ends in its file: the end of the furthest
// section's data, or of the headers when there is none. Nothing when the bytes are not a PE file.
std::optional<std::uint64_t> programImageEnd(SeekableReader& program);

// The table attached to the program; nothing when the program carries none (a setup program
// as the build makes it, or one packed before tables were attached). Throws PayloadError when
// the program is no PE file, or the table is damaged or points past the file's end.
std::optional<ProgramPayload> readProgramPayload(SeekableReader& program);

// The table's bytes for files whose offsets are already set (inside files only).
std::string payloadTable(const std::vector<PayloadFile>& files);
// The size the table of these files takes, so that offsets can be set before it is written.
std::uint64_t payloadTableSize(const std::vector<PayloadFile>& files);

// Copies the program's image alone: whatever followed it (an earlier table, a certificate table,
// COFF symbols) is left out, and the header fields that pointed there are cleared, so that the
// copy is a valid program of its own to which a new table can be attached. Throws PayloadError
// when the program is no PE file; errors of the streams pass through.
void copyProgramImage(SeekableReader& program, ByteWriter& output);

}  // namespace qm::package
