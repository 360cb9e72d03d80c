#pragma once
// A Windows progress bar counts in 32-bit integers; both programs give their bars counts of
// entries, records or bytes in 64 bits. Position and maximum are scaled down by the same factor
// until the maximum fits, so the bar shows the same fraction. Both programs' bars go through this
// one function.

#include <cstdint>

namespace qm {

struct ProgressBarRange {
  std::int32_t position = 0;
  std::int32_t maximum = 0;
  friend bool operator==(const ProgressBarRange&, const ProgressBarRange&) = default;
};

ProgressBarRange progressBarRange(std::uint64_t position, std::uint64_t maximum);

}  // namespace qm
