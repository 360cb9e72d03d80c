// The Win32 layer both programs stand on, in process: whatever escapes a window's handler is shown
// in a box with the window's own title and goes no further; a window's object hears of the end of
// its window, and an object that goes takes its window with it; a failure in a control watcher is
// shown and the control still handles the message; a progress bar shows 64-bit counts at their
// fraction.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/win32/box_answerer.h"
#include "tests/win32/window_test_support.h"
#include "ui/win32/controls.h"
#include "ui/win32/failure_report.h"
#include "ui/win32/message_handler.h"
#include "ui/win32/subclass.h"
#include "ui/win32/window_class.h"

namespace {

using qm::tests::BoxAnswerer;
using qm::tests::drainMessages;

// Drives real windows in this process through the handler layer and checks what comes back when
// their callbacks throw, end the window or delete the object. TestWindow runs whatever action a
// test gives it and counts its callbacks in a Record owned by the test, which can therefore still
// be read once the object is gone. A box comes up inside the SendMessageW or setText call that
// causes it, so the BoxAnswerer has to exist before that call, and finish() then tells what it
// met. Tests delete their object themselves, except where it goes with its window.
constexpr wchar_t kClassName[] = L"QuillmakerLayerTest";
constexpr std::string_view kFailureTitle = "Сбой окна";
constexpr UINT kRunAction = WM_APP + 1;

// A window whose reaction to kRunAction the test chooses.
class TestWindow final : public qm::win32ui::MessageHandler {
 public:
  struct Record {
    int recoveries = 0;
    int ends = 0;
    bool objectGone = false;
  };

  explicit TestWindow(Record& record) : MessageHandler(kFailureTitle), record_(record) {}
  ~TestWindow() override { record_.objectGone = true; }

  // Gives nullptr when the class cannot be registered, which callers check first. Each call
  // registers the same class name again within one process, so the tests rely on
  // registerWindowClass accepting a repeat.
  HWND make() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!qm::win32ui::registerWindowClass(instance, kClassName, qm::win32ui::dialogBackground())) return nullptr;
    qm::win32ui::WindowOptions options;
    options.instance = instance;
    options.className = kClassName;
    options.title = L"Окно";
    options.style = WS_OVERLAPPEDWINDOW;
    options.frame = {100, 100, 400, 300};
    return createWindow(options);
  }

  std::function<void()> action;
  std::function<void()> recovery;
  // Set when the object is to go with its window, as the programs' secondary windows do.
  bool goesWithWindow = false;

 private:
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kRunAction) {
      // The action may end the window and this object with it: it runs from a copy.
      const std::function<void()> run = action;
      run();
      // Uses no member, since the object may already be deleted here. A sender that gets 7 knows
      // the action returned normally; after a throw the first test expects 0 instead.
      return 7;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  void afterFailure() override {
    // Counted before recovery runs, so a recovery that throws is still counted.
    ++record_.recoveries;
    if (recovery) recovery();
  }
  void windowGone(HWND) override {
    ++record_.ends;
    // Has to stay last: after it no member may be used, not even the record_ reference.
    if (goesWithWindow) delete this;
  }

  Record& record_;
};

class Win32LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drainMessages();
    // The progress bar's window class must be registered before a test can create that control.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
  }
  void TearDown() override { drainMessages(); }
};

TEST_F(Win32LayerTest, AFailureEscapingAHandlerIsShownWithTheWindowsTitleAndTheWindowGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> action;
    std::wstring shown;
  };
  // The narrow what() text must arrive as the same wide text. A thrown int carries no text at all,
  // so a fixed sentence is expected for it.
  const std::vector<Case> cases = {
      {"standard exception", [] { throw std::runtime_error("Не удалось записать файл «C:\\Проект.qmp»"); },
       L"Не удалось записать файл «C:\\Проект.qmp»"},
      {"anything else", [] { throw 42; }, L"Внутренняя ошибка программы: исключение неизвестного вида."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestWindow::Record record;
    auto* object = new TestWindow(record);
    HWND window = object->make();
    ASSERT_NE(window, nullptr);
    object->action = test.action;

    BoxAnswerer answerer({{L"Сбой окна"}});
    const LRESULT result = SendMessageW(window, kRunAction, 0, 0);
    const auto boxes = answerer.finish();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].found);
    EXPECT_EQ(boxes[0].text, test.shown);
    // The message counts as handled, and the window shows its model again once.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(record.recoveries, 1);
    EXPECT_TRUE(IsWindow(window));

    // The window is still alive here, so the next check shows that deleting the object is what
    // destroys it.
    delete object;
    EXPECT_FALSE(IsWindow(window)) << "the object took its window with it";
    EXPECT_EQ(record.ends, 0) << "an object on its way out hears nothing of its window";
  }
}

