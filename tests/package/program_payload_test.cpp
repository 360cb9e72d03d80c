/*
 * Checks the table of files that is appended to a setup program right after its executable image.
 * Each test builds a tiny Windows program, adds a table and perhaps file data, and reads it back
 * through readProgramPayload, which finds the table from the program's headers. Three outcomes are
 * kept apart: a payload, an empty result when no table follows the image, and a PayloadError when
 * the program or its table is damaged. The last test covers the way back, copying the image
 * without what was appended.
 */
#include "package/program_payload.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "tests/support/tiny_program.h"

namespace qm::package {
namespace {

using qm::testing::putLittleEndian;
using qm::testing::tinyWindowsProgram;

// Where the image of tinyWindowsProgram ends by its headers, and so where an appended table
// starts. The damage cases count their byte positions from here.
constexpr std::uint64_t kImageEnd = 1024;

// The sizes match the hashed texts: "setup.info" with CR LF is 12 bytes, "pak" is 3 and the
// picture is empty. Files beside the program have no place within it, so their offset is 0.
std::vector<PayloadFile> besideFiles() {
  return {{"setup.info", Placement::beside, 0, 12, sha256Of("setup.info\r\n")},
          {"setup.pak", Placement::beside, 0, 3, sha256Of("pak")},
          {"setup_bk.jpg", Placement::beside, 0, 0, sha256Of("")}};
}

// Empty when the image has no table after it; a damaged program or table comes out as
// PayloadError.
std::optional<ProgramPayload> payloadOf(const std::string& bytes) {
  StringReader reader(bytes);
  return readProgramPayload(reader);
}

TEST(ProgramPayload, TheTableFollowsTheImageAndIsFoundByTheHeaders) {
  const std::string table = payloadTable(besideFiles());
  // The size must be known before the table is written, since offsets of files inside the program
  // are counted past it.
  EXPECT_EQ(table.size(), payloadTableSize(besideFiles()));
  const std::string program = tinyWindowsProgram() + table;
  StringReader reader(program);
  EXPECT_EQ(programImageEnd(reader), kImageEnd);

  const std::optional<ProgramPayload> payload = payloadOf(program);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->start, kImageEnd);
  EXPECT_EQ(payload->files, besideFiles());
  ASSERT_NE(payload->find("setup.pak"), nullptr);
  EXPECT_EQ(payload->find("setup.pak")->size, 3u);
  EXPECT_EQ(payload->find("setup.exe"), nullptr);

  // An author's signature appends its certificate table at the file's end: the table is found
  // all the same, from the headers, not from the end.
  EXPECT_EQ(payloadOf(program + std::string(3000, '\x30'))->files, besideFiles());
  // The program as the build makes it carries none.
  EXPECT_EQ(payloadOf(tinyWindowsProgram()), std::nullopt);
  // Bytes after the image that are no table mean "no payload", not damage.
  EXPECT_EQ(payloadOf(tinyWindowsProgram() + "something else"), std::nullopt);
}

TEST(ProgramPayload, FilesInsideTheProgramAreFoundAtTheirOffsets) {
  std::vector<PayloadFile> files = {{"setup.info", Placement::inside, 0, 4, sha256Of("info")},
                                    {"setup.pak", Placement::inside, 0, 5, sha256Of("data!")}};
  // Taken while the offsets are still 0, then used to fill them in. This works because the table's
  // size does not depend on the offset values.
  const std::uint64_t tableSize = payloadTableSize(files);
  files[0].offset = tableSize;
  // Offsets count from the start of the table, not of the program: the second file follows the 4
  // bytes of "info".
  files[1].offset = tableSize + 4;
  const std::string program = tinyWindowsProgram() + payloadTable(files) + "info" + "data!";
  const std::optional<ProgramPayload> payload = payloadOf(program);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->files, files);
  EXPECT_EQ(program.substr(payload->start + payload->find("setup.pak")->offset, 5), "data!");
}

