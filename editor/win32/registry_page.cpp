#include "editor/win32/registry_page.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "editor/registry_commands.h"
#include "editor/win32/key_release.h"
#include "editor/win32/resource_ids.h"
#include "editor/win32/tree_views.h"
#include "ui/win32/dpi.h"
#include "ui/win32/failure_report.h"
#include "ui/win32/graphics.h"
#include "ui/win32/list_controls.h"

namespace qm::editor::win32 {
namespace {

// Places on the main window's client area, below the row of tabs; when one line holds them, the
// buttons stand in the same row as those of the Files tab.
constexpr int kPageLeft = 12;
constexpr int kPageRight = 625;
constexpr int kViewTop = 34;
constexpr int kViewHeight = 358;
constexpr int kViewGap = 8;
constexpr int kButtonTop = 400;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 4;
constexpr int kButtonLineHeight = kButtonHeight + kButtonGap;
// Room around a button's caption, and the narrowest the two views get.
constexpr int kCaptionPadding = 16;
constexpr int kNarrowestTree = 180;
constexpr int kNarrowestList = 380;
constexpr int kTypeColumnWidth = 60;

struct ButtonCaption {
  const wchar_t* caption;
  unsigned id;
};

constexpr ButtonCaption kTreeButtons[] = {
    {L"Создать", kRegistryNewKey},
    {L"Переименовать", kRegistryRenameKey},
    {L"Удалить", kRegistryDeleteKey},
};
constexpr ButtonCaption kListButtons[] = {
    {L"Новое строковое", kRegistryNewStringValue},
    {L"Новое DWORD", kRegistryNewDwordValue},
    {L"Изменить", kRegistryEditData},
    {L"Переименовать", kRegistryRenameValue},
    {L"Удалить", kRegistryDeleteValues},
};

// In the 96-DPI layout: the caption is measured in font, made for dpi.
int captionWidth(HFONT font, win32ui::Dpi dpi, const wchar_t* caption) {
  HDC context = GetDC(nullptr);
  HGDIOBJ previous =
      SelectObject(context, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size = {};
  GetTextExtentPoint32W(context, caption, static_cast<int>(wcslen(caption)), &size);
  SelectObject(context, previous);
  ReleaseDC(nullptr, context);
  return dpi.unscale(size.cx) + kCaptionPadding;
}

// The width a row of buttons needs when every caption has its room.
int neededRowWidth(HFONT font, win32ui::Dpi dpi, std::span<const ButtonCaption> buttons) {
  int width = kButtonGap * static_cast<int>(buttons.size() - 1);
  for (const ButtonCaption& button : buttons) width += captionWidth(font, dpi, button.caption);
  return width;
}

struct PlacedButton {
  const ButtonCaption* button;
  int line;  // 0 for the line right under the view
  int left;
  int width;
};

// The buttons under a view of this width: as many on a line as have room for their captions,
// every line then stretched to the view's width. The system's fonts differ in width, so a row
// that fits with one font takes two lines with a wider one rather than cutting its captions.
std::vector<PlacedButton> placeButtons(HFONT font, win32ui::Dpi dpi, std::span<const ButtonCaption> buttons,
                                       int left, int width) {
  std::vector<PlacedButton> placed;
  std::vector<std::size_t> lineStarts;
  int used = 0;
  for (const ButtonCaption& button : buttons) {
    const int needed = captionWidth(font, dpi, button.caption);
    const bool lineFull = !lineStarts.empty() && used + kButtonGap + needed > width;
    if (lineStarts.empty() || lineFull) {
      lineStarts.push_back(placed.size());
      used = needed;
    } else {
      used += kButtonGap + needed;
    }
    placed.push_back({&button, static_cast<int>(lineStarts.size() - 1), 0, needed});
  }
  lineStarts.push_back(placed.size());
  for (std::size_t line = 0; line + 1 < lineStarts.size(); ++line) {
    const auto first = placed.begin() + static_cast<std::ptrdiff_t>(lineStarts[line]);
    const auto last = placed.begin() + static_cast<std::ptrdiff_t>(lineStarts[line + 1]);
    const int count = static_cast<int>(last - first);
    int needed = kButtonGap * (count - 1);
    for (auto button = first; button != last; ++button) needed += button->width;
    // What is left over is shared out; a caption wider than the view shrinks to it.
    const int spare = width - needed;
    int next = left;
    for (auto button = first; button != last; ++button) {
      button->width = std::max(1, button->width + spare / count);
      button->left = next;
      next += button->width + kButtonGap;
    }
    (last - 1)->width =
        std::max(1, left + width - (last - 1)->left);  // the line ends with its view
  }
  return placed;
}

// Where the page's controls go.
struct PageLayout {
  int treeWidth = 0;
  int listLeft = 0;
  int listWidth = 0;
  int viewHeight = kViewHeight;
  int firstButtonTop = kButtonTop;
  std::vector<PlacedButton> buttons;
};

// The views share the page's width so that each row of buttons below them holds its captions;
// the list takes what the tree does not need. When the two rows cannot stand side by side on one
// line, the buttons take a second line below the first, and the views give up room only for more.
PageLayout layOutPage(HFONT font, win32ui::Dpi dpi) {
  PageLayout layout;
  const int pageWidth = kPageRight - kPageLeft;
  const int treeRow = neededRowWidth(font, dpi, kTreeButtons);
  const int listRow = neededRowWidth(font, dpi, kListButtons);
  layout.treeWidth = treeRow + kViewGap + listRow <= pageWidth
                         ? std::max({treeRow, kNarrowestTree,
                                     pageWidth - kViewGap - std::max(listRow, kNarrowestList)})
                         : std::min(std::max(treeRow, kNarrowestTree), pageWidth / 2);
  layout.listWidth = pageWidth - kViewGap - layout.treeWidth;
  layout.listLeft = kPageLeft + layout.treeWidth + kViewGap;
  layout.buttons = placeButtons(font, dpi, kTreeButtons, kPageLeft, layout.treeWidth);
  const std::vector<PlacedButton> listButtons =
      placeButtons(font, dpi, kListButtons, layout.listLeft, layout.listWidth);
  layout.buttons.insert(layout.buttons.end(), listButtons.begin(), listButtons.end());
  int lines = 1;
  for (const PlacedButton& button : layout.buttons) lines = std::max(lines, button.line + 1);
  layout.viewHeight = kViewHeight - std::max(0, lines - 2) * kButtonLineHeight;
  layout.firstButtonTop = kButtonTop - (kViewHeight - layout.viewHeight);
  return layout;
}

constexpr std::pair<unsigned, RegistryTabCommand> kCommandIds[] = {
    {kRegistryNewKey, RegistryTabCommand::NewKey},
    {kRegistryRenameKey, RegistryTabCommand::RenameKey},
    {kRegistryDeleteKey, RegistryTabCommand::DeleteKey},
    {kRegistryNewStringValue, RegistryTabCommand::NewStringValue},
    {kRegistryNewDwordValue, RegistryTabCommand::NewDwordValue},
    {kRegistryEditData, RegistryTabCommand::EditData},
    {kRegistryRenameValue, RegistryTabCommand::RenameValue},
    {kRegistryDeleteValues, RegistryTabCommand::DeleteValues},
    {kRegistryCopyValues, RegistryTabCommand::CopyValues},
    {kRegistryPasteValues, RegistryTabCommand::PasteValues},
    {kRegistrySelectAllValues, RegistryTabCommand::SelectAllValues},
};

std::optional<RegistryTabCommand> commandForId(unsigned id) {
  for (const auto& [commandId, command] : kCommandIds) {
    if (commandId == id) return command;
  }
  return std::nullopt;
}

class RegistryPage final : public TabPage {
 public:
  explicit RegistryPage(const PageHost& host);
  ~RegistryPage() override;
  RegistryPage(const RegistryPage&) = delete;
  RegistryPage& operator=(const RegistryPage&) = delete;

  Tab tab() const override { return Tab::Registry; }
  const std::vector<HWND>& controls() const override { return controls_; }
  void refreshFromModel() override;
  bool handleCommand(HWND control, unsigned id, unsigned notification) override;
  bool handleNotify(NMHDR* header, LRESULT& result) override;
  bool handleContextMenu(HWND control, POINT where) override;

 private:
  void createControls();
  void addValueListColumns();
  void createMenus();

  Editor& editor() { return *host_.editor; }
  void run(RegistryTabCommand command);
  void onKeyRelease(RegistryTabFocus focus, const KeyRelease& key);
  bool onKeyTreeNotify(NMHDR* header, LRESULT& result);
  bool onValueListNotify(NMHDR* header, LRESULT& result);
  void onValueSelectionChange();
  void selectItemUnderCursor();
  POINT menuPlaceForKeyboard(HWND control) const;

  void fillKeyTree();
  void fillValueList();

  PageHost host_;
  win32ui::TreeView keyTree_;
  win32ui::ListView valueList_;
  HMENU keyTreeMenu_ = nullptr;
  HMENU valueListMenu_ = nullptr;
  HIMAGELIST images_ = nullptr;
  std::vector<HWND> controls_;
  // True while the views are filled from the model, so their notifications run no command.
  bool filling_ = false;
};

RegistryPage::RegistryPage(const PageHost& host) : host_(host) {
  createControls();
  createMenus();
  refreshFromModel();
}

RegistryPage::~RegistryPage() {
  DestroyMenu(keyTreeMenu_);
  DestroyMenu(valueListMenu_);
  if (images_) ImageList_Destroy(images_);
}

void RegistryPage::createControls() {
  // The same pictures as the folder tree: closed and open key, and the computer for the root.
  images_ = win32ui::loadImageStrip(host_.instance, IDB_FOLDER_IMAGES, win32ui::Dpi::ofWindow(host_.window));

  const PageLayout layout = layOutPage(host_.font, win32ui::Dpi::ofWindow(host_.window));

  // Read-only, no lines, tracks the mouse, keeps its selection visible without the focus.
  keyTree_ = win32ui::TreeView(host_.createControl(
      WC_TREEVIEWW, L"", WS_TABSTOP | TVS_HASBUTTONS | TVS_SHOWSELALWAYS | TVS_TRACKSELECT,
      kPageLeft, kViewTop, layout.treeWidth, layout.viewHeight, kRegistryKeyTree, WS_EX_CLIENTEDGE));
  if (images_) keyTree_.setImageList(images_);
  controls_.push_back(keyTree_.handle());

  // Report view, several rows selectable, whole rows, no sorting by the column headers.
  valueList_ = win32ui::ListView(host_.createControl(
      WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
      layout.listLeft, kViewTop, layout.listWidth, layout.viewHeight, kRegistryValueList,
      WS_EX_CLIENTEDGE));
  valueList_.setExtendedStyle(LVS_EX_FULLROWSELECT);
  addValueListColumns();
  controls_.push_back(valueList_.handle());

  for (const PlacedButton& placed : layout.buttons) {
    controls_.push_back(host_.createControl(WC_BUTTONW, placed.button->caption, WS_TABSTOP,
                                            placed.left,
                                            layout.firstButtonTop + placed.line * kButtonLineHeight,
                                            placed.width, kButtonHeight, placed.button->id));
  }

  // The keys act when released, and only in the view that has the focus. The control's own
  // procedure is no place for a failure to escape to: it is shown, and the views show the model
  // as the failed command left it.
  for (HWND control : {keyTree_.handle(), valueList_.handle()}) {
    const RegistryTabFocus focus =
        keyTree_.is(control) ? RegistryTabFocus::KeyTree : RegistryTabFocus::ValueList;
    actOnKeyReleases(
        control,
        [focus](const KeyRelease& key) { return registryCommandForKey(focus, key).has_value(); },
        [this, focus](const KeyRelease& key) {
          win32ui::runReportingFailures(
              host_.window, kProgramCaption, [&] { onKeyRelease(focus, key); },
              [this] { refreshFromModel(); });
        });
  }
}

void RegistryPage::addValueListColumns() {
  // "Имя" and "Данные" share what "Тип" and a vertical scroll bar leave; "Тип" takes the rest of
  // the width, with or without the scroll bar, each time the list is filled.
  const RECT client = valueList_.clientArea();
  const int typeWidth = win32ui::Dpi::ofWindow(host_.window).scale(kTypeColumnWidth);
  const int shared = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL) - typeWidth;
  const int widths[] = {shared / 2, shared - shared / 2, typeWidth};
  for (int column = 0; column < static_cast<int>(kValueListColumns.size()); ++column) {
    valueList_.addColumn(column, kValueListColumns[column], widths[column]);
  }
}

void RegistryPage::createMenus() {
  // The key names in the captions are plain text: the keys work through the key releases.
  keyTreeMenu_ = CreatePopupMenu();
  AppendMenuW(keyTreeMenu_, MF_STRING, kRegistryNewKey, L"Создать (Ins)");
  AppendMenuW(keyTreeMenu_, MF_STRING, kRegistryRenameKey, L"Переименовать (Ctrl+R)");
  AppendMenuW(keyTreeMenu_, MF_STRING, kRegistryDeleteKey, L"Удалить (Del)");
  SetMenuDefaultItem(keyTreeMenu_, kRegistryRenameKey, FALSE);

  HMENU newValue = CreatePopupMenu();
  AppendMenuW(newValue, MF_STRING, kRegistryNewStringValue, L"Строковое (Ctrl+S)");
  AppendMenuW(newValue, MF_STRING, kRegistryNewDwordValue, L"DWORD (Ctrl+D)");
  valueListMenu_ = CreatePopupMenu();
  AppendMenuW(valueListMenu_, MF_STRING, kRegistryEditData, L"Изменить");
  AppendMenuW(valueListMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(newValue), L"Добавить значение");
  AppendMenuW(valueListMenu_, MF_STRING, kRegistryRenameValue, L"Переименовать (Ctrl+R)");
  AppendMenuW(valueListMenu_, MF_STRING, kRegistryDeleteValues, L"Удалить (Del)");
  AppendMenuW(valueListMenu_, MF_STRING, kRegistryCopyValues, L"Копировать (Ctrl+C)");
  AppendMenuW(valueListMenu_, MF_STRING, kRegistryPasteValues, L"Вставить (Ctrl+V)");
  AppendMenuW(valueListMenu_, MF_STRING, kRegistrySelectAllValues, L"Выделить все (Ctrl+A)");
  SetMenuDefaultItem(valueListMenu_, kRegistryEditData, FALSE);
}

void RegistryPage::refreshFromModel() {
  fillKeyTree();
  fillValueList();
}

void RegistryPage::run(RegistryTabCommand command) {
  runRegistryTabCommand(editor(), command);
  if (changesKeyTree(command)) fillKeyTree();
  fillValueList();
}

bool RegistryPage::handleCommand(HWND control, unsigned id, unsigned notification) {
  // Menu items come without a control; buttons are this page's own, and only a click runs them.
  const auto command = commandForId(id);
  if (!command) return false;
  if (control) {
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end()) return false;
    if (notification != BN_CLICKED) return true;
  }
  run(*command);
  return true;
}

bool RegistryPage::handleNotify(NMHDR* header, LRESULT& result) {
  if (keyTree_.is(header->hwndFrom)) return onKeyTreeNotify(header, result);
  if (valueList_.is(header->hwndFrom)) return onValueListNotify(header, result);
  return false;
}

bool RegistryPage::onKeyTreeNotify(NMHDR* header, LRESULT& result) {
  switch (header->code) {
    case TVN_SELCHANGEDW: {
      if (filling_) return true;
      selectKey(editor(), &nodeOf(*reinterpret_cast<NMTREEVIEWW*>(header)));
      fillValueList();
      return true;
    }
    case TVN_ITEMEXPANDEDW: {
      // Also while filling: the model keeps which keys are open, and their pictures.
      const auto& change = *reinterpret_cast<NMTREEVIEWW*>(header);
      Node& key = nodeOf(change);
      if (change.action & TVE_EXPAND)
        keyExpanded(key);
      else if (change.action & TVE_COLLAPSE)
        keyCollapsed(key);
      keyTree_.setImages(change.itemNew.hItem, key.image, key.selectedImage);
      return true;
    }
    case NM_DBLCLK:
      run(RegistryTabCommand::RenameKey);
      result = 1;  // the double click renames; it does not open or close the key as well
      return true;
    case NM_RCLICK:
      // The menu acts on the key that was clicked; returning 0 lets the tree send
      // WM_CONTEXTMENU, which shows the menu.
      selectItemUnderCursor();
      result = 0;
      return true;
    default: return false;
  }
}

bool RegistryPage::onValueListNotify(NMHDR* header, LRESULT& result) {
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      const bool selectionChanged = (change->uChanged & LVIF_STATE) &&
                                    ((change->uOldState ^ change->uNewState) & LVIS_SELECTED);
      if (selectionChanged && !filling_) onValueSelectionChange();
      return true;
    }
    case NM_DBLCLK:
      onValueSelectionChange();
      run(RegistryTabCommand::EditData);
      result = 0;
      return true;
    default: return false;
  }
}

