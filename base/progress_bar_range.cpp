#include "base/progress_bar_range.h"

#include <algorithm>
#include <limits>

namespace qm {

ProgressBarRange progressBarRange(std::uint64_t position, std::uint64_t maximum) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int32_t>::max();
  // A position past the maximum is shown as a full bar; scaling it alone could overflow.
  position = std::min(position, maximum);
  // Halving both keeps the fraction in whole numbers, with no rounding of a double on the way.
  while (maximum > kLargest) {
    maximum >>= 1;
    position >>= 1;
  }
  return {static_cast<std::int32_t>(position), static_cast<std::int32_t>(maximum)};
}

}  // namespace qm
