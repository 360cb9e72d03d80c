// Our code page 1251 table must agree with what Windows itself does for every byte.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/text.h"
#include "platform/win32/wide_text.h"

namespace {

TEST(Cp1251Contract, EveryByteDecodesAsWindowsDecodesIt) {
  for (int byte = 0; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    wchar_t wide[4] = {};
    const int units = MultiByteToWideChar(1251, 0, &single, 1, wide, 4);
    ASSERT_EQ(units, 1) << "byte " << byte;
    EXPECT_EQ(qm::win32::widen(qm::text::fromCp1251(std::string(1, single))), std::wstring(wide, 1))
        << "byte " << byte;
  }
}

TEST(Cp1251Contract, TextWindowsCannotEncodeIsRefusedByUsToo) {
  const std::wstring samples[] = {L"\u4E2D", L"\u00E9", L"\u0081", L"\u2603", L"Мой продукт"};
  for (const std::wstring& sample : samples) {
    BOOL usedDefault = FALSE;
    char bytes[16] = {};
    WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, sample.c_str(), static_cast<int>(sample.size()),
                        bytes, sizeof bytes, nullptr, &usedDefault);
    const bool weRefuse = qm::text::firstUnencodable(qm::win32::narrow(sample)).has_value();
    EXPECT_EQ(weRefuse, usedDefault != FALSE) << qm::win32::narrow(sample);
  }
}

}  // namespace
