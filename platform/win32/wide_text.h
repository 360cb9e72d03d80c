#pragma once
// Conversions at the Windows API boundary: UTF-8 inside, UTF-16 for the wide-character calls.

#include <string>
#include <string_view>

#include "base/text.h"

namespace qm::win32 {

inline std::wstring widen(std::string_view utf8) {
  const std::u16string utf16 = qm::text::toUtf16(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

inline std::string narrow(std::wstring_view wide) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");
  return qm::text::fromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace qm::win32
