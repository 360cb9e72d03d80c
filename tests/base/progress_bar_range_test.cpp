// The scaling of 64-bit counts onto a progress bar's 32-bit range, shared by the editor's packing
// window and the setup program's bars.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/progress_bar_range.h"

namespace qm {
namespace {

TEST(ProgressBarRange, CountsPastThirtyOneBitsAreScaledToTheSameFraction) {
  EXPECT_EQ(progressBarRange(3, 5), (ProgressBarRange{3, 5}));
  EXPECT_EQ(progressBarRange(0, 0), (ProgressBarRange{0, 0}));
  EXPECT_EQ(progressBarRange(0x7FFFFFFF, 0x7FFFFFFF), (ProgressBarRange{0x7FFFFFFF, 0x7FFFFFFF}));

  const std::uint64_t sixGiB = 6ull << 30;
  const ProgressBarRange half = progressBarRange(sixGiB / 2, sixGiB);
  EXPECT_GT(half.maximum, 0x3FFFFFFF);
  EXPECT_EQ(half.position * 2, half.maximum);

  const ProgressBarRange full = progressBarRange(UINT64_MAX, UINT64_MAX);
  EXPECT_GT(full.maximum, 0);
  EXPECT_EQ(full.position, full.maximum);
  // A position past the maximum shows a full bar rather than wrapping round.
  EXPECT_EQ(progressBarRange(10, 4), (ProgressBarRange{4, 4}));
}

}  // namespace
}  // namespace qm
