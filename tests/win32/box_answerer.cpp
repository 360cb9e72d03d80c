#include "tests/win32/box_answerer.h"

namespace qm::tests {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

std::wstring className(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

struct Search {
  const std::wstring* title;
  HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  const bool matches = search.title->empty() ? className(window) == L"#32770"
                                             : windowText(window) == *search.title;
  if (!matches) return TRUE;
  search.found = window;
  return FALSE;
}

HWND findWindow(const std::wstring& title) {
  Search search = {&title, nullptr};
  EnumWindows(&matchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> children(HWND parent) {
  std::vector<HWND> result;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    result.push_back(child);
  }
  return result;
}

std::wstring staticTexts(HWND box) {
  std::wstring text;
  for (HWND child : children(box)) {
    if (_wcsicmp(className(child).c_str(), L"Static") != 0) continue;
    const std::wstring part = windowText(child);
    if (part.empty()) continue;
    if (!text.empty()) text += L"\n";
    text += part;
  }
  return text;
}

// The edit fields that take a typed answer: a box's own edit control, or the file name field
// of the common file dialogs, which is the combo box cmb13 of the explorer style (Wine makes it
// an extended combo box with the edit control two levels down; the combo box passes its text on)
// and the edit control edt1 of the older style; both are filled, whichever the dialog reads.
std::vector<HWND> answerFields(HWND box) {
  std::vector<HWND> fields;
  constexpr int kFileNameCombo = 0x47c;  // cmb13
  if (HWND combo = GetDlgItem(box, kFileNameCombo)) fields.push_back(combo);
  if (HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr)) fields.push_back(edit);
  return fields;
}

}  // namespace

std::wstring windowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

HWND waitForWindow(const std::wstring& title, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (HWND window = findWindow(title)) return window;
    if (std::chrono::steady_clock::now() > deadline) return nullptr;
    std::this_thread::sleep_for(kPollInterval);
  }
}

BoxAnswerer::BoxAnswerer(std::vector<BoxAnswer> script, std::chrono::milliseconds timeout)
    : script_(std::move(script)), timeout_(timeout), thread_([this] { run(); }) {}

BoxAnswerer::~BoxAnswerer() {
  if (thread_.joinable()) thread_.join();
}

std::vector<AnsweredBox> BoxAnswerer::finish() {
  if (thread_.joinable()) thread_.join();
  return answered_;
}

void BoxAnswerer::run() {
  for (const BoxAnswer& answer : script_) {
    HWND box = waitForWindow(answer.title, timeout_);
    if (!box) {
      answered_.push_back({false, answer.title, {}});
      return;
    }
    // A box is filled in while it is created; wait until its button exists before reading it.
    HWND button = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (!(button = GetDlgItem(box, answer.button)) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kPollInterval);
    }
    answered_.push_back({true, windowText(box), staticTexts(box)});
    if (answer.typed) {
      for (HWND field : answerFields(box)) {
        SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answer.typed->c_str()));
      }
    }
    if (answer.prepare) answer.prepare(box);
    if (button) SendMessageW(button, BM_CLICK, 0, 0);
    while (IsWindow(box) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kPollInterval);
    }
    if (IsWindow(box)) {
      // The box did not take the answer. Cancel it, so the test's thread gets back from the
      // command and reports the failure instead of hanging.
      answered_.back().found = false;
      PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
      return;
    }
  }
}

}  // namespace qm::tests
