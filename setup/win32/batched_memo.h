#pragma once
// A read-only memo whose lines the engines change one at a time, thousands of times in a step,
// while the control is drawn only now and then. Every edit of an edit control lays its lines
// out again, so one call per line would cost more than the file the line stands for: the lines
// are kept here and the control is brought up to date in one or two edits per draw. Lines
// added at the end go in as one insertion; a run of lines removed at one place (as a roll-back
// removes them, each line sliding into the place of the one before) goes out as one deletion;
// anything else sets the whole text anew.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "ui/win32/controls.h"

namespace qm::setup::win32 {

class BatchedMemo {
 public:
  // All lines at once, drawn at once: the memo's text is replaced.
  void setLines(const win32ui::Edit& control, const std::vector<std::string>& lines);
  void addLine(const std::string& line);
  // Nothing when there is no such line.
  void removeLine(std::size_t index);
  bool changed() const { return redrawAll_ || removedCount_ > 0 || appended_; }
  // Brings the control up to the lines. After lines were added, the caret goes to the start of
  // the last one, which is scrolled into view: the memo shows a new line from its beginning,
  // not scrolled to the end of a long path.
  void draw(const win32ui::Edit& control);

 private:
  std::deque<std::wstring> lines_;
  std::size_t drawnLines_ = 0;    // the lines the control holds, when redrawAll_ is not set
  std::size_t removedAt_ = 0;     // a run of lines the control still holds that are gone
  std::size_t removedCount_ = 0;
  bool appended_ = false;         // lines after the drawn ones wait
  bool redrawAll_ = false;
};

}  // namespace qm::setup::win32