TEST(ProgramPayload, ADamagedProgramOrTableIsRefused) {
  const std::string good = tinyWindowsProgram() + payloadTable(besideFiles());
  struct Case {
    const char* name;
    // A function, so that the bytes are built when the case runs; the lambdas refer to good, which
    // outlives the loop.
    std::function<std::string()> bytes;
  };
  const Case cases[] = {
      {"not a program", [] { return std::string("MZ the setup program"); }},
      {"table cut short", [&] { return good.substr(0, good.size() - 5); }},
      {"table size past the end", [&] {
         std::string bytes = good;
         // The table's size field, 4 bytes little-endian, set to 524288, far beyond the end of the
         // program.
         putLittleEndian(bytes, kImageEnd + 8, 1u << 19, 4);
         return bytes;
       }},
      {"more files than the table holds", [&] {
         std::string bytes = good;
         // The count field, raised to 4 while three records follow.
         putLittleEndian(bytes, kImageEnd + 12, 4, 4);
         return bytes;
       }},
      {"an unknown placement", [&] {
         std::string bytes = good;
         // The placement byte of the first record.
         bytes[kImageEnd + 16] = 7;
         return bytes;
       }},
      {"a file inside that runs past the end", [] {
         // Claims bytes 100 to 149 from the table's start, but 20 bytes are all that follow the
         // table.
         const std::vector<PayloadFile> files = {{"setup.pak", Placement::inside, 100, 50, {}}};
         return tinyWindowsProgram() + payloadTable(files) + std::string(20, 'x');
       }},
      {"a file inside that overlaps the table", [] {
         // The 4 bytes lie within the program, so a check of the end alone would accept them;
         // offset 0 is the table itself.
         const std::vector<PayloadFile> files = {{"setup.pak", Placement::inside, 0, 4, {}}};
         return tinyWindowsProgram() + payloadTable(files) + "data";
       }},
      {"a name twice", [] {
         // find() looks files up by name, so a repeated name would leave one record out of reach.
         const std::vector<PayloadFile> files = {{"setup.pak", Placement::beside, 0, 1, {}},
                                                 {"setup.pak", Placement::beside, 0, 2, {}}};
         return tinyWindowsProgram() + payloadTable(files);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An exception and not an empty result: otherwise a damaged package would pass for a program
    // that carries none.
    EXPECT_THROW(payloadOf(c.bytes()), PayloadError);
  }
}

TEST(ProgramPayload, TheImageAloneIsCopiedWithTheFieldsThatPointPastItCleared) {
  std::string program = tinyWindowsProgram("code");
  // A checksum, COFF symbols and a certificate table past the image, as a signed or unstripped
  // program has them.
  putLittleEndian(program, 0x40 + 24 + 64, 0x1234, 4);
  putLittleEndian(program, 0x40 + 4 + 8, 1500, 4);
  putLittleEndian(program, 0x40 + 4 + 12, 7, 4);
  // Entry 4 of the data directory, 8 bytes an entry, holds the certificate table's offset and then
  // its size. It spans 1100 to 1499, and the symbols set above start at 1500, both past the
  // image's end at 1024.
  putLittleEndian(program, 0x40 + 24 + 112 + 4 * 8, 1100, 4);
  putLittleEndian(program, 0x40 + 24 + 112 + 4 * 8 + 4, 400, 4);
  program += payloadTable(besideFiles()) + std::string(500, 'C');

  StringReader reader(program);
  StringWriter copy;
  copyProgramImage(reader, copy);
  // The untouched program is the expected result, so the changed fields must be cleared in the
  // copy and the other bytes of the image kept.
  std::string expected = tinyWindowsProgram("code");
  EXPECT_EQ(copy.bytes(), expected);
  EXPECT_EQ(payloadOf(copy.bytes()), std::nullopt);

  StringReader notAProgram("MZ but no more");
  StringWriter nothing;
  EXPECT_THROW(copyProgramImage(notAProgram, nothing), PayloadError);
}

}  // namespace
}  // namespace qm::package
