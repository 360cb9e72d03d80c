#include "editor/editor.h"

#include "base/files.h"
#include "base/text.h"
#include "editor/project_file.h"

namespace qm::editor {
namespace {

bool endsWithProjectExtension(const std::string& path) {
  return text::lastCharacters(path, text::characterCount(kProjectFileExtension)) ==
         kProjectFileExtension;
}

std::string withProjectExtension(const std::string& path) {
  return endsWithProjectExtension(path) ? path : path + std::string(kProjectFileExtension);
}

}  // namespace

Editor::Editor(EditorUi& ui) : ui_(ui) { Init(); }

// --- Tabs ------------------------------------------------------------------------------------

void Editor::showTab(Tab tab) {
  if (tab == activeTab_) return;
  leaveTab(activeTab_);
  activeTab_ = tab;
  enterTab(tab);
}

void Editor::leaveTab(Tab tab) {
  if (tab == Tab::Description) TabSheet3Hide();
  if (tab == Tab::Properties) TabSheet4Hide();
}

void Editor::enterTab(Tab tab) {
  if (tab == Tab::Description) TabSheet3Show();
  if (tab == Tab::Properties) TabSheet4Show();
}

void Editor::TabSheet3Show() { loadDescriptionTab(project_.settings, descriptionFields_); }

void Editor::TabSheet3Hide() {
  storeDescriptionTab(descriptionFields_, project_.settings);
  setModified();
}

void Editor::TabSheet4Show() {
  // A box whose tick changes runs its click handler, which marks the project modified.
  if (loadPropertiesTab(project_.settings, propertiesFields_)) setModified();
}

void Editor::TabSheet4Hide() {
  storePropertiesTab(propertiesFields_, project_.settings);
  setModified();
}

// --- New project -----------------------------------------------------------------------------

void Editor::Init() {
  propertiesFields_.compressionIndex = 0;  // the compression list starts on "Нет"
  project_.Init();
  modified_ = false;
  // Init is reached with the Files tab already shown (at start, or after startNewProject), so
  // this stores nothing into the fresh settings.
  showTab(Tab::Files);
  projectFileName_.clear();
  caption_ = kProgramCaption;
}

void Editor::startNewProject() {
  showTab(Tab::Files);
  project_.folderTree.clear();
  project_.keyTree.clear();
  Init();
}

// --- Saving and loading ----------------------------------------------------------------------

void Editor::setCaptionFor(const std::string& path) {
  caption_ = std::string(kProgramCaption) + " (" + path + ")";
}

void Editor::savetofile(const std::string& path) {
  showTab(Tab::Files);
  // The whole file is made before anything touches the disk, and it replaces the old file only
  // once written in full; any failure leaves the previous file, the flag and the caption.
  const std::string bytes = writeProjectFile(project_);
  files::writeFileReplacing(withProjectExtension(path), bytes);
  modified_ = false;
  setCaptionFor(path);
}

bool Editor::openproject(const std::string& path) {
  const std::string bytes = files::readFile(path);
  if (!hasAcceptedHeader(bytes)) {
    ui_.showError(std::string(kWrongVersionMessage));
    return false;
  }
  modified_ = false;
  startNewProject();
  readProjectFile(bytes, project_);
  modified_ = false;
  projectFileName_ = path;
  if (projectOpened) projectOpened(path);
  setCaptionFor(path);
  return true;
}

void Editor::N56Click() {
  if (!projectFileName_.empty() && files::fileExists(projectFileName_)) {
    savetofile(projectFileName_);
  } else {
    N9Click();
  }
}

void Editor::N9Click() {
  const auto chosen = ui_.saveDialog(std::string(kProjectFileFilter));
  if (!chosen) return;
  projectFileName_ = withProjectExtension(*chosen);
  savetofile(projectFileName_);
}

}  // namespace qm::editor
