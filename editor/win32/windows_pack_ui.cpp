#include "editor/win32/windows_pack_ui.h"

#include "editor/win32/packing_window.h"
#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {

using qm::win32::narrow;
using qm::win32::widen;

WindowsPackUi::WindowsPackUi(HWND mainWindow, HFONT font, EditorUi& editorUi,
                             std::function<void(Tab)> showTab)
    : mainWindow_(mainWindow), font_(font), editorUi_(editorUi), showTab_(std::move(showTab)) {}

WindowsPackUi::~WindowsPackUi() { closePackingWindow(); }

void WindowsPackUi::showError(const std::string& text) { editorUi_.showError(text); }

void WindowsPackUi::showErrorWithoutOwner(const std::string& text) {
  MessageBoxW(nullptr, widen(text).c_str(), L"Ошибка", MB_OK | MB_ICONERROR);
}

bool WindowsPackUi::askYesNo(const std::string& text, const std::string& title) {
  return editorUi_.askYesNo(text, title);
}

std::optional<std::string> WindowsPackUi::browseForFolder(const std::string& title,
                                                          const std::string& label) {
  return editorUi_.browseForFolder(title, label);
}

void WindowsPackUi::activeTabChanged(Tab tab) {
  if (showTab_) showTab_(tab);
}

void WindowsPackUi::createPackingWindow() {
  closePackingWindow();
  packingWindow_ = PackingWindow::create(mainWindow_, font_);
}

void WindowsPackUi::showPackingWindow() {
  if (packingWindow_) packingWindow_->show();
}

void WindowsPackUi::closePackingWindow() {
  if (!packingWindow_) return;
  packingWindow_->close();
  packingWindow_ = nullptr;
}

void WindowsPackUi::setPackingText(const std::string& text) {
  if (packingWindow_) packingWindow_->setText(text);
}

void WindowsPackUi::setProgress(std::uint64_t position, std::uint64_t maximum) {
  if (packingWindow_) packingWindow_->setProgress(position, maximum);
}

std::string WindowsPackUi::mainWindowTitle() {
  const int length = GetWindowTextLengthW(mainWindow_);
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(mainWindow_, title.data(), length + 1);
  title.resize(static_cast<std::size_t>(copied));
  return narrow(title);
}

void WindowsPackUi::setMainWindowTitle(const std::string& title) {
  SetWindowTextW(mainWindow_, widen(title).c_str());
}

void WindowsPackUi::processPendingMessages() { processPendingWindowMessages(); }

void processPendingWindowMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace qm::editor::win32
