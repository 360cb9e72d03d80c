/* A stand-in for a system DLL, planted beside a program under the system DLL's name. Once loaded
   it leaves a mark: a file named after itself in the folder that QM_DLL_MARKS names, holding the
   path of the program that loaded it (UTF-8). It exports nothing; a program that calls into it
   fails, which a test sees anyway by the mark. */
#include <windows.h>

static const wchar_t* fileNameOf(const wchar_t* path) {
  const wchar_t* name = path;
  for (const wchar_t* character = path; *character; ++character) {
    if (*character == L'\\' || *character == L'/') name = character + 1;
  }
  return name;
}

static void leaveMark(HINSTANCE self) {
  wchar_t mark[2 * MAX_PATH];
  const DWORD folderLength = GetEnvironmentVariableW(L"QM_DLL_MARKS", mark, MAX_PATH);
  if (folderLength == 0 || folderLength >= MAX_PATH) return;
  wchar_t ownPath[MAX_PATH];
  const DWORD ownLength = GetModuleFileNameW(self, ownPath, MAX_PATH);
  if (ownLength == 0 || ownLength >= MAX_PATH) return;
  lstrcatW(mark, L"\\");
  lstrcatW(mark, fileNameOf(ownPath));

  wchar_t programPath[MAX_PATH];
  const DWORD programLength = GetModuleFileNameW(NULL, programPath, MAX_PATH);
  char text[4 * MAX_PATH];
  const int textLength = WideCharToMultiByte(CP_UTF8, 0, programPath, (int)programLength, text,
                                             (int)sizeof text, NULL, NULL);
  HANDLE file = CreateFileW(mark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (textLength > 0) WriteFile(file, text, (DWORD)textLength, &written, NULL);
  CloseHandle(file);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) leaveMark(self);
  return TRUE;
}
