#include "setup/win32/batched_memo.h"

#include "platform/win32/wide_text.h"

namespace qm::setup::win32 {
namespace {

// Lines first to the end joined as an edit control shows them.
std::wstring joined(const std::deque<std::wstring>& lines, std::size_t first) {
  std::wstring text;
  for (std::size_t index = first; index < lines.size(); ++index) {
    if (index > first) text += L"\r\n";
    text += lines[index];
  }
  return text;
}

}  // namespace

void BatchedMemo::setLines(const win32ui::Edit& control, const std::vector<std::string>& lines) {
  lines_.clear();
  for (const std::string& line : lines) lines_.push_back(qm::win32::widen(line));
  redrawAll_ = true;
  appended_ = false;
  draw(control);
}

void BatchedMemo::addLine(const std::string& line) {
  // Removed lines are taken out before added ones are put in, so both can wait together.
  lines_.push_back(qm::win32::widen(line));
  appended_ = true;
}

void BatchedMemo::removeLine(std::size_t index) {
  if (index >= lines_.size()) return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  if (redrawAll_) return;
  // Only lines the control holds, and only the run grows: the next line to go slid into the
  // place of the one removed before it.
  const bool allDrawn = !appended_;
  if (allDrawn && (removedCount_ == 0 || index == removedAt_)) {
    removedAt_ = index;
    ++removedCount_;
  } else {
    redrawAll_ = true;
  }
}

void BatchedMemo::draw(const win32ui::Edit& control) {
  if (!changed()) return;
  if (redrawAll_) {
    control.setText(joined(lines_, 0));
  } else {
    if (removedCount_ > 0) {
      // The run's lines with the break after each; at the end, with the break before them.
      std::size_t start = control.lineStart(removedAt_);
      std::size_t end = 0;
      if (removedAt_ + removedCount_ < drawnLines_) {
        end = control.lineStart(removedAt_ + removedCount_);
      } else {
        end = static_cast<std::size_t>(control.length());
        if (removedAt_ > 0) start -= 2;
      }
      control.select(start, end);
      control.replaceSelection(L"");
      drawnLines_ -= removedCount_;
    }
    if (lines_.size() > drawnLines_) {
      std::wstring text = joined(lines_, drawnLines_);
      if (drawnLines_ > 0) text.insert(0, L"\r\n");
      const auto end = static_cast<std::size_t>(control.length());
      control.select(end, end);
      control.replaceSelection(text);
    }
  }
  if (appended_ && !lines_.empty()) {
    const std::size_t lineStart = control.lineStart(lines_.size() - 1);
    control.select(lineStart, lineStart);
    control.scrollToCaret();
  }
  drawnLines_ = lines_.size();
  removedAt_ = 0;
  removedCount_ = 0;
  appended_ = false;
  redrawAll_ = false;
}

}  // namespace qm::setup::win32
