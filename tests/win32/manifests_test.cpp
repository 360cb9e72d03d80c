// The manifests built into both programs: every system they were made for, and their awareness
// of the display's resolution, read from the executables as Windows reads them at start.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> programs;

// The text of the program's manifest resource; empty when it has none.
std::string manifestOf(const std::wstring& program) {
  HMODULE module =
      LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return {};
  std::string text;
  if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    if (HGLOBAL loaded = LoadResource(module, resource)) {
      text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, resource));
    }
  }
  FreeLibrary(module);
  return text;
}

TEST(Manifests, NameEverySystemAndTheDisplayAwareness) {
  ASSERT_EQ(programs.size(), 2u);
  const char* expected[] = {
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Windows Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
      ">true/pm</dpiAware>",
      ">PerMonitorV2, System</dpiAwareness>",
      // The setup program asks for the rights itself, only when a package needs them.
      "level=\"asInvoker\"",
      "Microsoft.Windows.Common-Controls",
  };
  for (const std::wstring& program : programs) {
    const std::string manifest = manifestOf(program);
    ASSERT_FALSE(manifest.empty()) << "no manifest in program " << &program - programs.data();
    for (const char* entry : expected) {
      EXPECT_NE(manifest.find(entry), std::string::npos)
          << entry << " missing in program " << &program - programs.data();
    }
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int index = 1; index < argc; ++index) programs.emplace_back(argv[index]);
  return RUN_ALL_TESTS();
}
