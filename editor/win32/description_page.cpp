#include "editor/win32/description_page.h"

#include <array>
#include <string>

#include "editor/description_tab.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/controls.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::widen;

// Control identifiers within the page's range.
enum : unsigned {
  kVendorId = kDescriptionPageFirstId,
  kProgramNameId,
  kVersionId,
  kWebSiteId,
  kDefaultFolderId,
  kLicenceId,
  kDescriptionId,
  kChooseFolderId = kDescriptionPageFirstId + 20,  // "Выбрать"
  kLicenceFromFileId,                               // "Из файла" (licence)
  kDescriptionFromFileId,                           // "Из файла" (description)
  kLicenceRemoveEmptyId,                            // "Удалить пустые строки"
  kDescriptionRemoveEmptyId,
  kLastId = kDescriptionPageFirstId + 199,
};

struct TextControl {
  unsigned id;
  DescriptionField field;
  bool memo;
};

// Every text control of the tab with the field of the editor's copy it shows.
constexpr std::array<TextControl, kDescriptionFieldCount> kTextControls = {{
    {kVendorId, DescriptionField::Vendor, false},
    {kProgramNameId, DescriptionField::ProgramName, false},
    {kVersionId, DescriptionField::Version, false},
    {kWebSiteId, DescriptionField::WebSite, false},
    {kDefaultFolderId, DescriptionField::DefaultInstallFolder, false},
    {kLicenceId, DescriptionField::Licence, true},
    {kDescriptionId, DescriptionField::Description, true},
}};

std::wstring labelOf(const TextControl& text) { return widen(descriptionFieldLabel(text.field)); }

class DescriptionPage : public TabPage {
 public:
  explicit DescriptionPage(const PageHost& host) : host_(host) { createControls(); }

  Tab tab() const override { return Tab::Description; }
  const std::vector<HWND>& controls() const override { return controls_; }

  void refreshFromModel() override {
    // Setting a text sends EN_CHANGE; that is no change by the user.
    refreshing_ = true;
    DescriptionFields& fields = host_.editor->descriptionFields();
    for (std::size_t index = 0; index < kTextControls.size(); ++index) {
      const TextControl& text = kTextControls[index];
      const std::string& value = descriptionField(fields, text.field);
      // Only a real difference is written back, so the caret stays where the user types.
      if (shownValue(index) != value) textControls_[index].setText(value);
    }
    refreshing_ = false;
  }

  bool handleCommand(HWND, unsigned id, unsigned notification) override {
    if (id < kDescriptionPageFirstId || id > kLastId) return false;
    if (notification == EN_CHANGE) {
      fieldChanged(id);
      return true;
    }
    if (notification != BN_CLICKED) return true;
    switch (id) {
      case kChooseFolderId:
        chooseDefaultInstallFolder(*host_.editor);
        break;
      case kLicenceFromFileId:
        loadMemoFromFile(*host_.editor, DescriptionMemo::Licence);
        break;
      case kDescriptionFromFileId:
        loadMemoFromFile(*host_.editor, DescriptionMemo::Description);
        break;
      case kLicenceRemoveEmptyId:
        removeEmptyMemoLines(*host_.editor, DescriptionMemo::Licence);
        break;
      case kDescriptionRemoveEmptyId:
        removeEmptyMemoLines(*host_.editor, DescriptionMemo::Description);
        break;
      default:
        return true;
    }
    refreshFromModel();
    return true;
  }

 private:
  // What the control at index shows, in the form the editor keeps: a memo as its lines, each
  // followed by CR LF.
  std::string shownValue(std::size_t index) const {
    const std::string text = textControls_[index].text();
    return kTextControls[index].memo ? memoText(text) : text;
  }

  // Every field and both memos: the editor's copy follows the text, and the project is marked
  // modified. Refused text leaves the copy as it was, and the field shows it again with the
  // caret at its end, where the author goes on typing.
  void fieldChanged(unsigned id) {
    if (refreshing_) return;
    for (std::size_t index = 0; index < kTextControls.size(); ++index) {
      if (kTextControls[index].id != id) continue;
      if (!changeDescriptionField(*host_.editor, kTextControls[index].field, shownValue(index))) {
        refreshFromModel();
        const std::size_t end = textControls_[index].wideText().size();
        textControls_[index].select(end, end);
      }
    }
  }

  void createControls() {
    // Left column: the five single-line fields, the last with its "Выбрать".
    constexpr int kLeft = 12;
    constexpr int kFieldWidth = 290;
    constexpr int kRowHeight = 48;
    int top = 36;
    for (std::size_t index = 0; index < 5; ++index) {
      const TextControl& text = kTextControls[index];
      add(host_.createControl(WC_STATICW, labelOf(text).c_str(), 0, kLeft, top, kFieldWidth, 16));
      const bool withButton = text.id == kDefaultFolderId;
      textControls_[index] = win32ui::Edit(add(host_.createControl(
          WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, kLeft, top + 17,
          withButton ? kFieldWidth - 74 : kFieldWidth, 22, text.id, WS_EX_CLIENTEDGE)));
      if (withButton) {
        add(host_.createControl(WC_BUTTONW, L"Выбрать", WS_TABSTOP, kLeft + kFieldWidth - 68, top + 16,
                                68, 24, kChooseFolderId));
      }
      top += kRowHeight;
    }

    // Right column: the two memos, each with its two buttons below it.
    constexpr int kMemoLeft = 322;
    constexpr int kMemoWidth = 303;
    struct MemoPlace {
      std::size_t index;
      int top;
      int height;
      unsigned fromFileId;
      unsigned removeEmptyId;
    };
    for (const MemoPlace& place : {MemoPlace{5, 36, 146, kLicenceFromFileId, kLicenceRemoveEmptyId},
                                   MemoPlace{6, 240, 146, kDescriptionFromFileId, kDescriptionRemoveEmptyId}}) {
      const TextControl& text = kTextControls[place.index];
      add(host_.createControl(WC_STATICW, labelOf(text).c_str(), 0, kMemoLeft, place.top, kMemoWidth, 16));
      textControls_[place.index] = win32ui::Edit(add(host_.createControl(
          WC_EDITW, L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
          kMemoLeft, place.top + 17, kMemoWidth, place.height, text.id, WS_EX_CLIENTEDGE)));
      const int buttonTop = place.top + 17 + place.height + 4;
      add(host_.createControl(WC_BUTTONW, L"Из файла", WS_TABSTOP, kMemoLeft, buttonTop, 80, 24,
                              place.fromFileId));
      add(host_.createControl(WC_BUTTONW, L"Удалить пустые строки", WS_TABSTOP, kMemoLeft + 86, buttonTop,
                              150, 24, place.removeEmptyId));
    }
    // Settings have no length limit; the controls' default limits would cut long texts.
    for (const win32ui::Edit& control : textControls_) control.removeLengthLimit();
  }

  HWND add(HWND control) {
    controls_.push_back(control);
    return control;
  }

  PageHost host_;
  std::vector<HWND> controls_;
  std::array<win32ui::Edit, kTextControls.size()> textControls_ = {};
  bool refreshing_ = false;
};

}  // namespace

std::unique_ptr<TabPage> createDescriptionPage(const PageHost& host) {
  return std::make_unique<DescriptionPage>(host);
}

}  // namespace qm::editor::win32
