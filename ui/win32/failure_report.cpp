#include "ui/win32/failure_report.h"

#include <exception>
#include <string>

#include "ui/win32/message_boxes.h"

namespace qm::win32ui {
namespace {

constexpr std::string_view kUnknownFailure =
    "Внутренняя ошибка программы: исключение неизвестного вида.";

}  // namespace

void reportCurrentFailure(HWND owner, std::string_view title) {
  std::string text;
  try {
    throw;
  } catch (const std::exception& failure) {
    text = failure.what();
  } catch (...) {
    text = kUnknownFailure;
  }
  // The failed handler may have destroyed its window on the way.
  showError(IsWindow(owner) ? owner : nullptr, text, title);
}

void runReportingFailures(HWND owner, std::string_view title, const std::function<void()>& action,
                          const std::function<void()>& recover) {
  try {
    action();
  } catch (...) {
    reportCurrentFailure(owner, title);
    // What the recovery itself fails on is shown too, and goes no further either.
    if (recover) runReportingFailures(owner, title, recover);
  }
}

}  // namespace qm::win32ui