TEST_F(Win32LayerTest, AFailureOfTheRecoveryIsShownTooAndGoesNoFurther) {
  TestWindow::Record record;
  auto* object = new TestWindow(record);
  HWND window = object->make();
  ASSERT_NE(window, nullptr);
  object->action = [] { throw std::runtime_error("первый сбой"); };
  object->recovery = [] { throw std::runtime_error("сбой при восстановлении"); };

  // One entry for each expected box, both under the same title: the action's failure comes first,
  // then the one thrown by recovery while the first is being dealt with.
  BoxAnswerer answerer({{L"Сбой окна"}, {L"Сбой окна"}});
  SendMessageW(window, kRunAction, 0, 0);
  const auto boxes = answerer.finish();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"первый сбой");
  EXPECT_EQ(boxes[1].text, L"сбой при восстановлении");
  delete object;
}

TEST_F(Win32LayerTest, AnObjectThatGoesWithItsWindowHearsOfItsEndOnceAndIsDeleted) {
  TestWindow::Record record;
  auto* object = new TestWindow(record);
  HWND window = object->make();
  ASSERT_NE(window, nullptr);
  object->goesWithWindow = true;
  // A handler that ends its own window: nothing of the object is touched after it.
  object->action = [window] { DestroyWindow(window); };
  // DestroyWindow delivers the window's last messages before it returns, so the object may be gone
  // before run() comes back. From here on only record is read, and there is no delete at the end.
  EXPECT_EQ(SendMessageW(window, kRunAction, 0, 0), 7);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(record.ends, 1);
  EXPECT_TRUE(record.objectGone);
}

TEST_F(Win32LayerTest, AFailingControlWatcherIsReportedAndTheControlStillHandlesTheMessage) {
  TestWindow::Record record;
  auto* object = new TestWindow(record);
  HWND window = object->make();
  ASSERT_NE(window, nullptr);
  const qm::win32ui::Edit field(qm::win32ui::createControl(window, WC_EDITW, L"", WS_VISIBLE, {8, 8, 200, 30}, 1, nullptr));
  int recovered = 0;
  // The watcher returns nothing, so it has no say in whether the control gets the message. It
  // captures locals by reference; they outlive the control because the object is deleted before
  // the test returns.
  qm::win32ui::watchMessages(field.handle(), [&](UINT message, WPARAM, LPARAM) {
    if (message != WM_SETTEXT) return;
    qm::win32ui::runReportingFailures(
        window, kFailureTitle, [] { throw std::runtime_error("сбой в поле"); }, [&] { ++recovered; });
  });

  BoxAnswerer answerer({{L"Сбой окна"}});
  field.setText("Мой продукт");
  const auto boxes = answerer.finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"сбой в поле");
  EXPECT_EQ(recovered, 1);
  EXPECT_EQ(field.text(), "Мой продукт");
  delete object;
}

TEST_F(Win32LayerTest, AMessageTheControlFilterHandlesNeverReachesTheControl) {
  TestWindow::Record record;
  auto* object = new TestWindow(record);
  HWND window = object->make();
  ASSERT_NE(window, nullptr);
  const qm::win32ui::Edit field(qm::win32ui::createControl(window, WC_EDITW, L"", WS_VISIBLE, {8, 8, 200, 30}, 1, nullptr));
  std::vector<std::wstring> seen;
  // Returning true keeps the message from the control, false lets it through. The message is
  // checked before lParam is read, as only for WM_SETTEXT is it known to point to the new text.
  qm::win32ui::filterMessages(field.handle(), [&](UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_SETTEXT) return false;
    const std::wstring text = reinterpret_cast<const wchar_t*>(lParam);
    seen.push_back(text);
    return text == L"Отказ";
  });

  field.setText("Отказ");
  // The filter returned true for this text, so the field keeps the empty text it was created with.
  EXPECT_EQ(field.text(), "");
  field.setText("Мой продукт");
  EXPECT_EQ(field.text(), "Мой продукт");
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"Отказ", L"Мой продукт"}));
  delete object;
}

TEST_F(Win32LayerTest, AProgressBarShowsSixtyFourBitCountsAtTheirFraction) {
  TestWindow::Record record;
  auto* object = new TestWindow(record);
  HWND window = object->make();
  ASSERT_NE(window, nullptr);
  const qm::win32ui::ProgressBar bar(
      qm::win32ui::createControl(window, PROGRESS_CLASSW, L"", WS_VISIBLE, {8, 8, 200, 30}, 1, nullptr));
  // Reads back the position and the upper limit as the control itself holds them, in that order.
  const auto range = [&] {
    PBRANGE shown = {};
    SendMessageW(bar.handle(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&shown));
    return std::pair{static_cast<int>(SendMessageW(bar.handle(), PBM_GETPOS, 0, 0)), shown.iHigh};
  };

  const std::uint64_t sixGiB = 6ull << 30;
  bar.setProgress(sixGiB / 4, sixGiB);
  const auto [quarterPosition, quarterMaximum] = range();
  // The control works in ints, so a total of 6442450944 has to be scaled down, yet the limit must
  // stay above 1073741823 to keep the steps fine. Halving twice, for example, gives 1610612736
  // with the quarter at 402653184, and four times that still fits an int.
  EXPECT_GT(quarterMaximum, 0x3FFFFFFF);
  EXPECT_EQ(quarterPosition * 4, quarterMaximum);

  // Small counts are expected unscaled, and the large range set before must not linger.
  bar.setProgress(1, 3);
  EXPECT_EQ(range(), (std::pair{1, 3}));
  delete object;
}

}  // namespace
