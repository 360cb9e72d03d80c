/* Loads the DLL named on its command line by its bare name and exits with 0 when it was loaded:
   a program that leaves the DLL search as Windows sets it, where the program's own folder comes
   first. It shows that a DLL planted beside a program is found and leaves its mark. */
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  return LoadLibraryW(argv[1]) ? 0 : 1;
}
