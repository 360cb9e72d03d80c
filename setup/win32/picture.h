#pragma once
// JPEG and BMP pictures, decoded through OLE's picture object (OleLoadPicture in oleaut32), which
// every supported Windows has. A decoded picture is kept as a bitmap of its own; the file is read
// once and closed, so it can be deleted while the picture is shown.

#include <windows.h>

#include <memory>
#include <string>

namespace qm::setup::win32 {

class Picture {
 public:
  // Nothing when the file cannot be read or is not a picture OLE can decode.
  static std::shared_ptr<const Picture> load(const std::wstring& path);
  // A picture built into the program as an RCDATA resource; nothing when it is missing.
  static std::shared_ptr<const Picture> loadResource(HINSTANCE instance, int resourceId);

  explicit Picture(HBITMAP bitmap);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  SIZE size() const { return size_; }
  // The whole picture stretched over the rectangle.
  void drawStretched(HDC dc, const RECT& target) const;

 private:
  HBITMAP bitmap_;
  SIZE size_{};
};

// A bitmap of the given size holding the picture stretched over it; the colour alone where there
// is no picture. The caller owns the bitmap.
HBITMAP renderStretched(const Picture* picture, SIZE size, COLORREF background);

}  // namespace qm::setup::win32
