// The user scenarios: the real Quillmaker.exe and setup.exe driven from outside their processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string_view>

#include "tests/win32/scenarios/scenario_support.h"

namespace {

constexpr char kStandInSignature[] = "<stand-in signature>";

// A signing command's stand-in on the Windows side: "--stand-in-signature <file>" appends a mark
// to the file as a signing tool appends its certificate; "--stand-in-signature-fails <file>"
// says why it cannot sign and fails.
std::optional<int> standInSigning(int argc, wchar_t** argv) {
  if (argc != 3) return std::nullopt;
  const std::wstring_view mode = argv[1];
  if (mode == L"--stand-in-signature-fails") {
    std::fprintf(stderr, "stand-in: no signing key\n");
    return 3;
  }
  if (mode != L"--stand-in-signature") return std::nullopt;
  std::FILE* file = _wfopen(argv[2], L"ab");
  if (!file) return 4;
  const bool written = std::fputs(kStandInSignature, file) >= 0;
  return std::fclose(file) == 0 && written ? 0 : 4;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (const std::optional<int> signing = standInSigning(argc, argv)) return *signing;
  ::testing::InitGoogleTest(&argc, argv);
  if (!qm::scenarios::readPrograms(argc, argv)) {
    std::fprintf(stderr, "usage: user_scenarios --editor=<Quillmaker.exe> --setup=<setup.exe>\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
