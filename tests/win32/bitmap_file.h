#pragma once
// 24-bit BMP files, for the pictures that test packages carry and for screenshots.

#include <windows.h>

#include <functional>
#include <string>

namespace qm::tests {

// The bytes of a 24-bit BMP file from its pixel rows as GetDIBits gives them: bottom row first,
// blue-green-red, each row padded to a multiple of four bytes.
std::string bitmapFile(int width, int height, const std::string& rows);

// A 24-bit BMP file of the given size; pixel(x, y) gives each pixel's colour, y counted from the
// top.
std::string bitmapFile(int width, int height, const std::function<COLORREF(int x, int y)>& pixel);

}  // namespace qm::tests
