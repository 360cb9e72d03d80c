// Restricts where the program looks for DLLs before any of its code can load one.
//
// A program is often started from a downloads folder, where a DLL planted in place of a system
// one must never be loaded. The programs import only the DLLs that Windows always maps from the
// system folder; every other system DLL is delay-loaded on the first call into it (see
// cmake/DelayLoad.cmake), and that call must find the search already restricted, even when it
// comes from a static constructor. So the restriction runs from a TLS callback, which the loader
// calls on process attach before the program's entry point, that is before the C runtime's
// start-up, its static constructors and main.
#include <windows.h>

namespace {

// Where the system has SetDefaultDllDirectories (Windows 8 and later, and Vista and 7 with
// update KB2533623) every DLL is looked for in the system folder only; elsewhere the current
// folder at least is taken out of the search, while the program's own folder stays first in it.
// Only kernel32, mapped before the program starts, is called, and the functions are looked up,
// so that the program still starts where they are missing.
void restrictDllSearchToSystemFolder() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return;
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCWSTR);
  const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefaultDllDirectories && setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  const auto setDllDirectory = reinterpret_cast<SetDllDirectoryFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryW")));
  if (setDllDirectory) setDllDirectory(L"");
}

void NTAPI restrictDllSearchOnProcessStart(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_PROCESS_ATTACH) restrictDllSearchToSystemFolder();
}

}  // namespace

// The runtime's TLS directory (_tls_used) lists the callbacks that the linker gathers from the
// sections that sort between .CRT$XLA and .CRT$XLZ. The runtime's own callbacks there load no DLL,
// so the order among them does not matter. Referring to the directory keeps it in the program.
extern "C" {
extern const IMAGE_TLS_DIRECTORY _tls_used;
__attribute__((used)) const void* const qmTlsDirectory = &_tls_used;
__attribute__((section(".CRT$XLB"), used))
PIMAGE_TLS_CALLBACK qmRestrictDllSearchCallback = restrictDllSearchOnProcessStart;
}