void RegistryPage::onValueSelectionChange() { setValueRowSelection(editor(), valueList_.selectedRows()); }

void RegistryPage::selectItemUnderCursor() {
  const DWORD position = GetMessagePos();
  POINT cursor = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  ScreenToClient(keyTree_.handle(), &cursor);
  if (HTREEITEM item = keyTree_.itemAt(cursor)) keyTree_.select(item);
}

bool RegistryPage::handleContextMenu(HWND control, POINT where) {
  HMENU menu = keyTree_.is(control)     ? keyTreeMenu_
               : valueList_.is(control) ? valueListMenu_
                                        : nullptr;
  if (!menu) return false;
  // Shift+F10 and the menu key give no position: the menu opens at the selection.
  if (where.x == -1 && where.y == -1) where = menuPlaceForKeyboard(control);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, where.x, where.y, 0, host_.window, nullptr);
  return true;
}

POINT RegistryPage::menuPlaceForKeyboard(HWND control) const {
  std::optional<RECT> place;
  if (keyTree_.is(control)) {
    place = keyTree_.textArea(keyTree_.selected());
  } else if (const std::vector<std::size_t> rows = valueList_.selectedRows(); !rows.empty()) {
    place = valueList_.rowLabelArea(rows.front());
  }
  POINT where = place ? POINT{place->left, place->bottom} : POINT{0, 0};
  ClientToScreen(control, &where);
  return where;
}

