#pragma once
// The editor's state and project commands, apart from its windows: the one project in memory,
// the modified flag, the current project file name, the caption, the active tab, and what the
// Description and Properties tabs show. The main window mirrors this state and calls these
// commands from its handlers.

#include <functional>
#include <string>
#include <string_view>

#include "editor/editor_ui.h"
#include "editor/project_model.h"
#include "editor/settings.h"

namespace qm::editor {

enum class Tab { Files, Registry, Description, Properties };

inline constexpr std::string_view kProgramCaption = "Quillmaker";
inline constexpr std::string_view kWrongVersionMessage = "Неверная версия файла проекта";

class Editor {
 public:
  // Builds a new project (the window's creation runs Init).
  explicit Editor(EditorUi& ui);

  Project& project() { return project_; }
  const Project& project() const { return project_; }

  bool modified() const { return modified_; }
  // Every change of the project sets the flag, whether or not a value changed.
  void setModified() { modified_ = true; }
  const std::string& projectFileName() const { return projectFileName_; }
  const std::string& caption() const { return caption_; }

  // The controls of the Description and Properties tabs. Between showing a tab and leaving it
  // the controls hold the newer values; the settings follow when the tab is left.
  DescriptionFields& descriptionFields() { return descriptionFields_; }
  PropertiesFields& propertiesFields() { return propertiesFields_; }

  Tab activeTab() const { return activeTab_; }
  // Leaves the active tab (running its hide handler) and shows tab (running its show handler).
  // Showing the tab that is already active does nothing.
  void showTab(Tab tab);

  void TabSheet3Show();
  void TabSheet3Hide();
  void TabSheet4Show();
  void TabSheet4Hide();

  // A new project: default folders and keys, settings reset, modified flag clear, Files tab,
  // no file name, caption "Quillmaker". Reached at start and through startNewProject.
  void Init();
  // "Новый" once it has been confirmed: shows the Files tab (so an open Description or
  // Properties tab stores its fields first), throws the project away and runs Init.
  void startNewProject();

  // Writes the project to path, with ".qmp" added unless path ends in exactly ".qmp". Throws
  // qm::files::FileError or qm::text::UnencodableText; the previous file then stays as it was,
  // the modified flag stays set and the caption unchanged.
  void savetofile(const std::string& path);
  // Replaces the project by the file's content. A file with a wrong first line is reported
  // ("Неверная версия файла проекта") and changes nothing; returns whether the project was
  // loaded. Throws qm::files::FileError when the file cannot be read, changing nothing.
  bool openproject(const std::string& path);

  // "Сохранить": saves to the current project file when it exists, else runs "Сохранить как...".
  void N56Click();
  // "Сохранить как...": asks for a name, adds ".qmp" unless the name ends in exactly ".qmp",
  // makes it the current project file name and saves.
  void N9Click();

  // Told the path of every project loaded, for the recent projects list. May be empty.
  std::function<void(const std::string&)> projectOpened;

 private:
  void leaveTab(Tab tab);
  void enterTab(Tab tab);
  void setCaptionFor(const std::string& path);

  EditorUi& ui_;
  Project project_;
  bool modified_ = false;
  std::string projectFileName_;
  std::string caption_;
  Tab activeTab_ = Tab::Files;
  DescriptionFields descriptionFields_;
  PropertiesFields propertiesFields_;
};

}  // namespace qm::editor
