#include "setup/win32/picture.h"

#include <ole2.h>
#include <olectl.h>

#include <vector>

namespace qm::setup::win32 {
namespace {

// Pictures larger than this are not loaded: a wizard picture is a few hundred kilobytes, and a
// huge file must not take the memory of the whole machine.
constexpr DWORD kLargestPicture = 64u * 1024 * 1024;

// Decodes the bytes with OleLoadPicture; a bitmap owned by the caller, or nullptr.
HBITMAP decode(const void* bytes, DWORD size) {
  if (size == 0) return nullptr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return nullptr;
  }
  CopyMemory(target, bytes, size);
  GlobalUnlock(memory);

  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
    GlobalFree(memory);
    return nullptr;
  }
  IPicture* picture = nullptr;
  HBITMAP copy = nullptr;
  if (SUCCEEDED(OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                               reinterpret_cast<void**>(&picture)))) {
    SHORT type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    // JPEG and BMP both come back as bitmaps; anything else OLE reads (icons, metafiles) is not
    // a picture the wizard looks for.
    if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP &&
        SUCCEEDED(picture->get_Handle(&handle)) && handle) {
      copy = static_cast<HBITMAP>(CopyImage(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)),
                                            IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    }
    picture->Release();
  }
  stream->Release();  // frees the memory too
  return copy;
}

std::vector<char> readFile(const std::wstring& path) {
  std::vector<char> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kLargestPicture) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
        read != bytes.size()) {
      bytes.clear();
    }
  }
  CloseHandle(file);
  return bytes;
}

std::shared_ptr<const Picture> fromBitmap(HBITMAP bitmap) {
  if (!bitmap) return nullptr;
  return std::make_shared<const Picture>(bitmap);
}

}  // namespace

std::shared_ptr<const Picture> Picture::load(const std::wstring& path) {
  const std::vector<char> bytes = readFile(path);
  return fromBitmap(decode(bytes.data(), static_cast<DWORD>(bytes.size())));
}

std::shared_ptr<const Picture> Picture::loadResource(HINSTANCE instance, int resourceId) {
  HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(resourceId), RT_RCDATA);
  if (!resource) return nullptr;
  HGLOBAL loaded = LoadResource(instance, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return nullptr;
  return fromBitmap(decode(bytes, SizeofResource(instance, resource)));
}

Picture::Picture(HBITMAP bitmap) : bitmap_(bitmap) {
  BITMAP info{};
  if (GetObjectW(bitmap_, sizeof info, &info)) size_ = {info.bmWidth, info.bmHeight};
}

Picture::~Picture() { DeleteObject(bitmap_); }

void Picture::drawStretched(HDC dc, const RECT& target) const {
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, bitmap_);
  // Halftone keeps a shrunk picture smooth; it needs the brush origin set after the mode.
  const int previousMode = SetStretchBltMode(dc, HALFTONE);
  POINT origin;
  SetBrushOrgEx(dc, 0, 0, &origin);
  StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
             source, 0, 0, size_.cx, size_.cy, SRCCOPY);
  SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  SetStretchBltMode(dc, previousMode);
  SelectObject(source, previous);
  DeleteDC(source);
}

HBITMAP renderStretched(const Picture* picture, SIZE size, COLORREF background) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx > 0 ? size.cx : 1, size.cy > 0 ? size.cy : 1);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  const RECT area = {0, 0, size.cx, size.cy};
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  if (picture) picture->drawStretched(dc, area);
  SelectObject(dc, previous);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace qm::setup::win32