void RegistryPage::onKeyRelease(RegistryTabFocus focus, const KeyRelease& key) {
  if (key.key == Key::Other) return;
  if (const auto command = registryCommandForKey(focus, key)) run(*command);
}

void RegistryPage::fillKeyTree() {
  Tree& tree = editor().project().keyTree;
  // Selecting a key shows it, which opens every key above it.
  if (Node* selected = tree.selected()) {
    for (Node* above = selected->parent; above; above = above->parent) {
      if (!above->expanded) keyExpanded(*above);
    }
  }
  filling_ = true;
  showTree(keyTree_, tree);
  filling_ = false;
}

void RegistryPage::fillValueList() {
  filling_ = true;
  valueList_.setRedraw(false);
  valueList_.clear();
  const std::vector<ValueRow> rows = valueListRows(editor());
  const std::vector<bool>& selection = editor().valueRowSelection();
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const ValueRow& row = rows[index];
    valueList_.insertRow(index, row.name, index < selection.size() && selection[index]);
    valueList_.setCell(index, 1, row.data);
    valueList_.setCell(index, 2, row.type);
  }
  // "Тип", the last column, ends at the list's right edge, before the scroll bar when there is one.
  valueList_.setColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
  valueList_.setRedraw(true);
  filling_ = false;
}

}  // namespace

std::unique_ptr<TabPage> createRegistryPage(const PageHost& host) {
  return std::make_unique<RegistryPage>(host);
}

}  // namespace qm::editor::win32
