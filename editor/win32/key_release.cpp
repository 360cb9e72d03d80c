#include "editor/win32/key_release.h"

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

}  // namespace qm::editor::win32
