#pragma once
// A folder browser that lists hidden folders too: the shell's browse dialog asks this filter how to
// list a folder (https://learn.microsoft.com/windows/win32/api/shobjidl_core/nn-shobjidl_core-ifolderfilter).
// It is handed to the dialog through BFFM_IUNKNOWN and lives as long as the dialog does.

#include <windows.h>
#include <shobjidl.h>

namespace qm::win32ui {

class HiddenFoldersFilter final : public IFolderFilter {
 public:
  // Installs this filter on the dialog whose site the BFFM_IUNKNOWN message handed over.
  void installOn(IUnknown* dialogSite);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  // The filter belongs to the caller of the dialog; counting references keeps COM's rules.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE ShouldShow(IShellFolder* folder, PCIDLIST_ABSOLUTE folderItems,
                                       PCUITEMID_CHILD item) override;
  HRESULT STDMETHODCALLTYPE GetEnumFlags(IShellFolder* folder, PCIDLIST_ABSOLUTE folderItems,
                                         HWND* window, DWORD* flags) override;

 private:
  ULONG references_ = 1;
};

}  // namespace qm::win32ui
