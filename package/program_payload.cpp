/*
 * Finds where a Windows program's image ends and handles the table of files that stands right
 * behind it. readHeaders is the shared base: it parses the PE headers, takes the image end from
 * them, and both reading and copying go through it. To build a program with a payload, the output
 * of copyProgramImage comes first and the bytes of payloadTable directly after it, because
 * readProgramPayload looks for the magic exactly at the image end. The fields the copy clears play
 * no part in computing that end, so a copied program yields the same position. Broken input throws
 * PayloadError, while a program without the magic counts as having no payload.
 */
#include "package/program_payload.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace qm::package {
namespace {

constexpr std::string_view kMagic{"QMPAYLD\x01", 8};
// Bounds that no table of ours comes near, so that a damaged one cannot make a reader grow.
constexpr std::uint32_t kLargestTable = 1u << 20;
constexpr std::uint32_t kMostFiles = 4096;
constexpr std::uint16_t kLongestName = 255;

// The fixed part of a file's record besides its name: placement, name length, offset, size,
// digest.
constexpr std::uint64_t kRecordFixedBytes = 1 + 2 + 8 + 8 + 32;
// Magic, table size and file count: 16 bytes, also the whole table when there are no files.
constexpr std::uint64_t kTableFixedBytes = 8 + 4 + 4;

// PE layout: https://learn.microsoft.com/windows/win32/debug/pe-format
constexpr std::size_t kDosHeaderBytes = 64;
constexpr std::size_t kPeHeaderOffsetField = 0x3C;
constexpr std::size_t kCoffHeaderBytes = 20;
constexpr std::size_t kSectionHeaderBytes = 40;
// Limits both the PE header's offset and the end of the section table, so header fields cannot
// demand a huge read.
constexpr std::uint32_t kLargestHeaders = 1u << 16;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kCertificateDirectory = 4;

std::uint16_t le16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}
std::uint32_t le32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
std::uint64_t le64(const unsigned char* bytes) {
  return static_cast<std::uint64_t>(le32(bytes)) | static_cast<std::uint64_t>(le32(bytes + 4)) << 32;
}
// Appends the low `bytes` bytes of the value, lowest first: 0x1234 in 4 bytes becomes 34 12 00 00.
// Higher bytes are dropped without notice.
void putLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}
// Zeroes a 4-byte field in place; a field that does not fit wholly inside the bytes is left alone.
void clearLe32(std::string& bytes, std::size_t at) {
  if (at + 4 <= bytes.size()) std::memset(bytes.data() + at, 0, 4);
}

// Reads exactly `size` bytes at `position`; fewer when the stream ends first.
std::string readAt(SeekableReader& stream, std::uint64_t position, std::size_t size) {
  std::string bytes(size, '\0');
  stream.seek(position);
  std::size_t filled = 0;
  // One read may deliver less than asked, so it repeats until the size is reached or a read
  // returns 0.
  while (filled < size) {
    const std::size_t count = stream.read(bytes.data() + filled, size - filled);
    if (count == 0) break;
    filled += count;
  }
  bytes.resize(filled);
  return bytes;
}

// The program's headers as far as the section table's end, with the places of the fields that
// point past the image.
struct ProgramHeaders {
  std::string bytes;
  std::uint64_t imageEnd = 0;
  std::size_t symbolTableField = 0;      // PointerToSymbolTable; NumberOfSymbols follows
  std::size_t checksumField = 0;
  std::optional<std::size_t> certificateField;  // the certificate table's directory entry
};

