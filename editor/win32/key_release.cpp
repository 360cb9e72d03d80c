#include "editor/win32/key_release.h"

#include <memory>

#include "ui/win32/subclass.h"

namespace qm::editor::win32 {
namespace {

Key keyOf(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_INSERT: return Key::Insert;
    case VK_DELETE: return Key::Delete;
    case 'A': return Key::A;
    case 'C': return Key::C;
    case 'D': return Key::D;
    case 'L': return Key::L;
    case 'R': return Key::R;
    case 'S': return Key::S;
    case 'V': return Key::V;
    default: return Key::Other;
  }
}

}  // namespace

KeyRelease keyReleaseOf(WPARAM virtualKey) {
  KeyRelease key;
  key.key = keyOf(virtualKey);
  key.ctrl = GetKeyState(VK_CONTROL) < 0;
  key.alt = GetKeyState(VK_MENU) < 0;
  key.shift = GetKeyState(VK_SHIFT) < 0;
  return key;
}

void actOnKeyReleases(HWND control, std::function<bool(const KeyRelease&)> hasCommand,
                      std::function<void(const KeyRelease&)> run) {
  // Set by the press of a system key the table knows, until its character has been swallowed.
  auto swallowCharacter = std::make_shared<bool>(false);
  win32ui::filterMessages(control, [hasCommand = std::move(hasCommand), run = std::move(run),
                                    swallowCharacter](UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
      case WM_KEYUP:
        // The control has nothing of its own to do on a release: it sees it as well.
        run(keyReleaseOf(wParam));
        return false;
      case WM_SYSKEYDOWN:
        // The press goes on to the system, which thus knows that Alt did not come alone and
        // opens no menu when Alt is released.
        *swallowCharacter = hasCommand(keyReleaseOf(wParam));
        return false;
      case WM_SYSCHAR: {
        const bool swallowed = *swallowCharacter;
        *swallowCharacter = false;
        return swallowed;
      }
      case WM_SYSKEYUP: {
        const KeyRelease key = keyReleaseOf(wParam);
        if (!hasCommand(key)) return false;
        run(key);
        return true;
      }
      default:
        return false;
    }
  });
}

}  // namespace qm::editor::win32
