#include "editor/win32/window_plumbing.h"

#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {

bool registerWindowClass(HINSTANCE instance, const wchar_t* className, HICON icon) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className;
  if (RegisterClassExW(&windowClass)) return true;
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void reportFailure(HWND owner, const std::exception& failure) {
  MessageBoxW(owner, qm::win32::widen(failure.what()).c_str(), L"Quillmaker", MB_OK | MB_ICONERROR);
}

}  // namespace qm::editor::win32
