/*
 * Builds BMP files in memory: the overload taking a callback lays out padded pixel rows, then
 * hands them to the other, which puts the headers in front.
 */
#include "tests/win32/bitmap_file.h"

namespace qm::tests {

namespace {

// Rounds up to a multiple of four: width 5 needs 15 bytes, and 18 with its low two bits cleared
// gives 16.
int rowBytes(int width) { return (width * 3 + 3) & ~3; }

}  // namespace

std::string bitmapFile(int width, int height, const std::string& rows) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(rows.size());
  info.biSize = sizeof info;
  info.biWidth = width;
  // A positive height declares the rows bottom-up, so they must arrive in that order.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  bytes += rows;
  return bytes;
}

std::string bitmapFile(int width, int height, const std::function<COLORREF(int x, int y)>& pixel) {
  std::string rows;
  rows.reserve(static_cast<std::size_t>(rowBytes(width) * height));
  for (int y = height - 1; y >= 0; --y) {
    // Zero-filled to the padded length, so the bytes after the last pixel need no further writing.
    std::string row(static_cast<std::size_t>(rowBytes(width)), '\0');
    for (int x = 0; x < width; ++x) {
      const COLORREF colour = pixel(x, y);
      row[static_cast<std::size_t>(x) * 3] = static_cast<char>(GetBValue(colour));
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(GetGValue(colour));
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(GetRValue(colour));
    }
    rows += row;
  }
  return bitmapFile(width, height, rows);
}

}  // namespace qm::tests
