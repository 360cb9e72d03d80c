/*
 * Each override appends its arguments to a public vector, and those that need a reply then take
 * the front of a matching deque through the private next(). A test fills the deques, runs an
 * editor command, and compares the vectors with what the user should have seen. expectScriptUsed()
 * closes the other gap: it fails when the command asked fewer questions than the script answers.
 * Nothing here clears the records, so they add up over a test unless the test clears them itself.
 */
#pragma once
// An EditorUi that answers the editor's questions and dialogs from a script and records every
// message, question and dialog it was shown. A question or dialog the script does not answer
// fails the test and is answered No / Cancel.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_ui.h"
#include "editor/shortcut_editor.h"

namespace qm::editor {

struct ShownText {
  std::string text;
  std::string title;
  bool operator==(const ShownText&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShownText. A failed comparison then prints both texts instead of raw bytes.
inline void PrintTo(const ShownText& shown, std::ostream* out) {
  *out << "{\"" << shown.text << "\", \"" << shown.title << "\"}";
}

struct InputBoxCall {
  std::string title;
  std::string prompt;
  std::string defaultText;
  bool operator==(const InputBoxCall&) const = default;
};

class ScriptedUi : public EditorUi {
 public:
  // What the user was shown.
  std::vector<std::string> errors;
  std::vector<std::string> errorTitles;
  std::vector<ShownText> questions;
  std::vector<InputBoxCall> inputBoxes;
  std::vector<ShownText> folderBrowsers;  // title and label
  std::vector<std::string> saveFilters;
  std::vector<std::string> saveDefaultExtensions;
  std::vector<std::string> openFilters;
  // Title, filter and the file name each titled open dialog started on.
  std::vector<std::vector<std::string>> titledOpenDialogs;
  std::vector<std::string> helpTexts;
  int openFilesDialogs = 0;
  // The shortcut editors the commands opened, last one last.
  std::vector<std::unique_ptr<ShortcutEditor>> shortcutEditors;

  // The user's answers, taken in order.
  std::deque<bool> yesNoAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  // Shared by openDialog() and openFileDialog(), so answers must stand in the order of the calls
  // to both.
  std::deque<std::optional<std::string>> openAnswers;
  std::deque<std::vector<std::string>> openFilesAnswers;  // empty: Cancel
  std::deque<std::optional<std::string>> inputAnswers;    // nothing: Cancel
  std::deque<std::optional<std::string>> folderAnswers;   // nothing: Cancel

  // Every scripted answer was asked for.
  void expectScriptUsed() const {
    // EXPECT rather than ASSERT, so one run reports every queue that still holds answers.
    EXPECT_TRUE(yesNoAnswers.empty()) << yesNoAnswers.size() << " answers to questions left";
    EXPECT_TRUE(saveAnswers.empty()) << "save dialog answers left";
    EXPECT_TRUE(openAnswers.empty()) << "open dialog answers left";
    EXPECT_TRUE(openFilesAnswers.empty()) << "open files dialog answers left";
    EXPECT_TRUE(inputAnswers.empty()) << "input box answers left";
    EXPECT_TRUE(folderAnswers.empty()) << "folder browser answers left";
  }

  // The reference survives later openings: the vector may move its pointers, but the editors they
  // own stay where they are.
  ShortcutEditor& lastShortcutEditor() {
    if (shortcutEditors.empty()) throw std::logic_error("no shortcut editor was opened");
    return *shortcutEditors.back();
  }

  // Forwarding keeps errors and errorTitles the same length, so an index means the same message in
  // both.
  void showError(const std::string& text) override { showErrorTitled(text, "Ошибка"); }
  void showErrorTitled(const std::string& text, const std::string& title) override {
    errors.push_back(text);
    errorTitles.push_back(title);
  }
  bool askYesNo(const std::string& text, const std::string& title) override {
    questions.push_back({text, title});
    return next(yesNoAnswers, false, "question: " + text);
  }
  std::optional<std::string> saveDialog(const std::string& filter,
                                        const std::string& defaultExtension) override {
    saveFilters.push_back(filter);
    saveDefaultExtensions.push_back(defaultExtension);
    return next(saveAnswers, std::optional<std::string>(), "save dialog");
  }
  std::optional<std::string> openDialog(const std::string& filter) override {
    openFilters.push_back(filter);
    return next(openAnswers, std::optional<std::string>(), "open dialog");
  }
  std::vector<std::string> openFilesDialog() override {
    ++openFilesDialogs;
    return next(openFilesAnswers, std::vector<std::string>(), "open files dialog");
  }
  std::string inputBox(const std::string& title, const std::string& prompt,
                       const std::string& defaultText) override {
    inputBoxes.push_back({title, prompt, defaultText});
    // Cancel gives back the default text, so the caller can't tell it from an unchanged OK. With
    // default "New", no value yields "New", while a scripted "" yields "".
    return next(inputAnswers, std::optional<std::string>(), "input box").value_or(defaultText);
  }
  std::optional<std::string> browseForFolder(const std::string& title,
                                             const std::string& label) override {
    folderBrowsers.push_back({title, label});
    return next(folderAnswers, std::optional<std::string>(), "folder browser");
  }
  std::optional<std::string> openFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& fileName) override {
    titledOpenDialogs.push_back({title, filter, fileName});
    return next(openAnswers, std::optional<std::string>(), "open dialog: " + title);
  }
  void showHelp(const std::string& text) override { helpTexts.push_back(text); }
  // Ownership moves into the record, which keeps the editor alive after the command returns so
  // that the test can type into it and save.
  void showShortcutEditor(std::unique_ptr<ShortcutEditor> shortcutEditor) override {
    shortcutEditors.push_back(std::move(shortcutEditor));
  }

 private:
  // Answer is deduced from both the deque and cancel, so the two types must match exactly;
  // std::nullopt would not compile here, hence the spelled-out optionals in the callers.
  template <typename Answer>
  Answer next(std::deque<Answer>& answers, Answer cancel, const std::string& what) {
    if (answers.empty()) {
      // A non-fatal failure: the command under test still gets an answer and runs to its end.
      ADD_FAILURE() << "unexpected " << what;
      return cancel;
    }
    // The answer must be moved out first, because pop_front() destroys the element.
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace qm::editor
