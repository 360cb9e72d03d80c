/*
 * Registers window classes under the default procedure and finds the module that contains this
 * code.
 */
#include "ui/win32/window_class.h"

namespace qm::win32ui {

bool registerWindowClass(HINSTANCE instance, const wchar_t* className, HBRUSH background,
                         HICON icon) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = className;
  if (RegisterClassExW(&windowClass)) return true;
  // The earlier registration stays in force, with its own background and icon.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HINSTANCE thisModule() {
  HMODULE module = nullptr;
  // An address inside the module identifies it, here the function's own. The reference count is
  // left alone, so the handle needs no release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&thisModule), &module);
  return module;
}

}  // namespace qm::win32ui
