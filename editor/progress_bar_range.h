#pragma once
// A progress bar counts in 32-bit integers; the packing window's bar is given counts of entries
// or of bytes in 64 bits. Both are scaled down by the same factor until the maximum fits, so the
// bar shows the same fraction.

#include <cstdint>

namespace qm::editor {

struct ProgressBarRange {
  std::int32_t position = 0;
  std::int32_t maximum = 0;
  friend bool operator==(const ProgressBarRange&, const ProgressBarRange&) = default;
};

ProgressBarRange progressBarRange(std::uint64_t position, std::uint64_t maximum);

}  // namespace qm::editor