// Reads in two steps: first up to the COFF header, which gives the optional header's size and the
// number of sections, then again from 0 to the end of the section table. Returns nothing when a
// signature, size or magic does not fit.
std::optional<ProgramHeaders> readHeaders(SeekableReader& program) {
  const std::string dos = readAt(program, 0, kDosHeaderBytes);
  if (dos.size() < kDosHeaderBytes || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
  const std::uint32_t peOffset =
      le32(reinterpret_cast<const unsigned char*>(dos.data()) + kPeHeaderOffsetField);
  if (peOffset < kDosHeaderBytes || peOffset > kLargestHeaders) return std::nullopt;

  ProgramHeaders headers;
  headers.bytes = readAt(program, 0, peOffset + 4 + kCoffHeaderBytes);
  if (headers.bytes.size() < peOffset + 4 + kCoffHeaderBytes ||
      headers.bytes.compare(peOffset, 4, std::string_view("PE\0\0", 4)) != 0) {
    return std::nullopt;
  }
  const auto* coff = reinterpret_cast<const unsigned char*>(headers.bytes.data()) + peOffset + 4;
  const std::uint16_t sectionCount = le16(coff + 2);
  const std::uint16_t optionalBytes = le16(coff + 16);
  const std::size_t optionalStart = peOffset + 4 + kCoffHeaderBytes;
  const std::size_t sectionsStart = optionalStart + optionalBytes;
  // With peOffset 128, an optional header of 240 bytes and 5 sections, the optional header starts
  // at 152, the sections at 392, and the headers end at 592.
  const std::size_t headersEnd = sectionsStart + std::size_t{sectionCount} * kSectionHeaderBytes;
  if (headersEnd > kLargestHeaders) return std::nullopt;
  headers.bytes = readAt(program, 0, headersEnd);
  if (headers.bytes.size() < headersEnd || optionalBytes < 2) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(headers.bytes.data());

  headers.symbolTableField = peOffset + 4 + 8;
  const std::uint16_t magic = le16(bytes + optionalStart);
  std::size_t directoriesStart = 0;
  std::size_t directoryCountField = 0;
  if (magic == kPe32PlusMagic) {
    directoryCountField = optionalStart + 108;
    directoriesStart = optionalStart + 112;
  } else if (magic == kPe32Magic) {
    directoryCountField = optionalStart + 92;
    directoriesStart = optionalStart + 96;
  } else {
    return std::nullopt;
  }
  // The directory count lies behind SizeOfHeaders and the checksum in both layouts, so this one
  // test also keeps those two fields inside the optional header.
  if (directoryCountField + 4 > sectionsStart) return std::nullopt;
  headers.checksumField = optionalStart + 64;
  std::uint64_t imageEnd = le32(bytes + optionalStart + 60);  // SizeOfHeaders
  const std::uint32_t directoryCount = le32(bytes + directoryCountField);
  const std::size_t certificateEntry = directoriesStart + kCertificateDirectory * 8;
  // The entry exists only if the directory count reaches past index 4 and its 8 bytes end before
  // the section table; otherwise there is nothing to clear when copying.
  if (directoryCount > kCertificateDirectory && certificateEntry + 8 <= sectionsStart) {
    headers.certificateField = certificateEntry;
  }

  for (std::uint16_t section = 0; section < sectionCount; ++section) {
    const unsigned char* header = bytes + sectionsStart + section * kSectionHeaderBytes;
    const std::uint32_t rawSize = le32(header + 16);
    const std::uint32_t rawStart = le32(header + 20);
    // The image ends with the section whose raw data reaches furthest, whatever the order of
    // sections: a start of 0x400 and a size of 0x1200 give 0x1600. The sum is 64-bit so that two
    // large 32-bit values cannot wrap. A section without raw data has no bytes in the file and is
    // skipped.
    if (rawSize != 0) imageEnd = std::max<std::uint64_t>(imageEnd, std::uint64_t{rawStart} + rawSize);
  }
  // Never less than the headers themselves, which copyProgramImage writes whole before it looks at
  // the image end.
  headers.imageEnd = std::max<std::uint64_t>(imageEnd, headersEnd);
  return headers;
}

std::string damaged(std::string_view what) {
  return "Программа установки повреждена: " + std::string(what);
}

}  // namespace

