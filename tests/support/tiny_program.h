#pragma once
// A smallest Windows program file for the tests: a DOS header, the PE headers of an x64 image and
// one section of data. It runs nowhere, but its headers say where its image ends, as a real
// setup.exe's do, so a table attached to it is found as in a real one.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::testing {

inline void putLittleEndian(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// `sectionData` fills the one section (cut or padded to 512 bytes); the image ends at byte 1024.
inline std::string tinyWindowsProgram(std::string_view sectionData = "the setup program") {
  constexpr std::size_t kPeHeader = 0x40;
  constexpr std::size_t kOptionalHeader = kPeHeader + 4 + 20;
  constexpr std::size_t kOptionalHeaderBytes = 240;  // PE32+ with 16 data directories
  constexpr std::size_t kSectionTable = kOptionalHeader + kOptionalHeaderBytes;
  std::string bytes(1024, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  putLittleEndian(bytes, 0x3C, kPeHeader, 4);
  bytes.replace(kPeHeader, 4, std::string_view("PE\0\0", 4));
  putLittleEndian(bytes, kPeHeader + 4, 0x8664, 2);                  // machine: x64
  putLittleEndian(bytes, kPeHeader + 6, 1, 2);                       // one section
  putLittleEndian(bytes, kPeHeader + 20, kOptionalHeaderBytes, 2);
  putLittleEndian(bytes, kPeHeader + 22, 0x0022, 2);                 // an executable image
  putLittleEndian(bytes, kOptionalHeader, 0x20B, 2);                 // PE32+
  putLittleEndian(bytes, kOptionalHeader + 60, 0x200, 4);            // size of the headers
  putLittleEndian(bytes, kOptionalHeader + 108, 16, 4);              // data directories
  bytes.replace(kSectionTable, 5, ".data");
  putLittleEndian(bytes, kSectionTable + 8, 0x200, 4);               // virtual size
  putLittleEndian(bytes, kSectionTable + 12, 0x1000, 4);             // virtual address
  putLittleEndian(bytes, kSectionTable + 16, 0x200, 4);              // size of raw data
  putLittleEndian(bytes, kSectionTable + 20, 0x200, 4);              // pointer to raw data
  bytes.replace(0x200, std::min<std::size_t>(sectionData.size(), 0x200), sectionData.substr(0, 0x200));
  return bytes;
}

}  // namespace qm::testing
