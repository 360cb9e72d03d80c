// The editor's main window, created in this process and read through its controls.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/win32/main_window.h"

namespace {

std::wstring windowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::vector<std::wstring> tabCaptions(HWND tabs) {
  std::vector<std::wstring> captions;
  const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    wchar_t text[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
    captions.emplace_back(text);
  }
  return captions;
}

TEST(EditorMainWindow, HasCaptionSizeBorderAndTheFourTabs) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  auto* mainWindow = qm::editor::win32::MainWindow::create(GetModuleHandleW(nullptr));
  ASSERT_NE(mainWindow, nullptr);
  HWND window = mainWindow->handle();

  EXPECT_EQ(windowText(window), L"Quillmaker");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right - client.left, 637);
  EXPECT_EQ(client.bottom - client.top, 468);

  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);

  // Centred on the work area (within a pixel of rounding).
  RECT frame, desktop;
  GetWindowRect(window, &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  EXPECT_NEAR(frame.left - desktop.left, desktop.right - frame.right, 1);
  EXPECT_NEAR(frame.top - desktop.top, desktop.bottom - frame.bottom, 1);

  const std::vector<std::wstring> expected = {L"Файлы", L"Реестр", L"Описание", L"Свойства"};
  EXPECT_EQ(tabCaptions(mainWindow->tabs()), expected);

  DestroyWindow(window);
}

}  // namespace
