#include "editor/win32/windows_pack_ui.h"

#include "editor/win32/packing_window.h"
#include "ui/win32/controls.h"
#include "ui/win32/message_boxes.h"
#include "ui/win32/message_loop.h"

namespace qm::editor::win32 {

WindowsPackUi::WindowsPackUi(HWND mainWindow, HFONT font, EditorUi& editorUi,
                             std::function<void(Tab)> showTab)
    : mainWindow_(mainWindow), font_(font), editorUi_(editorUi), showTab_(std::move(showTab)) {}

WindowsPackUi::~WindowsPackUi() { closePackingWindow(); }

void WindowsPackUi::showError(const std::string& text) { editorUi_.showError(text); }

void WindowsPackUi::showErrorWithoutOwner(const std::string& text) {
  win32ui::showError(nullptr, text);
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

std::string WindowsPackUi::mainWindowTitle() { return win32ui::Control(mainWindow_).text(); }

void WindowsPackUi::setMainWindowTitle(const std::string& title) {
  win32ui::Control(mainWindow_).setText(title);
}

void WindowsPackUi::processPendingMessages() { win32ui::processPendingMessages(); }

}  // namespace qm::editor::win32
