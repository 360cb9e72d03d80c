// windowsMatchesFlag against the version Windows reports. Run once per version that Wine is set
// to report; the expected version ("5.1", "10.0") and the number of the one system flag that
// accepts it are the arguments after the test flags.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/win32/windows_system.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

platform::OsVersion expectedVersion;
package::Flag acceptingFlag = package::Flag::WindowsXp;

TEST(WindowsMatchesFlagOnWindows, AnswersForTheVersionThatIsReported) {
  platform::WindowsSystem system;
  const platform::OsVersion reported = system.osVersion();
  ASSERT_EQ(reported.major, expectedVersion.major) << reported.major << "." << reported.minor;
  ASSERT_EQ(reported.minor, expectedVersion.minor) << reported.major << "." << reported.minor;
  for (const package::Flag flag : package::kAllFlags) {
    EXPECT_EQ(windowsMatchesFlag(system, flag), flag == acceptingFlag)
        << "flag " << package::flagNumber(flag) << " on " << reported.major << "." << reported.minor
        << " build " << reported.build;
  }
}

}  // namespace
}  // namespace qm::setup

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int flagNumber = 0;
  if (argc < 3 ||
      std::sscanf(argv[1], "%d.%d", &qm::setup::expectedVersion.major,
                  &qm::setup::expectedVersion.minor) != 2 ||
      std::sscanf(argv[2], "%d", &flagNumber) != 1 || !qm::package::flagNumbered(flagNumber)) {
    std::fprintf(stderr, "usage: windows_version_wine_test [gtest flags] MAJOR.MINOR SYSTEM-FLAG-NUMBER\n");
    return 2;
  }
  qm::setup::acceptingFlag = *qm::package::flagNumbered(flagNumber);
  return RUN_ALL_TESTS();
}
