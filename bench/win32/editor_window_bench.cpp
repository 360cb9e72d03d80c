// Benchmark of large projects in the editor's window, run under Wine. Generates two projects, a
// small one (100 files in 10 folders) and a large one (100,000 files in 10,110 folders: 10 top
// folders of 10 folders of 100 folders, 10 files in each of the deepest), and for each, in the
// real main window of this process:
//   - open and show: the project file read, every control refreshed from the model and the
//     window painted;
//   - save: the "Сохранить" command as the window runs it, painted afterwards;
//   - Files-tab commands on a folder three levels down: selecting it as a command does, and
//     "Новая папка" under it; selecting a folder of 10,000 files, then "Выделить все" and
//     "Удалить" on its entries (the question answered "Да"), in both projects alike; and, in the
//     large project, selecting a folder of 100,000 files;
//   - the shortcut editor's folder picker opened ("Изменить") and painted.
// It prints where the time goes and the large/small ratios. The limit 2.0 holds for what the
// window adds to opening and saving (refreshing the controls from the model and painting them):
// the portable core's reading and writing of a thousand times the entries, measured apart, is
// printed with the whole operations and the commands' ratios for information. Each figure is the best of nine
// runs taken in turn on both projects: the machine is shared, and what others run on it only
// ever adds time. The exit status is 1 when a
// limited ratio misses its limit.
//
//   editor_window_bench [folder for the temporary files]

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/win32/command_ids.h"
#include "editor/win32/main_window.h"
#include "platform/win32/wide_text.h"

