// The user scenarios: the real Quillmaker.exe and setup.exe driven from outside their processes.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/win32/scenarios/scenario_support.h"

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qm::scenarios::readPrograms(argc, argv)) {
    std::fprintf(stderr, "usage: user_scenarios --editor=<Quillmaker.exe> --setup=<setup.exe>\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
