// windowsMatchesFlag against the version Windows reports. Run once per version that Wine is set
// to report; the expected version ("5.1", "5.2", "6.0", "6.1") is the first argument after the
// test flags.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/win32/windows_system.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

platform::OsVersion expectedVersion;

TEST(WindowsMatchesFlagOnWindows, AnswersForTheVersionThatIsReported) {
  platform::WindowsSystem system;
  ASSERT_EQ(system.osVersion(), expectedVersion)
      << "reported " << system.osVersion().major << "." << system.osVersion().minor;
  using package::Flag;
  const std::pair<Flag, platform::OsVersion> systems[] = {
      {Flag::WindowsXp, {5, 1}}, {Flag::WindowsServer2003, {5, 2}}, {Flag::WindowsVista, {6, 0}}};
  for (const auto& [flag, version] : systems) {
    EXPECT_EQ(windowsMatchesFlag(system, flag), version == expectedVersion) << package::flagNumber(flag);
  }
  EXPECT_FALSE(windowsMatchesFlag(system, Flag::Uninstall));
  EXPECT_FALSE(windowsMatchesFlag(system, Flag::ConfirmDesktopShortcuts));
}

}  // namespace
}  // namespace qm::setup

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2 || std::sscanf(argv[1], "%d.%d", &qm::setup::expectedVersion.major,
                              &qm::setup::expectedVersion.minor) != 2) {
    std::fprintf(stderr, "usage: windows_version_wine_test [gtest flags] MAJOR.MINOR\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