namespace {

using qm::editor::Node;
using qm::editor::win32::MainWindow;

constexpr int kRuns = 9;
constexpr double kLimit = 2.0;
constexpr int kCrowdedFolderFiles = 10000;
constexpr int kHugeFolderFiles = 100000;

struct ProjectShape {
  const char* name;
  // Folders per level below the root; the files go into the deepest ones.
  std::vector<int> foldersPerLevel;
  int filesPerFolder;
  // Whether a folder of kHugeFolderFiles is shown too.
  bool withHugeFolder;
};

double seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double timed(const std::function<void()>& work) {
  const double start = seconds();
  work();
  return seconds() - start;
}

double best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Lets the window paint what the last step changed and handles what is waiting, as the message
// loop would before the user sees the result.
void paintAndDrain(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void addFolders(qm::editor::Tree& tree, Node& parent, const ProjectShape& shape, std::size_t level,
                int& fileNumber) {
  if (level == shape.foldersPerLevel.size()) {
    for (int file = 0; file < shape.filesPerFolder; ++file) {
      qm::editor::addEntry(parent, "C:\\Corpus\\file" + std::to_string(fileNumber++) + ".dat");
    }
    return;
  }
  for (int folder = 0; folder < shape.foldersPerLevel[level]; ++folder) {
    addFolders(tree, tree.addLastChild(parent, "Папка " + std::to_string(folder)), shape, level + 1,
               fileNumber);
  }
}

// Writes the project through the editor's own save, then leaves the window with a new project.
void writeProject(MainWindow& window, const ProjectShape& shape, const std::string& path) {
  qm::editor::Editor& editor = window.editor();
  editor.resetToNewProject();
  qm::editor::Tree& folders = editor.project().folderTree;
  int fileNumber = 0;
  addFolders(folders, folders.root(), shape, 0, fileNumber);
  editor.saveProjectFile(path);
  editor.resetToNewProject();
  window.refreshFromModel();
}

// The folder reached from the root by the first child at each level, depth levels down.
Node& firstDescendant(Node& root, int depth) {
  Node* node = &root;
  for (int level = 0; level < depth && !node->children.empty(); ++level) node = &node->children.front();
  return *node;
}

struct Figures {
  double load = 0, loadRefresh = 0, loadPaint = 0;
  double saveWrite = 0, saveRefresh = 0, savePaint = 0;
  double selectFolder = 0, newFolder = 0, selectCrowdedFolder = 0;
  double selectAllAndDelete = 0, openFolderPicker = 0, selectHugeFolder = 0;
  double open() const { return load + loadRefresh + loadPaint; }
  double save() const { return saveWrite + saveRefresh + savePaint; }
  // What the window adds to the portable core's reading and writing.
  double openInWindow() const { return loadRefresh + loadPaint; }
  double saveInWindow() const { return saveRefresh + savePaint; }
};

// Answers "Да" to every question box of this thread the moment it is shown, so that a command
// that asks runs to its end without a wait for someone to click.
LRESULT CALLBACK answerYes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    wchar_t className[16] = {};
    GetClassNameW(box, className, 16);
    if (std::wstring(className) == L"#32770") PostMessageW(box, WM_COMMAND, IDYES, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// "Изменить" of the shortcut editor that "Новый ярлык" opens: the time until the folder picker
// is shown and painted. Both windows are closed afterwards, nothing changed.
double timeFolderPicker(HWND mainWindow) {
  SendMessageW(mainWindow, WM_COMMAND, qm::editor::win32::kCommandNewShortcut, 0);
  paintAndDrain(mainWindow);
  HWND shortcutEditor = FindWindowW(L"QuillmakerShortcutEditor", nullptr);
  if (!shortcutEditor) {
    std::fprintf(stderr, "the shortcut editor did not open\n");
    std::exit(2);
  }
  constexpr int kPickFolder = 103;  // "Изменить"
  constexpr int kCloseEditor = 102;  // "Закрыть"
  HWND picker = nullptr;
  const double time = timed([&] {
    SendMessageW(shortcutEditor, WM_COMMAND, MAKEWPARAM(kPickFolder, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(shortcutEditor, kPickFolder)));
    picker = FindWindowW(L"QuillmakerFolderPicker", nullptr);
    if (picker) paintAndDrain(picker);
  });
  if (!picker) {
    std::fprintf(stderr, "the folder picker did not open\n");
    std::exit(2);
  }
  SendMessageW(picker, WM_COMMAND, IDCANCEL, 0);
  SendMessageW(shortcutEditor, WM_COMMAND, MAKEWPARAM(kCloseEditor, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(shortcutEditor, kCloseEditor)));
  paintAndDrain(mainWindow);
  if (IsWindow(picker) || IsWindow(shortcutEditor)) {
    std::fprintf(stderr, "the folder picker or the shortcut editor did not close\n");
    std::exit(2);
  }
  return time;
}

std::string projectPathFor(const ProjectShape& shape, const std::filesystem::path& folder) {
  return qm::win32::narrow((folder / (std::string(shape.name) + ".qmp")).wstring());
}

// One run on the project: open it, save it, select a deep folder and make a folder under it,
// show a crowded folder and delete its entries, show a huge one, open the folder picker.
Figures measureOnce(MainWindow& window, const std::string& path, bool withHugeFolder) {
  HWND handle = window.handle();
  qm::editor::Editor& editor = window.editor();
  Figures run;
  editor.resetToNewProject();
  window.refreshFromModel();
  paintAndDrain(handle);
  run.load = timed([&] { editor.loadProjectFile(path); });
  run.loadRefresh = timed([&] { window.refreshFromModel(); });
  run.loadPaint = timed([&] { paintAndDrain(handle); });

  // "Сохранить" as the window runs it: the editor saves to the current file, then every control
  // is refreshed from the model.
  editor.setModified();
  run.saveWrite = timed([&] { editor.saveProject(); });
  run.saveRefresh = timed([&] { window.refreshFromModel(); });
  run.savePaint = timed([&] { paintAndDrain(handle); });

  Node& deep = firstDescendant(editor.project().folderTree.root(), 3);
  run.selectFolder = timed([&] {
    editor.selectFolder(&deep);
    window.refreshFromModel();
    paintAndDrain(handle);
  });
  run.newFolder = timed([&] {
    SendMessageW(handle, WM_COMMAND, qm::editor::win32::kCommandNewFolder, 0);
    paintAndDrain(handle);
  });

  // A folder of 10,000 files, as an imported folder may be: its file list shown.
  Node& crowded = *editor.selectedFolder();
  for (int file = 0; file < kCrowdedFolderFiles; ++file) {
    qm::editor::addEntry(crowded, "C:\\Crowded\\file" + std::to_string(file) + ".dat");
  }
  editor.selectFolder(&editor.project().folderTree.root());
  window.refreshFromModel();
  paintAndDrain(handle);
  run.selectCrowdedFolder = timed([&] {
    editor.selectFolder(&crowded);
    window.refreshFromModel();
    paintAndDrain(handle);
  });

  // "Выделить все", then "Удалить" on the 10,000 entries shown.
  run.selectAllAndDelete = timed([&] {
    SendMessageW(handle, WM_COMMAND, qm::editor::win32::kCommandSelectAllEntries, 0);
    paintAndDrain(handle);
    SendMessageW(handle, WM_COMMAND, qm::editor::win32::kCommandDeleteEntries, 0);
    paintAndDrain(handle);
  });
  if (!crowded.items.empty()) {
    std::fprintf(stderr, "\"Удалить\" left %zu entries\n", crowded.items.size());
    std::exit(2);
  }

  if (withHugeFolder) {
    Node& huge = firstDescendant(editor.project().folderTree.root(), 2);
    for (int file = 0; file < kHugeFolderFiles; ++file) {
      qm::editor::addEntry(huge, "C:\\Huge\\file" + std::to_string(file) + ".dat");
    }
    editor.selectFolder(&editor.project().folderTree.root());
    window.refreshFromModel();
    paintAndDrain(handle);
    run.selectHugeFolder = timed([&] {
      editor.selectFolder(&huge);
      window.refreshFromModel();
      paintAndDrain(handle);
    });
  }

  editor.selectFolder(&deep);
  window.refreshFromModel();
  paintAndDrain(handle);
  run.openFolderPicker = timeFolderPicker(handle);
  return run;
}

Figures bestOf(const std::vector<Figures>& runs) {
  Figures result;
  for (double Figures::*field : {&Figures::load, &Figures::loadRefresh, &Figures::loadPaint, &Figures::saveRefresh,
                                 &Figures::saveWrite, &Figures::savePaint, &Figures::selectFolder,
                                 &Figures::newFolder, &Figures::selectCrowdedFolder, &Figures::selectAllAndDelete,
                                 &Figures::openFolderPicker, &Figures::selectHugeFolder}) {
    std::vector<double> values;
    for (const Figures& run : runs) values.push_back(run.*field);
    result.*field = best(values);
  }
  return result;
}

void printBreakdown(const char* name, const Figures& figures, bool withHugeFolder) {
  std::printf("%-6s open %7.3f s (read %.3f, controls %.3f, paint %.3f)  "
              "save %7.3f s (write %.3f, controls %.3f, paint %.3f)\n",
              name, figures.open(), figures.load, figures.loadRefresh, figures.loadPaint, figures.save(),
              figures.saveWrite, figures.saveRefresh, figures.savePaint);
  std::printf("%-6s select a deep folder %.4f s, new folder under it %.4f s, select a folder of %d files %.4f s\n",
              name, figures.selectFolder, figures.newFolder, kCrowdedFolderFiles, figures.selectCrowdedFolder);
  std::printf("%-6s select all and delete %d entries %.4f s, open the shortcut editor's folder picker %.4f s",
              name, kCrowdedFolderFiles, figures.selectAllAndDelete, figures.openFolderPicker);
  if (withHugeFolder) std::printf(", select a folder of %d files %.4f s", kHugeFolderFiles, figures.selectHugeFolder);
  std::printf("\n");
}

bool printRatio(const char* what, double large, double small, bool limited) {
  const double ratio = large / small;
  if (!limited) {
    std::printf("%-34s large/small %7.2f (for information)\n", what, ratio);
    return true;
  }
  const bool within = ratio <= kLimit;
  std::printf("%-34s large/small %7.2f  limit %.1f  %s\n", what, ratio, kLimit, within ? "ok" : "MISSED");
  return within;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  const std::filesystem::path temporary =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = temporary / "editor_window_bench";
  std::filesystem::create_directories(folder);

  MainWindow* window = MainWindow::create(GetModuleHandleW(nullptr));
  if (!window) {
    std::fprintf(stderr, "the main window could not be created\n");
    return 2;
  }
  ShowWindow(window->handle(), SW_SHOW);
  paintAndDrain(window->handle());

  const ProjectShape small{"small", {10}, 10, false};
  const ProjectShape large{"large", {10, 10, 100}, 10, true};
  HHOOK questions = SetWindowsHookExW(WH_CBT, answerYes, nullptr, GetCurrentThreadId());
  writeProject(*window, small, projectPathFor(small, folder));
  writeProject(*window, large, projectPathFor(large, folder));
  // The two projects in turn, so that both see the same load of the shared machine.
  std::vector<Figures> smallRuns, largeRuns;
  for (int run = 0; run < kRuns; ++run) {
    smallRuns.push_back(measureOnce(*window, projectPathFor(small, folder), small.withHugeFolder));
    largeRuns.push_back(measureOnce(*window, projectPathFor(large, folder), large.withHugeFolder));
  }
  UnhookWindowsHookEx(questions);
  const Figures smallFigures = bestOf(smallRuns);
  const Figures largeFigures = bestOf(largeRuns);
  DestroyWindow(window->handle());
  std::filesystem::remove_all(folder);

  std::printf("Large project in the editor's window, best of %d runs, seconds:\n", kRuns);
  printBreakdown("small", smallFigures, small.withHugeFolder);
  printBreakdown("large", largeFigures, large.withHugeFolder);
  // The whole operations, the portable core's reading and writing included, for information: the
  // core alone reads and writes a thousand times the entries.
  printRatio("open and show, whole", largeFigures.open(), smallFigures.open(), false);
  printRatio("save, whole", largeFigures.save(), smallFigures.save(), false);
  bool within = printRatio("open and show, window's part", largeFigures.openInWindow(), smallFigures.openInWindow(), true);
  within = printRatio("save, window's part", largeFigures.saveInWindow(), smallFigures.saveInWindow(), true) && within;
  printRatio("select a deep folder", largeFigures.selectFolder, smallFigures.selectFolder, false);
  printRatio("new folder under it", largeFigures.newFolder, smallFigures.newFolder, false);
  printRatio("select all and delete", largeFigures.selectAllAndDelete, smallFigures.selectAllAndDelete, false);
  printRatio("open the folder picker", largeFigures.openFolderPicker, smallFigures.openFolderPicker, false);
  return within ? 0 : 1;
}
