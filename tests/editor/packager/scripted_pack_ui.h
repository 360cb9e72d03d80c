#pragma once
// A PackUi that answers from a script and records what the user was shown. It also holds the
// packing window to its rules: nothing is drawn into a window that does not exist, only one
// exists at a time, and every command leaves it closed with the main window's title put back
// (expectFinished).

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "editor/packager/pack_ui.h"

namespace qm::editor::packager {

struct Question {
  std::string text;
  std::string title;
  bool operator==(const Question&) const = default;
};

inline void PrintTo(const Question& question, std::ostream* out) {
  *out << "{\"" << question.text << "\", \"" << question.title << "\"}";
}

struct Progress {
  std::uint64_t position = 0;
  std::uint64_t maximum = 0;
  bool operator==(const Progress&) const = default;
};

inline void PrintTo(const Progress& progress, std::ostream* out) {
  *out << progress.position << " of " << progress.maximum;
}

class ScriptedPackUi : public PackUi {
 public:
  static constexpr const char* kMainWindowTitle = "Quillmaker (C:\\Проекты\\пример.qmp)";

  // What the user was shown.
  std::vector<std::string> errors;              // boxes owned by the main window
  std::vector<std::string> errorsWithoutOwner;  // boxes of the compression
  std::vector<Question> questions;
  std::vector<Question> folderBrowsers;  // title and label
  std::vector<Tab> tabs;                 // every tab made active, in order
  std::vector<std::string> titles;       // every title given to the main window, in order
  std::vector<Progress> progress;        // every state of the bar, in order
  std::vector<std::string> packingTexts;
  // The packing window's life and the boxes, in order: "create", "show", "close", "error: ...".
  std::vector<std::string> events;
  int pendingMessagesProcessed = 0;
  std::string mainTitle = kMainWindowTitle;

  // The user's answers, taken in order.
  std::deque<bool> yesNoAnswers;
  std::deque<std::optional<std::string>> folderAnswers;  // nothing: Cancel
  // Runs whenever pending messages are processed, to look at the machine halfway.
  std::function<void()> onPendingMessages;

  // The command has ended as a command must: the packing window closed, the title as it was and
  // every scripted answer used.
  void expectFinished() const {
    EXPECT_FALSE(windowExists_) << "the packing window is still open";
    EXPECT_EQ(mainTitle, kMainWindowTitle);
    EXPECT_TRUE(yesNoAnswers.empty()) << yesNoAnswers.size() << " answers to questions left";
    EXPECT_TRUE(folderAnswers.empty()) << "folder browser answers left";
  }

  void showError(const std::string& text) override {
    errors.push_back(text);
    events.push_back("error: " + text);
  }
  void showErrorWithoutOwner(const std::string& text) override {
    errorsWithoutOwner.push_back(text);
    events.push_back("error without owner: " + text);
  }
  bool askYesNo(const std::string& text, const std::string& title) override {
    questions.push_back({text, title});
    if (yesNoAnswers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return false;
    }
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> browseForFolder(const std::string& title,
                                             const std::string& label) override {
    folderBrowsers.push_back({title, label});
    if (folderAnswers.empty()) {
      ADD_FAILURE() << "unexpected folder browser";
      return std::nullopt;
    }
    auto answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
  }
  void activeTabChanged(Tab tab) override { tabs.push_back(tab); }

  void createPackingWindow() override {
    EXPECT_FALSE(windowExists_) << "a second packing window";
    windowExists_ = true;
    events.push_back("create");
  }
  void showPackingWindow() override {
    expectWindow("shown");
    events.push_back("show");
  }
  void closePackingWindow() override {
    expectWindow("closed");
    windowExists_ = false;
    events.push_back("close");
  }
  void setPackingText(const std::string& text) override {
    expectWindow("given a text");
    packingTexts.push_back(text);
  }
  void setProgress(std::uint64_t position, std::uint64_t maximum) override {
    expectWindow("given a bar position");
    progress.push_back({position, maximum});
  }
  std::string mainWindowTitle() override { return mainTitle; }
  void setMainWindowTitle(const std::string& title) override {
    mainTitle = title;
    titles.push_back(title);
  }
  void processPendingMessages() override {
    ++pendingMessagesProcessed;
    if (onPendingMessages) onPendingMessages();
  }

 private:
  void expectWindow(const char* what) const {
    EXPECT_TRUE(windowExists_) << "a packing window that does not exist is " << what;
  }

  bool windowExists_ = false;
};

}  // namespace qm::editor::packager
