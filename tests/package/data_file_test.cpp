/*
 * Cuts consecutive files of given sizes out of one data stream and checks what each copy or skip
 * delivers and reports. The cutter reads forward only, so each call starts where the one before
 * ended. The tests therefore follow a failed file with another call, to see whether the offset is
 * still right. Write failures and early ends leave the cutter usable; a read error does not.
 */
#include "package/data_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "package/compression.h"
#include "tests/package/test_streams.h"

namespace qm::package {
namespace {

TEST(DataFileCutter, FilesOfTenZeroAndFiveBytes) {
  StringReader data("0123456789ABCDE");
  DataFileCutter cutter(data);
  StringWriter first, second, third;
  EXPECT_TRUE(cutter.copyNext(10, first).succeeded());
  // A file of 0 bytes succeeds and leaves the position at 10, so the next one still starts at "A".
  EXPECT_TRUE(cutter.copyNext(0, second).succeeded());
  EXPECT_EQ(cutter.position(), 10u);
  const CutResult last = cutter.copyNext(5, third);
  EXPECT_TRUE(last.succeeded());
  EXPECT_EQ(last.bytes, 5u);
  EXPECT_EQ(first.bytes(), "0123456789");
  EXPECT_EQ(second.bytes(), "");
  EXPECT_EQ(third.bytes(), "ABCDE");
  EXPECT_EQ(cutter.position(), 15u);
}

TEST(DataFileCutter, AFileThatCannotBeWrittenKeepsTheNextOnItsOffset) {
  // Larger than the cutter's buffer, so the failure comes in the middle of a file.
  std::string bytes(3 * kStreamBufferBytes, 'a');
  bytes += "second";
  bytes += "third";

  StringReader skipping(bytes);
  DataFileCutter skipper(skipping);
  // The count returned is in bytes skipped, and the next copy starts right behind them, at
  // "second".
  EXPECT_EQ(skipper.skipNext(3 * kStreamBufferBytes).bytes, 3 * kStreamBufferBytes);
  StringWriter second;
  EXPECT_TRUE(skipper.copyNext(6, second).succeeded());
  EXPECT_EQ(second.bytes(), "second");

  StringReader failing(bytes);
  DataFileCutter cutter(failing);
  // The first buffer fits and the second would pass the limit by all but 10 bytes, so one whole
  // buffer is reported as written.
  test_streams::FailingWriter full(kStreamBufferBytes + 10);
  const CutResult result = cutter.copyNext(3 * kStreamBufferBytes, full);
  EXPECT_EQ(result.status, CutStatus::writeFailed);
  EXPECT_EQ(result.bytes, kStreamBufferBytes);
  EXPECT_EQ(result.reason, "disk full");
  StringWriter next;
  // Reading "second" here shows that the rest of the failed file was passed over, although it
  // could not be written.
  EXPECT_TRUE(cutter.copyNext(6, next).succeeded());
  EXPECT_EQ(next.bytes(), "second");
}

TEST(DataFileCutter, DataThatEndsEarlyIsNotAComplete) {
  StringReader data("0123456789");
  DataFileCutter cutter(data);
  StringWriter first, second;
  EXPECT_TRUE(cutter.copyNext(4, first).succeeded());
  // Six of the 100 bytes are left after the first file; they are delivered and counted even though
  // the file fails.
  const CutResult cut = cutter.copyNext(100, second);
  EXPECT_EQ(cut.status, CutStatus::dataEndedEarly);
  EXPECT_EQ(cut.bytes, 6u);
  EXPECT_EQ(second.bytes(), "456789");
  EXPECT_EQ(cutter.skipNext(1).status, CutStatus::dataEndedEarly);
  StringWriter empty;
  EXPECT_TRUE(cutter.copyNext(0, empty).succeeded());  // an empty file needs no data
}

TEST(DataFileCutter, AReadErrorMakesEveryLaterFileFail) {
  test_streams::FailingReader data("0123456789ABCDEF", 12);
  DataFileCutter cutter(data);
  StringWriter first, second, third;
  EXPECT_TRUE(cutter.copyNext(8, first).succeeded());
  // The file covers offsets 8 to 13 and reading breaks at 12, so 4 bytes arrive.
  const CutResult cut = cutter.copyNext(6, second);
  EXPECT_EQ(cut.status, CutStatus::readFailed);
  EXPECT_EQ(cut.bytes, 4u);
  EXPECT_EQ(cut.reason, "read error at 12");
  // Where the data file stands is unknown now: nothing more is read from it.
  EXPECT_EQ(cutter.copyNext(1, third).status, CutStatus::readFailed);
  EXPECT_EQ(cutter.skipNext(1).status, CutStatus::readFailed);
  EXPECT_EQ(third.bytes(), "");
}

TEST(DataFileCutter, OffsetsBeyondFourGibibytes) {
  constexpr std::uint64_t kFirst = (4ull << 30) + 3;  // past the 32-bit range
  test_streams::ZeroReader data(kFirst + 2, "after the big fileX");
  DataFileCutter cutter(data);
  test_streams::ZeroCounts counts;
  test_streams::ZeroCountingWriter big(counts);
  const CutResult first = cutter.copyNext(kFirst, big);
  EXPECT_TRUE(first.succeeded());
  // A 32-bit count would give 3 here.
  EXPECT_EQ(first.bytes, kFirst);
  EXPECT_EQ(counts.bytes, kFirst);
  EXPECT_EQ(counts.nonZero, 0u);
  EXPECT_EQ(cutter.skipNext(2).bytes, 2u);
  StringWriter next;
  // 18 letters are taken and the "X" stays behind, so a cut that is off by one in either direction
  // shows in the text.
  EXPECT_TRUE(cutter.copyNext(18, next).succeeded());
  EXPECT_EQ(next.bytes(), "after the big file");
  EXPECT_EQ(cutter.position(), kFirst + 20);
}

}  // namespace
}  // namespace qm::package
