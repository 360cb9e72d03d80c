// Shell links (IShellLinkW + IPersistFile), shell execute, message boxes, the Windows version
// and the COM apartment.

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"

namespace qm::platform {
namespace {

// A COM interface pointer, released when it goes out of scope.
template <typename Interface>
class ComReference {
 public:
  ComReference() = default;
  ~ComReference() {
    if (pointer_) pointer_->Release();
  }
  ComReference(const ComReference&) = delete;
  ComReference& operator=(const ComReference&) = delete;
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  void** out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// A shell link object with its IPersistFile; both empty when the system offers none.
struct LinkObject {
  ComReference<IShellLinkW> link;
  ComReference<IPersistFile> file;
  bool create() {
    return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, link.out())) &&
           SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.out()));
  }
};

// The link's fields hold at most INFOTIPSIZE characters (arguments, description) or MAX_PATH
// (paths); the buffers leave room for either.
constexpr int kFieldCharacters = 1024;

std::string fieldText(const wchar_t* buffer) { return win32::narrow(buffer); }

// The link's target path. The item ID list holds it in full; GetPath may answer from the link's
// copy in the ANSI code page (Wine does), which loses every character that page cannot hold.
std::string targetOf(IShellLinkW* link) {
  wchar_t path[MAX_PATH] = {};
  PIDLIST_ABSOLUTE items = nullptr;
  if (SUCCEEDED(link->GetIDList(&items)) && items) {
    const bool found = SHGetPathFromIDListW(items, path);
    CoTaskMemFree(items);
    if (found) return win32::narrow(path);
  }
  path[0] = L'\0';
  if (FAILED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH))) path[0] = L'\0';
  return win32::narrow(path);
}

HWND ownerHandle(OwnerWindow owner) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner));
}

UINT messageFlags(MessageIcon icon, MessageButtons buttons) {
  UINT flags = 0;
  switch (icon) {
    case MessageIcon::None:
      break;
    case MessageIcon::Error:
      flags |= MB_ICONERROR;
      break;
    case MessageIcon::Warning:
      flags |= MB_ICONWARNING;
      break;
    case MessageIcon::Information:
      flags |= MB_ICONINFORMATION;
      break;
    case MessageIcon::Question:
      flags |= MB_ICONQUESTION;
      break;
  }
  switch (buttons) {
    case MessageButtons::Ok:
      flags |= MB_OK;
      break;
    case MessageButtons::OkCancel:
      flags |= MB_OKCANCEL;
      break;
    case MessageButtons::YesNo:
      flags |= MB_YESNO;
      break;
  }
  return flags;
}

MessageButton pressedButton(int result) {
  switch (result) {
    case IDOK:
      return MessageButton::Ok;
    case IDCANCEL:
      return MessageButton::Cancel;
    case IDYES:
      return MessageButton::Yes;
    case IDNO:
      return MessageButton::No;
    default:
      return MessageButton::None;
  }
}

}  // namespace

ShellLinkResult WindowsSystem::createShellLink(const ShellLink& link, const std::string& linkPath) {
  LinkObject object;
  if (!object.create()) return ShellLinkResult::LinkObjectUnavailable;
  // Only these four fields are set; icon, hot key and show command keep the shell's defaults.
  object.link->SetArguments(win32::widen(link.arguments).c_str());
  object.link->SetPath(win32::widen(link.target).c_str());
  object.link->SetWorkingDirectory(win32::widen(link.workingFolder).c_str());
  object.link->SetDescription(win32::widen(link.description).c_str());
  return SUCCEEDED(object.file->Save(win32::widen(linkPath).c_str(), FALSE))
             ? ShellLinkResult::Saved
             : ShellLinkResult::NotSaved;
}

std::optional<ShellLink> WindowsSystem::readShellLink(const std::string& linkPath) {
  LinkObject object;
  if (!object.create() || FAILED(object.file->Load(win32::widen(linkPath).c_str(), STGM_READ))) {
    return std::nullopt;
  }
  ShellLink link;
  link.target = targetOf(object.link.get());
  wchar_t buffer[kFieldCharacters];
  buffer[0] = L'\0';
  if (FAILED(object.link->GetArguments(buffer, kFieldCharacters))) buffer[0] = L'\0';
  link.arguments = fieldText(buffer);
  buffer[0] = L'\0';
  if (FAILED(object.link->GetWorkingDirectory(buffer, kFieldCharacters))) buffer[0] = L'\0';
  link.workingFolder = fieldText(buffer);
  buffer[0] = L'\0';
  if (FAILED(object.link->GetDescription(buffer, kFieldCharacters))) buffer[0] = L'\0';
  link.description = fieldText(buffer);
  return link;
}

int WindowsSystem::shellOpen(const std::string& target, OwnerWindow owner) {
  const HINSTANCE result = ShellExecuteW(ownerHandle(owner), L"open", win32::widen(target).c_str(),
                                         nullptr, nullptr, SW_SHOWNORMAL);
  return static_cast<int>(reinterpret_cast<INT_PTR>(result));
}

MessageButton WindowsSystem::showMessage(OwnerWindow owner, const std::string& text,
                                         const std::string& title, MessageIcon icon,
                                         MessageButtons buttons) {
  return pressedButton(MessageBoxW(ownerHandle(owner), win32::widen(text).c_str(),
                                   win32::widen(title).c_str(), messageFlags(icon, buttons)));
}

// From Windows 8.1 on GetVersionExW presents 6.2 to a program whose manifest names no newer
// system, and a manifest cannot name a system that does not exist yet. RtlGetVersion in ntdll
// always answers the true version (or Wine's Version setting), so it is asked first; it is found
// at run time because the import libraries declare it only for drivers.
// https://learn.microsoft.com/windows-hardware/drivers/ddi/wdm/nf-wdm-rtlgetversion
OsVersion WindowsSystem::osVersion() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto rtlGetVersion =
      ntdll ? reinterpret_cast<RtlGetVersionFunction>(
                  reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
  if (!rtlGetVersion || rtlGetVersion(&info) != 0) {
    info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return {};
  }
  return {static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion),
          static_cast<int>(info.dwBuildNumber)};
}

// Under user account control an administrator's process holds the administrators group only
// for deny until it is elevated, so the membership test answers exactly "elevated"; on Windows XP
// it answers whether the user is an administrator.
bool WindowsSystem::hasAdministratorRights() {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
    return false;
  }
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

ComApartment::ComApartment() {
  initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
  if (initialised_) CoUninitialize();
}

}  // namespace qm::platform
