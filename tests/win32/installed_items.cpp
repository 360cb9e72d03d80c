/*
 * Reads files, folders, registry values and shortcuts back for tests, through Win32, shell and
 * standard library calls. The functions share no state and can be called in any order, except that
 * shortcutTarget needs COM started on the calling thread. Failure shows in the result: a marker
 * text, false, an empty list or nullopt.
 */
#include "tests/win32/installed_items.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/win32/wide_text.h"

namespace qm::tests {

using qm::win32::narrow;
using qm::win32::widen;

std::string fileBytes(const std::string& path) {
  std::ifstream in(widen(path).c_str(), std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) {
  // Folders have attributes too, so this is true for them as well as for files.
  return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Recurses with a growing prefix while folder stays fixed, so names stay relative to the top:
// "app\" is listed first, then the call with below = "app\" adds "app\x.txt". A folder that cannot
// be searched gives an empty list.
std::vector<std::string> contentsOf(const std::string& folder, const std::string& below) {
  std::vector<std::string> found;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(widen(folder + "\\" + below + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string name = narrow(entry.cFileName);
    // In a do-while, continue still evaluates FindNextFileW, so the search moves on; without this
    // skip "." would recurse into itself.
    if (name == "." || name == "..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      found.push_back(below + name + "\\");
      for (const std::string& inner : contentsOf(folder, below + name + "\\")) {
        found.push_back(inner);
      }
    } else {
      found.push_back(below + name);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::wstring> registryString(const std::wstring& key, const std::wstring& name,
                                           HKEY root) {
  wchar_t buffer[1024];
  DWORD size = sizeof buffer;
  if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // RegGetValueW guarantees the terminating null, so size isn't needed; a string too long for the
  // buffer has already returned nullopt.
  return std::wstring(buffer);
}

std::optional<DWORD> registryDword(const std::wstring& key, const std::wstring& name, HKEY root) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> shortcutTarget(const std::string& file) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return std::nullopt;
  }
  std::optional<std::string> target;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(widen(file).c_str(), STGM_READ))) {
    // Through the item list: Wine keeps the path string in the ANSI code page.
    wchar_t buffer[MAX_PATH] = {};
    PIDLIST_ABSOLUTE items = nullptr;
    // GetIDList can succeed and still give a null list, hence the separate check.
    if (SUCCEEDED(link->GetIDList(&items)) && items && SHGetPathFromIDListW(items, buffer)) {
      target = narrow(buffer);
    }
    // The caller owns the list; null is accepted here.
    CoTaskMemFree(items);
  }
  if (persist) persist->Release();
  link->Release();
  return target;
}

}  // namespace qm::tests
