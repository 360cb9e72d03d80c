#pragma once
// Progress bars count in ints; the wizard's counts are 64-bit (bytes of a data file, records of a
// package): a larger range is scaled down so that the bar shows the same share.

#include <windows.h>
#include <commctrl.h>

#include <climits>
#include <cstdint>

namespace qm::setup::win32 {

inline void setBarProgress(HWND bar, std::uint64_t position, std::uint64_t maximum) {
  if (maximum > static_cast<std::uint64_t>(INT_MAX)) {
    const double scale = static_cast<double>(INT_MAX) / static_cast<double>(maximum);
    position = static_cast<std::uint64_t>(static_cast<double>(position) * scale);
    maximum = INT_MAX;
  }
  if (position > maximum) position = maximum;
  SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(maximum));
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

}  // namespace qm::setup::win32