// Exact comparison, case included. The pointer goes into `files`, so it holds only until that
// vector changes.
const PayloadFile* ProgramPayload::find(std::string_view name) const {
  for (const PayloadFile& file : files) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

std::optional<std::uint64_t> programImageEnd(SeekableReader& program) {
  const std::optional<ProgramHeaders> headers = readHeaders(program);
  if (!headers) return std::nullopt;
  return headers->imageEnd;
}

// Returns nothing if the magic is absent, and throws once the magic is there but the table breaks
// a rule. Only the table is read: file contents are not checked against their digests here.
std::optional<ProgramPayload> readProgramPayload(SeekableReader& program) {
  const std::optional<std::uint64_t> imageEnd = programImageEnd(program);
  if (!imageEnd) throw PayloadError(damaged("это не программа Windows"));
  const std::uint64_t fileSize = program.size();
  const std::string head = readAt(program, *imageEnd, kTableFixedBytes);
  if (head.size() < kMagic.size() || head.compare(0, kMagic.size(), kMagic) != 0) {
    return std::nullopt;
  }
  if (head.size() < kTableFixedBytes) throw PayloadError(damaged("таблица файлов обрезана"));
  const auto* fixed = reinterpret_cast<const unsigned char*>(head.data());
  const std::uint32_t tableBytes = le32(fixed + 8);
  const std::uint32_t fileCount = le32(fixed + 12);
  // Tested before the table is read, so a damaged size cannot cause a large allocation.
  if (tableBytes < kTableFixedBytes || tableBytes > kLargestTable || fileCount > kMostFiles ||
      *imageEnd + tableBytes > fileSize) {
    throw PayloadError(damaged("неверный размер таблицы файлов"));
  }
  const std::string table = readAt(program, *imageEnd, tableBytes);
  if (table.size() < tableBytes) throw PayloadError(damaged("таблица файлов обрезана"));

  ProgramPayload payload;
  payload.start = *imageEnd;
  const auto* bytes = reinterpret_cast<const unsigned char*>(table.data());
  std::size_t at = kTableFixedBytes;
  for (std::uint32_t index = 0; index < fileCount; ++index) {
    if (at + 3 > table.size()) throw PayloadError(damaged("таблица файлов обрезана"));
    PayloadFile file;
    const std::uint8_t placement = bytes[at];
    if (placement > static_cast<std::uint8_t>(Placement::inside)) {
      throw PayloadError(damaged("неизвестное размещение файла"));
    }
    file.placement = static_cast<Placement>(placement);
    const std::uint16_t nameLength = le16(bytes + at + 1);
    at += 3;
    // Of the 51 fixed bytes 3 are already consumed, so the name plus 48 more must remain; a 9-byte
    // name needs 57. This covers the reads of offset, size and digest below.
    if (nameLength == 0 || nameLength > kLongestName ||
        at + nameLength + kRecordFixedBytes - 3 > table.size()) {
      throw PayloadError(damaged("неверная запись в таблице файлов"));
    }
    file.name.assign(table, at, nameLength);
    at += nameLength;
    file.offset = le64(bytes + at);
    file.size = le64(bytes + at + 8);
    std::memcpy(file.digest.data(), bytes + at + 16, file.digest.size());
    at += 16 + file.digest.size();
    // Offsets count from the start of the table, not of the program. Comparing the size first
    // keeps the subtraction from wrapping: with 1000 bytes available and a size of 300, the offset
    // may be at most 700. An offset below tableBytes would overlap the table.
    const std::uint64_t available = fileSize - payload.start;
    if (file.placement == Placement::inside &&
        (file.offset < tableBytes || file.size > available || file.offset > available - file.size)) {
      throw PayloadError(damaged("файл " + file.name + " выходит за конец программы"));
    }
    if (payload.find(file.name)) throw PayloadError(damaged("файл " + file.name + " указан дважды"));
    payload.files.push_back(std::move(file));
  }
  // The records must fill the declared size exactly; leftover bytes are refused too.
  if (at != table.size()) throw PayloadError(damaged("неверный размер таблицы файлов"));
  return payload;
}

// Depends on names alone, not on offsets or sizes, so it can be called before the offsets are set.
// One file with a 9-byte name gives 16 + 51 + 9 = 76.
std::uint64_t payloadTableSize(const std::vector<PayloadFile>& files) {
  std::uint64_t size = kTableFixedBytes;
  for (const PayloadFile& file : files) size += kRecordFixedBytes + file.name.size();
  return size;
}

// Writes the records in the given order and checks no limits. readProgramPayload accepts the
// result only with unique names of 1 to 255 bytes, at most 4096 files and a table of at most 1
// MiB.
std::string payloadTable(const std::vector<PayloadFile>& files) {
  std::string table(kMagic);
  putLe(table, payloadTableSize(files), 4);
  putLe(table, files.size(), 4);
  for (const PayloadFile& file : files) {
    table += static_cast<char>(file.placement);
    putLe(table, file.name.size(), 2);
    table += file.name;
    putLe(table, file.offset, 8);
    putLe(table, file.size, 8);
    table.append(reinterpret_cast<const char*>(file.digest.data()), file.digest.size());
  }
  return table;
}

// Copies the program up to its image end, leaving behind whatever follows, such as an earlier
// payload. The header fields are changed in memory only.
void copyProgramImage(SeekableReader& program, ByteWriter& output) {
  std::optional<ProgramHeaders> headers = readHeaders(program);
  if (!headers) throw PayloadError(damaged("это не программа Windows"));
  std::string& bytes = headers->bytes;
  // The symbols and the certificate table lie after the image; the copy holds neither.
  clearLe32(bytes, headers->symbolTableField);
  clearLe32(bytes, headers->symbolTableField + 4);
  if (headers->certificateField) {
    clearLe32(bytes, *headers->certificateField);
    clearLe32(bytes, *headers->certificateField + 4);
  }
  // A checksum of 0 means none; the old one would no longer hold.
  clearLe32(bytes, headers->checksumField);
  output.write(bytes.data(), bytes.size());

  std::uint64_t position = bytes.size();
  program.seek(position);
  std::array<char, 64 * 1024> buffer;
  while (position < headers->imageEnd) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), headers->imageEnd - position));
    const std::size_t count = program.read(buffer.data(), wanted);
    // The source ended before its headers said it would; by now the output already holds the part
    // copied so far.
    if (count == 0) throw PayloadError(damaged("программа обрезана"));
    output.write(buffer.data(), count);
    position += count;
  }
}

}  // namespace qm::package
