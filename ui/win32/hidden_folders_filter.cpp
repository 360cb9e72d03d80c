/*
 * Makes the shell's folder browser list hidden folders: installOn registers the filter with the
 * dialog's site, and the shell then asks GetEnumFlags how to enumerate each folder.
 */
#include "ui/win32/hidden_folders_filter.h"

namespace qm::win32ui {

void HiddenFoldersFilter::installOn(IUnknown* dialogSite) {
  if (!dialogSite) return;
  IFolderFilterSite* site = nullptr;
  if (FAILED(dialogSite->QueryInterface(IID_IFolderFilterSite, reinterpret_cast<void**>(&site))) ||
      !site) {
    return;
  }
  site->SetFilter(this);
  // Gives back only the reference that QueryInterface added to the site.
  site->Release();
}

HRESULT HiddenFoldersFilter::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IFolderFilter)) {
    *object = static_cast<IFolderFilter*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Nothing is held back item by item; the flags from GetEnumFlags decide what is listed.
HRESULT HiddenFoldersFilter::ShouldShow(IShellFolder*, PCIDLIST_ABSOLUTE, PCUITEMID_CHILD) {
  return S_OK;
}

HRESULT HiddenFoldersFilter::GetEnumFlags(IShellFolder*, PCIDLIST_ABSOLUTE, HWND*, DWORD* flags) {
  if (!flags) return E_POINTER;
  *flags = SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN;
  return S_OK;
}

}  // namespace qm::win32ui
