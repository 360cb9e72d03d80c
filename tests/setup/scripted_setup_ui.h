#pragma once
// A SetupUi that answers from a script and records what the engines showed: messages,
// questions, pages, progress, memo contents, the unpack window and the end of the program. A
// test can act inside the pump (the user's cancel arrives there).

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/text.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"

namespace qm::setup {

inline void PrintTo(const RemovalItem& item, std::ostream* out) {
  *out << "{\"" << item.text << "\"" << (item.selected ? ", selected" : "") << "}";
}

inline void PrintTo(const ProgressBar& bar, std::ostream* out) {
  *out << bar.position << " of " << bar.maximum;
}

inline void PrintTo(const FinishOption& option, std::ostream* out) {
  *out << "{" << (option.ticked ? "ticked" : "unticked") << ", "
       << (option.enabled ? "enabled" : "disabled") << ", "
       << (option.visible ? "visible" : "hidden") << "}";
}

}  // namespace qm::setup

namespace qm::setup::testing {

struct ShownMessage {
  std::string text;
  std::string title;
  platform::MessageIcon icon = platform::MessageIcon::None;
  MessageOwner owner = MessageOwner::applicationWindow;
  friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

inline void PrintTo(const ShownMessage& message, std::ostream* out) {
  *out << "{\"" << message.text << "\", \"" << message.title << "\", icon "
       << static_cast<int>(message.icon)
       << (message.owner == MessageOwner::none ? ", no owner" : "") << "}";
}

inline ShownMessage errorBox(std::string text) {
  return {std::move(text), "Ошибка", platform::MessageIcon::Error, MessageOwner::applicationWindow};
}

class ScriptedSetupUi : public SetupUi {
 public:
  // What the user was shown.
  std::vector<ShownMessage> messages;
  std::vector<std::string> questions;  // "title: text"
  std::vector<WizardPage> pages;
  std::vector<std::uint64_t> installPositions;  // every position the install bar was given
  ProgressBar installBar;
  ProgressBar removalBar;
  std::map<Memo, std::vector<std::string>> memos;
  std::vector<std::string> unpackWindow;  // "shown", each step text, "closed"
  std::vector<std::string> saveFilters;
  int pumps = 0;
  int programEnds = 0;
  int installControlsChanges = 0;
  int removalListChanges = 0;

  // The user's answers, taken in order.
  std::deque<bool> yesNoAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  // Runs inside the pump, with the pump's number counted from 1.
  std::function<void(int pump)> onPump;
  // Runs while a question is open, before it is answered: where a window's timer can still tick.
  std::function<void()> whileAsking;

  void showMessage(const std::string& text, const std::string& title, platform::MessageIcon icon,
                   MessageOwner owner) override {
    messages.push_back({text, title, icon, owner});
  }
  bool askYesNo(const std::string& text, const std::string& title) override {
    questions.push_back(title + ": " + text);
    if (whileAsking) whileAsking();
    if (yesNoAnswers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return false;
    }
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
  }
  void processPendingMessages() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
  void endProgram() override { ++programEnds; }
  void showPage(WizardPage page) override { pages.push_back(page); }
  void showProgress(ProgressBarId bar, const ProgressBar& state) override {
    if (bar == ProgressBarId::install) {
      installBar = state;
      installPositions.push_back(state.position);
    } else {
      removalBar = state;
    }
  }
  void setMemoLines(Memo memo, const std::vector<std::string>& lines) override {
    memos[memo] = lines;
  }
  void addMemoLine(Memo memo, const std::string& line) override { memos[memo].push_back(line); }
  void removeMemoLine(Memo memo, std::size_t index) override {
    std::vector<std::string>& lines = memos[memo];
    ASSERT_LT(index, lines.size());
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
  }
  void installControlsChanged() override { ++installControlsChanges; }
  void removalListChanged() override { ++removalListChanges; }
  void showUnpackWindow() override { unpackWindow.push_back("shown"); }
  void showUnpackStep(std::string_view stepText) override { unpackWindow.emplace_back(stepText); }
  void showUnpackProgress(std::uint64_t, std::uint64_t) override {}
  void closeUnpackWindow() override { unpackWindow.push_back("closed"); }
  std::optional<std::string> saveDialog(const std::string& filter) override {
    saveFilters.push_back(filter);
    if (saveAnswers.empty()) {
      ADD_FAILURE() << "unexpected save dialog";
      return std::nullopt;
    }
    std::optional<std::string> answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
  }
  // A stand-in for the locale's order: letters without regard to case, then bytes.
  bool listsBefore(const std::string& first, const std::string& second) override {
    return text::foldCase(first) < text::foldCase(second);
  }
  bool goOnWithInstallFolder(const std::string& folder) override {
    foldersConfirmed.push_back(folder);
    return goOnWithFolder;
  }

  // The folders the folder page went on with, and the window's answer.
  std::vector<std::string> foldersConfirmed;
  bool goOnWithFolder = true;

  void expectScriptUsed() const {
    EXPECT_TRUE(yesNoAnswers.empty()) << yesNoAnswers.size() << " answers left";
    EXPECT_TRUE(saveAnswers.empty()) << saveAnswers.size() << " save answers left";
  }
};

}  // namespace qm::setup::testing
